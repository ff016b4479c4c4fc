// The key decoder, from literal byte strings: one table per terminal family,
// each case checked whole and split into single bytes.
#include "platform/keydecoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/scancodes.h"

namespace orx {

// Feeds literal byte strings to the key decoder and compares the events that come out with
// expected keys. The per-terminal tables go through check_table, which gives each case to two
// fresh decoders, one whole and one byte by byte, and never lets the time-out pass. Cases that
// need the time-out, or give several keys, use run, which feeds and then flushes one decoder kept
// across calls. PrintTo stands in the namespace of KeyEvent, outside the unnamed one, because
// GoogleTest finds it by argument-dependent lookup when it reports a mismatch.
void PrintTo(const KeyEvent& ev, std::ostream* os) {
  *os << "{" << int(ev.ascii) << "," << int(ev.scan) << "}";
}

namespace {

using namespace std::string_literals;
using Keys = std::vector<KeyEvent>;

// An empty key list means that the bytes must be swallowed without an event.
struct Case {
  // A std::string rather than a C string, so that a NUL byte can be a case of its own, written
  // with the s suffix.
  std::string bytes;
  Keys keys;
};

// Positive codes are characters, up to 0xFF; negative ones are extended keys, the scan code less
// 128. Shift-F1 has scan code 84, so it is 84 - 128 = -44.
KeyEvent k(int code) { return key_event(code); }
// Built by hand because its scan code, 132, does not fit the negative codes: 132 - 128 = 4 would
// read as Ctrl-D.
const KeyEvent ctrl_pgup{0, scan::ctrl_pgup};

std::string shown(const std::string& bytes) {
  std::string s;
  // Unsigned, so that C3h compares as 195 and prints as \xC3; a signed char would be negative and
  // print as FFFFFFC3.
  for (unsigned char c : bytes) {
    char buf[8];
    if (c == 0x1B) s += "ESC ";
    else if (c < 32 || c >= 127) { std::snprintf(buf, sizeof buf, "\\x%02X ", c); s += buf; }
    else { s += static_cast<char>(c); s += ' '; }
  }
  return s;
}

// The decoder belongs to the caller, so its meta mode lasts from one call to the next, while the
// flush keeps an unfinished sequence from leaking into the next case.
Keys run(KeyDecoder& d, const std::string& bytes) {
  std::deque<KeyEvent> out;
  d.feed(bytes, out);
  d.flush_timeout(out);
  return Keys(out.begin(), out.end());
}

// Each sequence gives its keys as soon as its last byte is in, whether it
// comes in one read or a byte at a time, and needs no time-out.
void check_table(const std::vector<Case>& cases, KeyDecoder::ModifierProbe probe = {}) {
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.bytes));
    KeyDecoder whole;
    whole.set_modifier_probe(probe);
    std::deque<KeyEvent> out;
    whole.feed(c.bytes, out);
    EXPECT_EQ(Keys(out.begin(), out.end()), c.keys);
    // Keys alone would not prove that the sequence is finished: the decoder could still be waiting
    // for the time-out.
    EXPECT_FALSE(whole.pending());

    KeyDecoder split;
    split.set_modifier_probe(probe);
    out.clear();
    // All but the last byte. A case must have at least one byte, since the substr for the last one
    // throws on an empty string.
    for (std::size_t i = 0; i + 1 < c.bytes.size(); ++i) split.feed(c.bytes.substr(i, 1), out);
    // This also limits a table to one sequence per case: "ab" would fail here, with 'a' already
    // out.
    EXPECT_TRUE(out.empty()) << "a key before the sequence ended";
    split.feed(c.bytes.substr(c.bytes.size() - 1), out);
    EXPECT_EQ(Keys(out.begin(), out.end()), c.keys);
  }
}

TEST(KeyDecoder, OrdinaryKeys) {
  check_table({
      {"a", {k('a')}},     {"Z", {k('Z')}},     {" ", {k(' ')}},
      {"\r", {k(13)}},     {"\n", {k(13)}},     {"\t", {k(9)}},
      {"\x7f", {k(8)}},    {"\b", {k(8)}},      {"\x03", {k(3)}},  // Ctrl-C is a key
      {"\x11", {k(17)}},   {"\0"s, {}},
  });
}

// The modifier parameter is 1 plus a bit sum: Shift 1, Alt 2, Ctrl 4. So 2 is Shift, 5 is Ctrl,
// and 6 is Ctrl-Shift, as 6 - 1 = 4 + 1.
TEST(KeyDecoder, Xterm) {
  check_table({
      {"\x1bOP", {k(-69)}},        {"\x1bOQ", {k(-68)}},       {"\x1bOR", {k(-67)}},
      {"\x1bOS", {k(-66)}},        {"\x1b[15~", {k(-65)}},     {"\x1b[17~", {k(-64)}},
      {"\x1b[18~", {k(-63)}},      {"\x1b[19~", {k(-62)}},     {"\x1b[20~", {k(-61)}},
      {"\x1b[21~", {k(-60)}},      {"\x1b[1;2P", {k(-44)}},    {"\x1b[1;2S", {k(-41)}},
      {"\x1b[15;2~", {k(-40)}},    {"\x1b[21;2~", {k(-35)}},   {"\x1b[A", {k(-56)}},
      {"\x1bOA", {k(-56)}},        {"\x1b[B", {k(-48)}},       {"\x1b[C", {k(-51)}},
      {"\x1b[D", {k(-53)}},        {"\x1b[H", {k(-57)}},       {"\x1b[F", {k(-49)}},
      {"\x1b[2~", {k(-46)}},       {"\x1b[3~", {k(-45)}},      {"\x1b[5~", {k(-55)}},
      {"\x1b[6~", {k(-47)}},       {"\x1b[1;5D", {k(-13)}},    {"\x1b[1;5C", {k(-12)}},
      {"\x1b[1;5F", {k(-11)}},     {"\x1b[6;5~", {k(-10)}},    {"\x1b[5;5~", {ctrl_pgup}},
      {"\x1b[Z", {k(-113)}},       {"\x1bx", {k(-83)}},        {"\x1bX", {k(-83)}},
      {"\x1bq", {k(-112)}},        {"\x1b[1;6D", {k(-13)}},    // Ctrl-Shift-Left: Ctrl wins
      {"\x1b[1;2A", {k(-56)}},     // Shift-Up is Up, as on the PC
      {"\x1b[1;5P", {KeyEvent{0, scan::ctrl_f1}}},
      {"\x1b[1;5A", {}},           // Ctrl-Up: its code would read as another key
      {"\x1b[1;3A", {}},           // Alt-Up: likewise
  });
}

// Modifiers may also follow ESC O, either as "1;2" or as the bare "2", and must give the same keys
// as the ESC [ forms.
TEST(KeyDecoder, VteTerminals) {
  check_table({
      {"\x1bOH", {k(-57)}},     {"\x1bOF", {k(-49)}},     {"\x1b[1;2Q", {k(-43)}},
      {"\x1bO1;2P", {k(-44)}},  {"\x1bO2R", {k(-42)}},    {"\x1b[5;5~", {ctrl_pgup}},
      {"\x1b[1;5H", {KeyEvent{0, scan::ctrl_home}}},      {"\x1bOM", {k(13)}},
  });
}

TEST(KeyDecoder, TmuxAndScreen) {
  check_table({
      {"\x1b[1~", {k(-57)}},    {"\x1b[4~", {k(-49)}},     {"\x1bOP", {k(-69)}},
      {"\x1bOD", {k(-53)}},     {"\x1b[1;5D", {k(-13)}},   {"\x1b[1;2P", {k(-44)}},
      {"\x1b[15;2~", {k(-40)}}, {"\x1b[5;5~", {ctrl_pgup}}, {"\x1b[Z", {k(-113)}},
  });
}

// Here the final byte carries the modifier: ^ is Ctrl and $ is Shift in place of ~. Arrows use
// lower case instead, with ESC [ for Shift and ESC O for Ctrl, so "[d" is plain Left but "Od" is
// Ctrl-Left.
TEST(KeyDecoder, Rxvt) {
  check_table({
      {"\x1b[11~", {k(-69)}},   {"\x1b[12~", {k(-68)}},   {"\x1b[14~", {k(-66)}},
      {"\x1b[23~", {k(-44)}},   {"\x1b[24~", {k(-43)}},   {"\x1b[25~", {k(-42)}},
      {"\x1b[28~", {k(-40)}},   {"\x1b[34~", {k(-35)}},   {"\x1b[7~", {k(-57)}},
      {"\x1b[8~", {k(-49)}},    {"\x1b[8^", {k(-11)}},    {"\x1b[5^", {ctrl_pgup}},
      {"\x1b[6^", {k(-10)}},    {"\x1b[a", {k(-56)}},     {"\x1b[d", {k(-53)}},
      {"\x1bOd", {k(-13)}},     {"\x1bOc", {k(-12)}},     {"\x1b[7$", {k(-57)}},
      {"\x1b[11^", {KeyEvent{0, scan::ctrl_f1}}},         {"\x1b[2$", {k(-46)}},
  });
}

// F1 to F5 come with a second [, which must not be taken for the final byte, or the letter after
// it would become an ordinary key.
TEST(KeyDecoder, LinuxConsole) {
  check_table({
      {"\x1b[[A", {k(-69)}},    {"\x1b[[B", {k(-68)}},    {"\x1b[[E", {k(-65)}},
      {"\x1b[17~", {k(-64)}},   {"\x1b[21~", {k(-60)}},   {"\x1b[25~", {k(-42)}},
      {"\x1b[34~", {k(-35)}},   {"\x1b[1~", {k(-57)}},    {"\x1b[4~", {k(-49)}},
      {"\x1b[D", {k(-53)}},     {"\t", {k(9)}},
  });
}

// These sequences are the same with or without Ctrl or Shift held, so the modifier has to be asked
// for separately. The 'a' case shows that ordinary characters do not change with it.
TEST(KeyDecoder, LinuxConsoleModifiersComeFromTheProbe) {
  check_table({{"\x1b[D", {k(-13)}},   {"\x1b[C", {k(-12)}},   {"\x1b[4~", {k(-11)}},
               {"\x1b[5~", {ctrl_pgup}}, {"\x1b[6~", {k(-10)}}, {"a", {k('a')}}},
              [] { return mods::ctrl; });
  check_table({{"\t", {k(-113)}},
               {"\x1b[25~", {k(-42)}},     // already shifted: stays Shift-F3
               {"\x1b[1;5D", {k(-13)}},    // the sequence's own modifiers win
               {"\x1bx", {k(-83)}}},
              [] { return mods::shift; });
}

// Alt with a digit stands for a function key, 0 being F10, and Alt with the US-layout shifted
// digit for its Shift form. The literals are split after \x1b because a hex escape takes in every
// hex digit that follows: "\x1b1" would be one oversized character.
TEST(KeyDecoder, AlternativesForKeysThatDesktopsTake) {
  check_table({
      {"\x1b" "1", {k(-69)}},   {"\x1b" "0", {k(-60)}},   {"\x1b" "5", {k(-65)}},
      {"\x1b!", {k(-44)}},      {"\x1b)", {k(-35)}},      {"\x1b%", {k(-40)}},
      {"\x1b\t", {k(-113)}},    {"\x1b" "F", {k(-95)}},   // Alt-Shift-F for Alt-F
      // Alt with a cursor key for the Ctrl keys that terminals take for tabs
      {"\x1b[5;3~", {ctrl_pgup}}, {"\x1b[6;3~", {k(-10)}}, {"\x1b[1;3D", {k(-13)}},
      {"\x1b[1;3F", {k(-11)}},
  });
}

TEST(KeyDecoder, MetaBitIsAltInMetaMode) {
  KeyDecoder d;
  d.set_meta_mode(true);
  EXPECT_EQ(run(d, "\xF8"), Keys{k(-83)});          // 80h + 'x'
  // EDh would open a three-byte character in UTF-8; in meta mode it is a complete key, and the 'a'
  // after it stands alone.
  EXPECT_EQ(run(d, "\xED" "a"), (Keys{k(-78), k('a')}));  // Alt-M, a
  EXPECT_EQ(run(d, "\xB1"), Keys{k(-69)});          // 80h + '1': F1
  EXPECT_EQ(run(d, "\xAC"), Keys{});                // 80h + ',': no key
}

// Meta mode is left off here, so bytes from 80h up are read as UTF-8. The plain letter after a
// rejected character shows that decoding resumes at the right byte.
TEST(KeyDecoder, Utf8BecomesCodePage437) {
  KeyDecoder d;
  EXPECT_EQ(run(d, "\xC3\xA9"), Keys{k(0x82)});                 // e acute
  EXPECT_EQ(run(d, "\xE2\x94\x80"), Keys{k(0xC4)});             // line character
  EXPECT_EQ(run(d, "\xC2\xA0"), Keys{k(0xFF)});                 // no-break space
  EXPECT_EQ(run(d, "\xE2\x82\xAC" "a"), Keys{k('a')});          // euro: not in the page
  EXPECT_EQ(run(d, "\xF0\x9F\x99\x82" "b"), Keys{k('b')});      // emoji: ignored
  EXPECT_EQ(run(d, "\x80\xBF" "c"), Keys{k('c')});              // stray continuations
  EXPECT_EQ(run(d, "\xC3" "d"), Keys{k('d')});                  // cut short
  std::deque<KeyEvent> out;
  // A character cut by a read boundary is held, unlike one cut by a byte that cannot continue it:
  // E2 94 and then 82 make U+2502, the vertical line.
  d.feed("\xE2\x94", out);
  EXPECT_TRUE(out.empty() && d.pending());
  d.feed("\x82", out);
  EXPECT_EQ(Keys(out.begin(), out.end()), Keys{k(0xB3)});
}

// The trailing letter marks where swallowing must stop: a lost 'x' means too much was taken, and
// extra keys mean that part of the sequence leaked out as typing.
TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  KeyDecoder d;
  EXPECT_EQ(run(d, "\x1b[99~x"), Keys{k('x')});
  EXPECT_EQ(run(d, "\x1b[?1;2cx"), Keys{k('x')});               // a device report
  EXPECT_EQ(run(d, "\x1b[1;2;3;4;5Ax"), Keys{k('x')});
  EXPECT_EQ(run(d, "\x1b[200~hi\x1b[201~"), (Keys{k('h'), k('i')}));  // pasted text
  EXPECT_EQ(run(d, "\x1bOzx"), Keys{k('x')});
  EXPECT_EQ(run(d, "\x1b[[Zx"), Keys{k('x')});
  EXPECT_EQ(run(d, "\x1b[ qx"), Keys{k('x')});                  // an intermediate byte
  EXPECT_EQ(run(d, "\x1b,x"), Keys{k('x')});                    // Alt-comma: no key
  // An overlong parameter must still be consumed up to its final 'A', not given up halfway with
  // the remaining digits turned into keys.
  EXPECT_EQ(run(d, "\x1b[" + std::string(100, '1') + "Ab"), Keys{k('b')});
}

TEST(KeyDecoder, EscTimeOutAndRejectedBytes) {
  KeyDecoder d;
  std::deque<KeyEvent> out;
  d.feed("\x1b", out);
  EXPECT_TRUE(out.empty() && d.pending());
  d.flush_timeout(out);
  EXPECT_EQ(Keys(out.begin(), out.end()), Keys{k(27)});
  EXPECT_FALSE(d.pending());

  out.clear();
  d.feed("\x1b", out);
  d.feed("[", out);
  d.feed("A", out);  // split across reads, no time-out between
  EXPECT_EQ(Keys(out.begin(), out.end()), Keys{k(-56)});

  // ESC O is both a prefix and a whole key, so the time-out settles it as Alt-Shift-O, while ESC [
  // on its own gives nothing.
  EXPECT_EQ(run(d, "\x1bO"), Keys{k(-104)});                    // Alt-Shift-O
  EXPECT_EQ(run(d, "\x1b["), Keys{});
  EXPECT_EQ(run(d, "\x1b[1;5"), Keys{});                        // broken off: dropped
  // The second ESC cannot continue the first, so the first becomes Esc at once and the second
  // starts anew: alone it waits for the time-out, and before "[A" it begins the Up sequence.
  EXPECT_EQ(run(d, "\x1b\x1b"), (Keys{k(27), k(27)}));
  EXPECT_EQ(run(d, "\x1b\x1b[A"), (Keys{k(27), k(-56)}));
  EXPECT_EQ(run(d, "\x1b[\x1bx"), Keys{k(-83)});                // aborted by a new ESC
  EXPECT_EQ(run(d, "\x1b[1\r"), Keys{k(13)});                   // aborted by Enter
  EXPECT_EQ(run(d, "\x1bO\x1b"), (Keys{k(-104), k(27)}));
  EXPECT_EQ(run(d, "\x1b\xC3\xA9"), (Keys{k(27), k(0x82)}));

  out.clear();
  d.feed("\x1b", out);
  // Without the reset the held ESC would join the 'x' and give Alt-X, -83, instead of the plain
  // letter.
  d.reset();
  d.feed("x", out);
  EXPECT_EQ(Keys(out.begin(), out.end()), Keys{k('x')});
}

}  // namespace
}  // namespace orx
