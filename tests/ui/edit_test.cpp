/*
 * Runs the line editor and the record-field editor against an in-memory screen with scripted keys,
 * and checks the returned text, key, cursor, screen cells and bells. A test queues keys and screen
 * checks on front first and only then calls the editor, which works through the queue in order, so
 * a check sees the screen as left by the keys queued before it. Cases in a loop share one UiState,
 * so settings and the bell count carry over from case to case, and a key left in the queue would
 * reach the next case.
 */
#include "ui/edit.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/record.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

// The editor is given this row and column and the screen is read back from them, so the two must
// stay in step.
constexpr int edit_row = 3;
constexpr int edit_col = 10;

// Member order matters: front takes the clock, pc takes front and clock, and s takes pc, so each
// must be constructed after the ones it uses.
struct EditTest : ::testing::Test {
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc{front, clock};
  UiState s{pc};
  // Enter and Esc end an edit without being listed here; F10 does so only because it is in this
  // set.
  const std::string f10 = make_key_set({key::f10});

  // The editor draws in the current window, so a display and a base window have to exist before
  // the first edit.
  void SetUp() override {
    init_display(s);
    open_base_window(s);
  }

  // What one edit leaves behind: the key that ended it, the whole text including characters past
  // the width, and the cursor as an offset from the start of the field.
  struct Result {
    KeyCode key = 0;
    std::string text;
    int cursor = 0;
  };

  // Edits text at (3, 10) in 7 on 1 (attribute 17h) with the keys scripted
  // on front before the call; F10 ends the edit where the cursor stands.
  Result edit(std::string text, int width, EditType type, int cursor = 0, bool auto_exit = false,
              char fill = ' ', bool uppercase = false, std::string_view allowed = {}) {
    Result r;
    // The cursor goes in as the starting column and comes out as the final one; text is changed in
    // place too, but it is this function's own copy.
    r.cursor = cursor;
    r.key = edit_line(s, edit_row, edit_col, width, r.cursor, type, uppercase, auto_exit, text,
                      fill, 0x17, allowed, f10);
    r.text = text;
    return r;
  }

  // Reads the screen as it is now, so it is for use after an edit has returned; expect_shown looks
  // during one.
  std::string shown(int width) const { return row_bytes(pc.video, edit_row, edit_col, width); }

  // Checks what the field shows, and where the cursor is, when the editor
  // asks for its next key.
  void expect_shown(std::string text, int cursor) {
    // The lambda runs later, inside the edit, when this function has returned, so text and cursor
    // are captured by value. Only text.size() cells are compared; a longer field's tail goes
    // unchecked.
    front.check([text, cursor](const VideoMemory& v) {
      EXPECT_EQ(row_bytes(v, edit_row, edit_col, static_cast<int>(text.size())), text);
      EXPECT_EQ(v.cursor_col(), edit_col + cursor) << "shown " << text;
      EXPECT_TRUE(v.cursor_visible());
    });
  }
};

// ------------------------------------------------------------ date fields

TEST_F(EditTest, DateSlashPadsTheDigitBeforeItAndSkipsTheSlash) {
  // The 3 goes in column 0, and the slash makes it 03 and jumps over column 2 to column 3. In the
  // same way 5 and a slash give 05 and column 6, where 87 completes the date.
  front.type("3/");
  expect_shown("03/  /  ", 3);
  front.type("5/");
  expect_shown("03/05/  ", 6);
  front.type("87").press(key::enter);
  const Result r = edit("        ", 8, EditType::date);
  EXPECT_EQ(r.key, key::enter);
  EXPECT_EQ(r.text, "03/05/87");
  EXPECT_EQ(r.cursor, 0);
}

TEST_F(EditTest, DateSlashAtAPartsStartMovesToTheNextPart) {
  // "/" at 0 skips the month, "/" at 3 (reached by a slash) skips the day.
  front.type("/");
  expect_shown("12/25/86", 3);
  front.type("/");
  expect_shown("12/25/86", 6);
  // Only the tens digit of the year changes, 86 to 76. A slash as the first key just moves the
  // cursor, whereas a digit as the first key would blank the old date.
  front.type("7").press(key::enter);
  EXPECT_EQ(edit("12/25/86", 8, EditType::date).text, "12/25/76");
}

TEST_F(EditTest, DateTypedInFullWithItsSlashes) {
  // The slash typed after two digits is the one the cursor already passed.
  front.type("12/05/87").press(key::enter);
  // After 12 the cursor already stands at 3. If this slash skipped the day, as it does when a
  // slash brought the cursor there, 05 would land in the year.
  EXPECT_EQ(edit("        ", 8, EditType::date).text, "12/05/87");
}

TEST_F(EditTest, DateSlashElsewhereIsIgnoredAndCursorSkipsSlashes) {
  // Columns 2 and 5 hold the slashes and the cursor never rests on them: right goes 0, 1, 3 and
  // left goes from 3 back to 1.
  front.press(key::right).press(key::right);
  expect_shown("12/25/86", 3);
  front.press(key::left);
  expect_shown("12/25/86", 1);
  // Tab moves five columns, 1 + 5 = 6. The slash typed there has no further part to go to, so the
  // cursor is still 6 when F10 ends the edit.
  front.press(key::tab);
  expect_shown("12/25/86", 6);
  front.type("/").press(key::f10);
  EXPECT_EQ(edit("12/25/86", 8, EditType::date).cursor, 6);
}

TEST_F(EditTest, DateInsertAndDeleteKeepTheSlashes) {
  // Only the digits shift: 122586 without its first digit is 22586 and a blank, laid out again
  // around the slashes as 22/58/6.
  front.press(key::del);
  expect_shown("22/58/6 ", 0);
  // Each insert pushes the digits one place right, and what leaves the last place is lost: two
  // blanks before 22586 keep 2258 and drop the 6.
  front.press(key::ins).press(key::ins);
  expect_shown("  /22/58", 0);
  front.press(key::esc);  // the entry value comes back
  EXPECT_EQ(edit("12/25/86", 8, EditType::date).text, "12/25/86");
}

TEST_F(EditTest, DateOnExitIsNormalisedOrKeptBlank) {
  // A null typed stands for pressing ALT-B, while an empty string means that Enter is the only
  // key.
  struct Case {
    const char* entry;
    const char* typed;
    int order;
    const char* result;
  };
  for (const Case& c : std::vector<Case>{
           {"01/01/86", "02/29/84", 0, "02/29/84"},
           {"01/01/86", "1 /2 /87", 0, "01/02/87"},  // blanks around a digit
           {"01/01/86", "31/12/86", 1, "31/12/86"},  // shown day first
           {"        ", "", 0, "  /  /  "},
           {"01/01/86", nullptr, 0, "  /  /  "},  // ALT-B: blanked, the caller judges
       }) {
    // Set for each case, because the order stays in s: 31/12/86 is a date only when the day comes
    // first.
    s.numbers.date_order = c.order;
    if (c.typed == nullptr) {
      front.press(key::alt_b);
    } else {
      front.type(c.typed);
    }
    front.press(key::enter);
    EXPECT_EQ(edit(c.entry, 8, EditType::date).text, c.result) << c.result;
  }
  // Neither the slashes typed after a complete part nor the blanks around a digit count as refused
  // keys.
  EXPECT_EQ(pc.beeps(), 0);
}

TEST_F(EditTest, AnImpossibleDateIsRefusedWithAMessageAndEditedAgain) {
  // The message is looked up by number, so the table must reach past entry 410 for the text to be
  // found.
  s.screens.strings.resize(420);
  s.screens.strings[410] = "That is not a real date: type it again";
  // February 30, a month 13, February 29 in a year that is not a leap year, and a month with no
  // day or year: each is refused on Enter.
  for (const char* typed : {"02/30/26", "13/45/86", "02/29/86", "1    "}) {
    const int beeps = pc.beeps();
    front.type(typed).press(key::enter);
    front.check([](const VideoMemory& v) {
      EXPECT_NE(screen_text(v).find("not a real date"), std::string::npos);
    });
    // This key is used up by the message and does not reach the field, which keeps the refused
    // text with the cursor back at 0.
    front.press(' ');  // the message goes; the field is edited again
    // The five keys of the last case fill columns 0, 1, 3, 4 and 6. Column 7 is blank as well,
    // because the first key blanked the old date, 6 included.
    expect_shown(std::string(typed).size() == 8 ? typed : "1 /  /  ", 0);
    front.type("03/04/87").press(key::enter);
    const Result r = edit("01/01/86", 8, EditType::date);
    EXPECT_EQ(r.text, "03/04/87") << typed;
    EXPECT_EQ(r.key, key::enter);
    // The refusal is the single bell; pc counts on from case to case, so the difference is
    // compared.
    EXPECT_EQ(pc.beeps(), beeps + 1) << typed;
  }
  // Esc and ALT-X leave with the entry date, no message.
  for (KeyCode leave : {key::esc, key::alt_x}) {
    front.type("02/30/26").press(leave);
    // Esc is left out of the set and still ends the edit, while ALT-X needs to be listed.
    const std::string exits = make_key_set({key::alt_x});
    std::string text = "01/01/86";
    int cursor = 0;
    EXPECT_EQ(edit_line(s, edit_row, edit_col, 8, cursor, EditType::date, false, false, text, ' ',
                        0x17, {}, exits),
              leave);
    EXPECT_EQ(text, "01/01/86");
  }
}

TEST_F(EditTest, TheFirstKeyTypedReplacesTheField) {
  // The first accepted character blanks a number field if it is typed at column 0 before any other
  // edit or cursor move. A refused x does not use up that chance; right, del and ins do: after
  // right, 50 overwrites columns 1 and 2 of 0.00 and gives 0500.
  struct Case {
    const char* entry;
    EditType type;
    // Makes a text field follow the number rule; without it only the characters typed over change.
    bool text_replaces;
    std::vector<KeyCode> keys;  // before "50" and Enter
    int cursor;
    const char* result;
  };
  for (const Case& c : std::vector<Case>{
           {"0.00      ", EditType::number, false, {}, 0, "50        "},
           {"10.00     ", EditType::integer, false, {}, 0, "50        "},
           {"MYTRN.DEF ", EditType::any, true, {}, 0, "50        "},
           {"MYTRN.DEF ", EditType::any, false, {}, 0, "50TRN.DEF "},  // text keeps its own rule
           {"0.00      ", EditType::number, false, {'x'}, 0, "50        "},  // refused: no edit
           {"0.00      ", EditType::number, false, {key::right}, 0, "0500      "},
           {"0.00      ", EditType::number, false, {key::del}, 0, "500       "},
           {"0.00      ", EditType::number, false, {key::ins}, 0, "50.00     "},
           {"0.00      ", EditType::number, false, {}, 2, "0.50      "},  // started inside
       }) {
    for (KeyCode k : c.keys) front.press(k);
    front.type("50").press(key::enter);
    std::string text = c.entry;
    int cursor = c.cursor;
    const int width = static_cast<int>(text.size());
    // Called directly because the edit helper has no parameter for text_replaces.
    edit_line(s, edit_row, edit_col, width, cursor, c.type, false, false, text, ' ', 0x17, {}, f10,
              c.text_replaces);
    EXPECT_EQ(text, c.result) << c.entry << " " << (c.keys.empty() ? 0 : c.keys[0]);
  }
}

// ------------------------------------------------------- text fields

TEST_F(EditTest, SevenWideCodeFieldIsBlankedByTheFirstCharacter) {
  // Blanking needs a width of exactly 7, a start at column 0 and type any or code. The X then
  // leaves six blanks behind it, and the H survives because it lies past the field.
  struct Case {
    int width;
    EditType type;
    int cursor;
    const char* result;
  };
  for (const Case& c : std::vector<Case>{{7, EditType::any, 0, "X      H"},
                                         {7, EditType::code, 0, "X      H"},
                                         {7, EditType::allowed_only, 0, "XBCDEFGH"},
                                         {7, EditType::any, 1, "AXCDEFGH"},
                                         {8, EditType::any, 0, "XBCDEFGH"}}) {
    front.type("X").press(key::enter);
    EXPECT_EQ(edit("ABCDEFGH", c.width, c.type, c.cursor, false, ' ', false, "X").text, c.result)
        << c.width << " " << static_cast<int>(c.type) << " " << c.cursor;
  }
}

TEST_F(EditTest, EscGivesBackTheFieldAsShownOnEntry) {
  // The two letters and the blanking are both undone, since Esc goes back to the text on entry and
  // not one step.
  front.type("ab").press(key::alt_b).press(key::esc);
  const Result r = edit("HELLO WORLD", 5, EditType::any);
  EXPECT_EQ(r.key, key::esc);
  EXPECT_EQ(r.text, "HELLO WORLD");
  // Esc leaves the cursor at 5, one past the last column of this field, where Enter would give 0.
  EXPECT_EQ(r.cursor, 5);
  EXPECT_EQ(shown(6), "HELLO ");
}

TEST_F(EditTest, CharactersBeyondTheWidthAreKept) {
  // J makes JELLO and del takes out the E; the blank that closes the gap comes in at column 4, so
  // WORLD stays where it was.
  front.type("J").press(key::del).press(key::enter);
  const Result r = edit("HELLO WORLD", 5, EditType::any);
  EXPECT_EQ(r.text, "JLLO  WORLD");
  EXPECT_EQ(shown(11), "JLLO       ");  // only the field is drawn
}

TEST_F(EditTest, ShortEntryIsPaddedToTheWidth) {
  front.press(key::enter);
  // The text may be shorter than the field on entry; it comes back as at least width characters.
  EXPECT_EQ(edit("AB", 5, EditType::any).text, "AB   ");
}

TEST_F(EditTest, EachEditTypeFiltersTypedCharactersWithTheBell) {
  // The same allowed set, ABC, is passed for all types, but only allowed_only obeys it, and that
  // type also turns abc into ABC by itself. For abxc1 the x and the 1 are refused, so two bells.
  // The date case is 10 wide and shows that slashes are then plain characters and Enter does not
  // judge the date.
  struct Case {
    EditType type;
    bool uppercase;
    const char* typed;
    const char* result;
    int refused;  // each sounds the bell
  };
  for (const Case& c : std::vector<Case>{
           {EditType::allowed_only, false, "abxc1", "ABC       ", 2},
           {EditType::any, false, "aZ {\x82\x01!", "aZ {\x82!    ", 1},
           {EditType::any, true, "abc", "ABC       ", 0},
           {EditType::code, false, "aZ[{~0 ", "aZ0       ", 3},
           {EditType::date, false, "1a/ 2.", "1/ 2      ", 2},
           {EditType::integer, false, "-1a2. 3", "-123      ", 3},
           {EditType::number, false, "1e15", "115       ", 1},
           {EditType::number, false, "96 17/32-.x", "96 17/32-.", 1},
       }) {
    const int beeps = pc.beeps();
    front.type(c.typed).press(key::enter);
    EXPECT_EQ(edit("", 10, c.type, 0, false, ' ', c.uppercase, "ABC").text, c.result)
        << static_cast<int>(c.type) << " " << c.typed;
    EXPECT_EQ(pc.beeps() - beeps, c.refused) << static_cast<int>(c.type) << " " << c.typed;
  }
}

TEST_F(EditTest, FillCharacterShowsBlanksWhileEditing) {
  // Typed over the blank at column 1, so AxC is followed by two fill characters. The next key
  // blanks the C, and that cell shows the fill as well.
  front.type("x");
  expect_shown("AxC__", 2);
  front.type(" ");
  expect_shown("Ax___", 3);
  front.press(key::enter);
  const Result r = edit("A C", 5, EditType::any, 1, false, '_');
  // The fill exists only on the screen; the text comes back with blanks.
  EXPECT_EQ(r.text, "Ax   ");
}

TEST_F(EditTest, CursorAndColoursWhileEditingAndAfter) {
  set_colors(s, 7, 0);
  // Hidden beforehand, so the test can tell that the editor turns the cursor on and puts the old
  // state back.
  show_cursor(s, false);
  front.check([](const VideoMemory& v) {
    EXPECT_EQ(row_attrs(v, edit_row, edit_col, 2), "1717");
    EXPECT_TRUE(v.cursor_visible());
  });
  front.press(key::enter);
  edit("AB", 2, EditType::any);
  // On leaving, the field is repainted in the window's 7 on 0 in place of the editing colours.
  EXPECT_EQ(row_attrs(pc.video, edit_row, edit_col, 2), "0707");
  EXPECT_FALSE(pc.video.cursor_visible());
  EXPECT_FALSE(s.windows.entries[current_window(s)].cursor_visible);
}

TEST_F(EditTest, InsDelBackspaceAndBlank) {
  // The field keeps its width: an insert at 1 drops the E, a delete brings a blank in at the end.
  // Backspace at 2 removes the B before the cursor and at 0 does nothing; ALT-B blanks the whole
  // field wherever the cursor is.
  struct Case {
    std::vector<KeyCode> keys;
    int cursor;
    const char* result;
  };
  for (const Case& c : std::vector<Case>{
           {{key::ins}, 1, "A BCD"},
           {{key::del}, 1, "ACDE "},
           {{key::backspace}, 2, "ACDE "},
           {{key::backspace}, 0, "ABCDE"},
           {{key::alt_b}, 3, "     "},
       }) {
    for (KeyCode k : c.keys) front.press(k);
    front.press(key::enter);
    EXPECT_EQ(edit("ABCDE", 5, EditType::any, c.cursor).text, c.result) << c.keys[0];
  }
}

TEST_F(EditTest, CursorKeysAtTheFieldEdges) {
  // With auto_exit, a move past an edge ends the edit; without it the cursor stops at the edge.
  // Tab and shift-tab move five columns: from 5 in a 10-wide field, 5 + 5 = 10 is outside, so the
  // cursor stops at 9. Leaving to the left from 0 gives the last column, 4, and typing past the
  // end reports key::right, not the character.
  struct Case {
    KeyCode k;
    int width;
    int cursor;
    bool auto_exit;
    KeyCode exit;  // the key that ended the edit (F10: it did not)
    int final_cursor;
  };
  for (const Case& c : std::vector<Case>{
           {key::right, 5, 4, true, key::right, 4},
           {key::right, 5, 4, false, key::f10, 4},
           {key::right, 5, 2, true, key::f10, 3},
           {key::left, 5, 0, true, key::left, 4},
           {key::left, 5, 0, false, key::f10, 0},
           {key::tab, 10, 2, true, key::f10, 7},
           {key::tab, 10, 4, true, key::f10, 9},  // 4 + 6 = 10: still inside
           {key::tab, 10, 5, true, key::tab, 9},
           {key::tab, 10, 5, false, key::f10, 9},
           {key::shift_tab, 10, 7, true, key::f10, 2},
           {key::shift_tab, 10, 3, true, key::shift_tab, 0},
           {key::shift_tab, 10, 3, false, key::f10, 0},
           {key::backspace, 5, 0, true, key::backspace, 0},
           {key::enter, 5, 3, false, key::enter, 0},
           {'x', 5, 4, true, key::right, 4},  // typing past the end
           {'x', 5, 4, false, key::f10, 4},
       }) {
    front.press(c.k);
    // Queued only when the edit is expected to go on; otherwise it would be left over and end the
    // next case.
    if (c.exit == key::f10) front.press(key::f10);
    const Result r = edit("ABCDEFGHIJ", c.width, EditType::any, c.cursor, c.auto_exit);
    EXPECT_EQ(r.key, c.exit) << c.k << " at " << c.cursor;
    EXPECT_EQ(r.cursor, c.final_cursor) << c.k << " at " << c.cursor;
  }
}

TEST_F(EditTest, AnExitKeyEndsTheEditAfterUppercasing) {
  front.type("aq");
  // The set holds the capital only, so the typed q matches because it is uppercased first. It ends
  // the edit and is not stored, which leaves the cursor at 1 after the A.
  const std::string exits = make_key_set({'Q', key::f2});
  std::string text = "     ";
  int cursor = 0;
  EXPECT_EQ(edit_line(s, edit_row, edit_col, 5, cursor, EditType::any, true, false, text, ' ',
                      0x17, {}, exits),
            'Q');
  EXPECT_EQ(text, "A    ");
  EXPECT_EQ(cursor, 1);
}

TEST_F(EditTest, AltTPastesTheCalculatorDisplay) {
  // The buffer is right-aligned, and the paste drops its leading blanks but still covers its full
  // 15 columns: 8 and 14 blanks fill columns 2 to 16, so RST at 17 to 19 stays.
  s.keys.paste_buffer = "              8";
  front.press(key::alt_t).press(key::enter);
  EXPECT_EQ(edit("ABCDEFGHIJKLMNOPQRST", 20, EditType::number, 2).text,
            "AB8" + std::string(14, ' ') + "RST");
  front.press(key::alt_t).press(key::enter);
  // The paste is cut at the end of the field, so only the 8 and two blanks fit from column 3.
  EXPECT_EQ(edit("ABCDEF", 6, EditType::number, 3).text, "ABC8  ");

  s.keys.paste_buffer.clear();  // the calculator has not run yet
  front.press(key::alt_t).press(key::enter);
  EXPECT_EQ(edit("ABCDEF", 6, EditType::number, 3).text, "ABCDEF");
}

// ------------------------------------------------------ record fields

struct FieldCase {
  const char* name;
  int format;
  int length;
  double stored;              // the double at offset 2 (NaN: blanks)
  std::vector<KeyCode> keys;  // then Enter
  double expected;            // NaN: blanks
};

TEST_F(EditTest, RecordFieldStoresThroughTheInputConversion) {
  // Formats 6 and 7 store the typed number divided by this: 96 17/32 is 96.53125 and is stored as
  // 9.653125. Formats 2, 5 and 10 store what was typed.
  s.numbers.value_multiplier = 10.0;
  s.numbers.price_decimals = 2;
  const double blank = std::numeric_limits<double>::quiet_NaN();
  const std::vector<KeyCode> retype = {key::alt_b, '2', '.', '5'};
  for (const FieldCase& c : std::vector<FieldCase>{
           {"integer typed over", 2, 6, 42, {'7'}, 7},
           {"price typed over", 6, 10, 0, {'5', '0'}, 5},
           {"mixed fraction", 6, 10, 1, {'9', '6', ' ', '1', '7', '/', '3', '2'}, 9.653125},
           {"price / multiplier", 6, 10, 1.5, retype, 0.25},
           {"money / multiplier", 7, 10, 1.5, retype, 0.25},
           {"fraction", 5, 10, 0, {key::alt_b, '1', key::right, '3', '/', '8'}, 1.375},
           {"separators removed", 10, 12, 123456.7, {key::right, key::del}, 13456.7},
           {"left blank", 7, 10, 3, {key::alt_b}, blank},
           {"blank stays blank", 7, 10, blank, {}, blank},
           {"unchanged", 7, 10, 1.234, {}, 1.234},
       }) {
    Bytes rec = blank_record(16);
    // NaN is not equal to itself, so this is false for the blank cases and the record keeps its
    // blanks.
    if (c.stored == c.stored) put_f64(rec, 2, c.stored);
    for (KeyCode k : c.keys) front.press(k);
    front.press(key::enter);
    int index = 0;
    EXPECT_EQ(edit_record_field(s, c.format, edit_row, edit_col, 2, c.length, 7, 1, rec, {},
                                false, false, index, 0, 0),
              key::enter)
        << c.name;
    if (c.expected == c.expected) {
      EXPECT_DOUBLE_EQ(get_f64(rec, 2), c.expected) << c.name;
    } else {
      // An empty number is stored as eight blanks, not as zero.
      EXPECT_EQ(std::string(rec.begin() + 2, rec.begin() + 10), "        ") << c.name;
    }
    // On leaving, the typed text is replaced by the stored value in its usual format.
    EXPECT_EQ(shown(c.length), format_field(s.numbers, rec, 2, c.length, c.format)) << c.name;
  }
}

TEST_F(EditTest, RecordFieldTextDateMarkersAndEsc) {
  Bytes rec = blank_record(20);
  int index = 0;
  auto put_text = [&](std::size_t at, std::string_view t) {
    std::copy(t.begin(), t.end(), rec.begin() + static_cast<std::ptrdiff_t>(at));
  };

  put_text(0, "ABC");
  front.type("xy").press(key::enter);
  edit_record_field(s, 0, edit_row, edit_col, 0, 5, 7, 1, rec, {}, true, false, index, 0, 0);
  // The first key blanks the old text, otherwise the C would still follow XY.
  EXPECT_EQ(std::string(rec.begin(), rec.begin() + 6), "XY    ");  // typed over

  // A date shown day first is stored month first.
  s.numbers.date_order = 1;
  put_text(8, "12/25/86");
  front.check([](const VideoMemory& v) {
    EXPECT_EQ(row_bytes(v, edit_row, edit_col, 8), "25/12/86");
  });
  // Typed as the first of February, so month and day change places on the way into the record.
  front.type("01/02/87").press(key::enter);
  edit_record_field(s, 1, edit_row, edit_col, 8, 8, 7, 1, rec, {}, false, false, index, 0, 0);
  EXPECT_EQ(std::string(rec.begin() + 8, rec.begin() + 16), "02/01/87");

  // A number field marked "N" is shown as text (its own 8 bytes in a
  // 10-wide column) and stays as it is.
  put_text(8, "N/A     XY");
  front.check([](const VideoMemory& v) {
    EXPECT_EQ(row_bytes(v, edit_row, edit_col, 10), "N/A       ");
  });
  front.press(key::right).press(key::right).press(key::right).type("5").press(key::enter);
  edit_record_field(s, 7, edit_row, edit_col, 8, 10, 7, 1, rec, {}, false, false, index, 0, 0);
  EXPECT_EQ(std::string(rec.begin() + 8, rec.begin() + 18), "N/A     XY");

  // Esc stores nothing.
  put_f64(rec, 8, 4.0);
  front.press(key::alt_b).type("9").press(key::esc);
  EXPECT_EQ(edit_record_field(s, 4, edit_row, edit_col, 8, 8, 7, 1, rec, {}, false, false, index,
                              0, 0),
            key::esc);
  EXPECT_EQ(get_f64(rec, 8), 4.0);
}

TEST_F(EditTest, RecordFieldMovesTheFieldIndex) {
  // The index moves forward on tab and enter and back on shift-tab, going round between first and
  // last: tab at 4 gives 1, shift-tab at 1 gives 4. Up ends the edit but leaves the index to the
  // caller, and with first and last both 0 it does not move.
  struct Case {
    KeyCode k;
    int index, first, last, expected;
  };
  const std::string exits = make_key_set({key::tab, key::shift_tab, key::up});
  for (const Case& c : std::vector<Case>{{key::tab, 2, 1, 4, 3},
                                         {key::tab, 4, 1, 4, 1},
                                         {key::enter, 3, 1, 4, 4},
                                         {key::shift_tab, 2, 1, 4, 1},
                                         {key::shift_tab, 1, 1, 4, 4},
                                         {key::up, 2, 1, 4, 2},
                                         {key::tab, 2, 0, 0, 2}}) {
    Bytes rec = blank_record(4);
    front.press(c.k);
    int index = c.index;
    EXPECT_EQ(edit_record_field(s, 0, edit_row, edit_col, 0, 4, 7, 1, rec, exits, false, false,
                                index, c.first, c.last),
              c.k);
    EXPECT_EQ(index, c.expected) << c.k << " from " << c.index;
  }
}

}  // namespace
}  // namespace orx
