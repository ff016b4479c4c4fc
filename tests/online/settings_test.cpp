// MODEM.DAT with its protected passwords, and the modem configuration
// screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "line_fixture.h"
#include "online/modem_settings.h"
#include "online/online.h"
#include "online/quotes.h"
#include "online/settings_screen.h"
#include "platform/headless.h"
#include "platform/secret.h"

namespace orx::test {
namespace {

// Checks that modem settings survive the trip between memory and MODEM.DAT with their passwords
// protected on disk, and that the editing screen keeps or drops changes by the key that ends it.
// The helper here builds the text of three services, eight lines apiece; a test writes it to the
// data directory, reads it into s and compares the fields, often saving and reading again. Tests
// with a screen or a session queue keys and checks in front first, because the call under test
// plays that script. The two SecretPrimitives tests need no settings and use the cipher, the hash
// and the key class alone.
std::string modem_dat(const std::string& password_line) {
  std::string text;
  for (int i = 0; i < 3; ++i)
    text += std::string(service_names[i]) + "\nID" + std::to_string(i) + "\n" + password_line +
            "\n127.0.0.1:7300\n0\n1\n0\n2\n";
  return text;
}

// Splits at LF and drops it. A final LF adds no empty element, so "A\nB\n" and "A\nB" both give
// two lines; a CR would stay in its line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t nl = text.find('\n', at);
    // Without a further LF, nl is npos and nl - at is still a huge count, which substr cuts off at
    // the end of the text.
    out.push_back(text.substr(at, nl - at));
    at = nl == std::string::npos ? text.size() : nl + 1;
  }
  return out;
}

// Fixed answers are needed beside the round trip below: a cipher with a wrong round or byte order
// would still undo its own work, but could not open files written by a correct one.
TEST(SecretPrimitives, KnownAnswers) {
  std::array<std::uint8_t, 32> key{};
  for (int i = 0; i < 32; ++i) key[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  const std::array<std::uint8_t, 12> nonce = {0, 0, 0, 9, 0, 0, 0, 0x4a, 0, 0, 0, 0};
  std::uint8_t block[64];
  chacha20_block(key, 1, nonce, block);
  const std::uint8_t expect[8] = {0x10, 0xf1, 0xe7, 0xe4, 0xd1, 0x3b, 0x59, 0x15};
  EXPECT_EQ(std::memcmp(block, expect, 8), 0);
  std::uint8_t k16[16], msg[15];
  for (int i = 0; i < 16; ++i) k16[i] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < 15; ++i) msg[i] = static_cast<std::uint8_t>(i);
  // The two lengths take different paths: 0 bytes leaves just the closing block, while 15 bytes is
  // one full 8-byte word and a tail of 7.
  EXPECT_EQ(siphash24(k16, msg, 0), 0x726fdb47dd0e0e31ULL);
  EXPECT_EQ(siphash24(k16, msg, 15), 0xa129ca6149be45e5ULL);
}

TEST(SecretPrimitives, ProtectedTextOpensOnlyWithItsKeyAndUnchanged) {
  std::array<std::uint8_t, 32> k1{}, k2{};
  // One differing byte is enough to make b another key, so its refusal below does not depend on
  // the keys being far apart.
  k2[0] = 1;
  const SecretKey a(k1), b(k2);
  const std::string p = a.protect("SECRET");
  EXPECT_EQ(p.find("SECRET"), std::string::npos);
  EXPECT_NE(a.protect("SECRET"), p);  // a fresh nonce each time
  // value_or turns a failed opening into "?", so the test reports a mismatch instead of throwing.
  EXPECT_EQ(a.unprotect(p).value_or("?"), "SECRET");
  EXPECT_FALSE(b.unprotect(p).has_value());
  std::string changed = p;
  // '0' becomes '1' and anything else becomes '0', so the character differs from the old one
  // whatever the nonce made of it.
  changed[changed.size() - 20] = changed[changed.size() - 20] == '0' ? '1' : '0';
  EXPECT_FALSE(a.unprotect(changed).has_value());
  EXPECT_FALSE(SecretKey::looks_protected("SECRET"));
  // The ~K1 mark alone is not enough: a plain password that happens to begin with it must not be
  // taken for a protected one.
  EXPECT_FALSE(SecretKey::looks_protected("~K1zz"));
}

class ModemDatTest : public OnlineTest {};

// Reading accepts a plain password as it stands; the save is what converts it. The test follows
// one file through plain, protected and plain in memory again.
TEST_F(ModemDatTest, PlainPasswordOfAnOlderFileIsProtectedOnTheNextWrite) {
  write("MODEM.DAT", modem_dat("SECRET"));
  ASSERT_EQ(read_modem_settings(*s), 0);
  EXPECT_EQ(s->online.services[1][ServiceSettings::password], "SECRET");
  EXPECT_EQ(s->online.services[2][ServiceSettings::user_id], "ID2");
  EXPECT_EQ(s->online.services[0].choice(ServiceSettings::network), 1);
  ASSERT_EQ(write_modem_settings(*s), 0);
  const std::string text = read("MODEM.DAT");
  EXPECT_EQ(text.find("SECRET"), std::string::npos);
  const auto lines = lines_of(text);
  // Three services of eight lines make 24, so protecting a password must not add or split a line.
  // Index 2 is the first service's password and index 3 its phone number, which stays readable.
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_TRUE(SecretKey::looks_protected(lines[2]));
  EXPECT_EQ(lines[3], "127.0.0.1:7300");
  // The key is in the user's configuration directory, not with the data.
  EXPECT_FALSE(exists(SecretKey::file_name));
  const std::string key = config_home() + "/ormelux/" + SecretKey::file_name;
  struct stat st {};
  ASSERT_EQ(::stat(key.c_str(), &st), 0);
  // The mask removes the file type bits from st_mode; what remains must be read and write for the
  // owner and nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Read back: the plain password again.
  s->online.services[1][ServiceSettings::password].clear();
  ASSERT_EQ(read_modem_settings(*s), 0);
  EXPECT_EQ(s->online.services[1][ServiceSettings::password], "SECRET");
}

// A file saved by a DOS editor: each line ends in CR LF, and the CR and the
// trailing blanks come in any order.  Every value reads as from an LF file;
// a choice with its CR is still its digit.
TEST_F(ModemDatTest, CrLfLineEndsReadAsTheValuesAlone) {
  const std::vector<std::string> ends = {"\r\n", "  \r\n", "\r  \n", " \r \r\n"};
  for (const std::string& end : ends) {
    std::string text;
    // lines_of has already taken the LF away, so end supplies the whole line ending, its own LF
    // included.
    for (const std::string& l : lines_of(modem_dat("SECRET"))) text += l + end;
    write("MODEM.DAT", text);
    ASSERT_EQ(read_modem_settings(*s), 0) << testing::PrintToString(end);
    EXPECT_EQ(s->online.services[1][ServiceSettings::password], "SECRET") << testing::PrintToString(end);
    EXPECT_EQ(s->online.services[2][ServiceSettings::user_id], "ID2") << testing::PrintToString(end);
    EXPECT_EQ(s->online.services[0].choice(ServiceSettings::network), 1) << testing::PrintToString(end);
    EXPECT_EQ(s->online.services[0].choice(ServiceSettings::speed), 2) << testing::PrintToString(end);
  }
}

// Reading without the key reports failure and leaves the password blank, but the protected text is
// remembered for the next save. Were the blank password saved instead, bringing the key back later
// could not recover the old one.
TEST_F(ModemDatTest, ALostKeyKeepsTheProtectedLineAndLosesNothing) {
  write("MODEM.DAT", modem_dat("SECRET"));
  ASSERT_EQ(read_modem_settings(*s), 0);
  ASSERT_EQ(write_modem_settings(*s), 0);
  const std::string before = read("MODEM.DAT");
  std::filesystem::remove(config_home() + "/ormelux/" + SecretKey::file_name);
  std::string problem;
  EXPECT_EQ(read_modem_settings(*s, &problem), -1);
  EXPECT_NE(problem.find("MODEM.KEY"), std::string::npos);
  EXPECT_EQ(s->online.services[0][ServiceSettings::password], "");
  ASSERT_EQ(write_modem_settings(*s), 0);
  // Protecting the same text twice gives different results, so equal lines mean that the old line
  // was carried over, not made anew.
  EXPECT_EQ(lines_of(read("MODEM.DAT"))[2], lines_of(before)[2]);
}

// A key that cannot be made leaves MODEM.DAT as it was: the save says why
// to its caller and shows nothing; the configuration screen's F2 shows it.
TEST_F(ModemDatTest, AKeyThatCannotBeMadeIsSaidByTheScreenNotByTheSave) {
  write("MODEM.DAT", modem_dat("SECRET"));
  // An ordinary file stands where the key's path needs a directory, so making the key fails
  // whatever rights the user running the test has.
  std::ofstream(config_home() + "/blocker") << "a file, not a directory\n";
  write_devices("MODEMKEY = " + config_home() + "/blocker/keys\n");
  start();
  // Plain passwords need no key, so this read succeeds; the missing key matters first at the save.
  ASSERT_EQ(read_modem_settings(*s), 0);
  const std::string before = read("MODEM.DAT");
  // The frame count is taken just before the save; if it is unchanged afterwards, the save has
  // presented nothing.
  const std::uint64_t frames = front.frames();
  std::string why;
  EXPECT_EQ(write_modem_settings(*s, &why), -1);
  EXPECT_NE(why.find("blocker"), std::string::npos) << why;
  EXPECT_EQ(front.frames(), frames) << "nothing shown, no key asked for";
  EXPECT_EQ(read("MODEM.DAT"), before);

  std::string shown;
  // The check is queued here and runs inside edit_service_settings, when the message is up; the
  // space after it answers the message.
  front.press(-68).check([&](const VideoMemory& v) { shown = screen_text(v); }).press(' ');
  EXPECT_EQ(edit_service_settings(*s, 0), -68);
  EXPECT_NE(shown.find("MODEM.DAT not saved: the passwords cannot be protected."), std::string::npos)
      << shown;
  // Only the first 40 characters are looked for, as the reason contains a path whose length
  // depends on the test's directory.
  EXPECT_NE(shown.find(why.substr(0, 40)), std::string::npos) << shown;
  EXPECT_TRUE(front.script_done());
  EXPECT_EQ(read("MODEM.DAT"), before);
}

// An older installation's key in the program directory opens its
// passwords and is moved to the configuration directory at the next save;
// a DEVICES.DAT line names another place for it.
TEST_F(ModemDatTest, AKeyBesideTheDataMovesToTheConfigurationDirectory) {
  // These bytes and the hex text in MODEM.KEY must be the same key, two digits to a byte: 7, 7, 7
  // and then 29 zeros. Otherwise the protected line would not open.
  const std::array<std::uint8_t, 32> bytes{7, 7, 7};
  const std::string protected_line = SecretKey(bytes).protect("SECRET");
  write("MODEM.KEY", "0707070000000000000000000000000000000000000000000000000000000000\n");
  write("MODEM.DAT", modem_dat(protected_line));
  ASSERT_EQ(read_modem_settings(*s), 0);
  EXPECT_EQ(s->online.services[1][ServiceSettings::password], "SECRET");
  ASSERT_EQ(write_modem_settings(*s), 0);
  EXPECT_FALSE(exists("MODEM.KEY"));
  EXPECT_TRUE(std::filesystem::exists(config_home() + "/ormelux/MODEM.KEY"));
  // Elsewhere, as DEVICES.DAT says: the next save makes the key there.
  const std::string elsewhere = config_home() + "/elsewhere/keys";
  write_devices("MODEMKEY = " + elsewhere + "\n");
  start();
  // A plain password is put back, so this read does not depend on any earlier key and the save has
  // to protect it with the one at the new place.
  write("MODEM.DAT", modem_dat("SECRET"));
  ASSERT_EQ(read_modem_settings(*s), 0);
  ASSERT_EQ(write_modem_settings(*s), 0);
  struct stat st {};
  ASSERT_EQ(::stat((elsewhere + "/MODEM.KEY").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(read_modem_settings(*s), 0);
  EXPECT_EQ(s->online.services[1][ServiceSettings::password], "SECRET");
}

// A data directory copied without its key starts; a session asks for the
// password (masked, saying why) before it dials, and logs on with it.
TEST_F(ModemDatTest, ACopiedDataDirectoryAsksForThePassword) {
  write("MODEM.DAT", modem_dat("SECRET"));
  ASSERT_EQ(read_modem_settings(*s), 0);
  ASSERT_EQ(write_modem_settings(*s), 0);
  std::filesystem::remove_all(config_home() + "/ormelux");  // another machine
  start();
  EXPECT_EQ(read_modem_settings(*s), -1);
  modem_to_sim();
  configure(1, "A", 0);
  // Blanked after configure(), because a session that has a password would have no reason to ask
  // for one.
  s->online.services[1][ServiceSettings::password] = "";
  // The password is typed in two halves so that the check sees the field part filled: three masks,
  // then empty places, and no letter of it in the clear.
  front.type("SEC").check([this](const VideoMemory& v) {
    const std::string screen = screen_text(v);
    EXPECT_NE(screen.find(format_one(screen_string(*s, online_string::password_needs_key), "COMPUSERVE")), std::string::npos);
    EXPECT_NE(screen.find("***___"), std::string::npos);
    EXPECT_EQ(screen.find("SEC"), std::string::npos);
  });
  front.type("RET").press(key::enter);
  open_session_windows(*s, 1);
  EXPECT_EQ(quote_session(*s, QuoteDestination::quick_quotes, 1, {}), 0);
  close_session_windows(*s);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0]->logged_on());
  // Esc at the question: no session.
  s->online.services[1][ServiceSettings::password] = "";
  // A blank password with a kept protected line is the state that a lost key leaves, and it brings
  // up the question again. Esc must end the session before dialling, so the number of calls stays
  // 1.
  s->online.kept_password[1] = "~K1protected";
  front.press(key::esc);
  EXPECT_EQ(quote_session(*s, QuoteDestination::quick_quotes, 1, {}), -1);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ModemDatTest, ShortOrMissingFileIsReported) {
  std::string problem;
  EXPECT_EQ(read_modem_settings(*s, &problem), -1);
  write("MODEM.DAT", "DOW JONES\nX\n");
  EXPECT_EQ(read_modem_settings(*s, &problem), -1);
  EXPECT_NE(problem.find("line 3"), std::string::npos);
}

TEST_F(ModemDatTest, ShippedFileReachesTheSimulatedService) {
  std::ifstream in(std::string(ORX_SOURCE_DIR_DEFAULT) + "/data/MODEM.DAT");
  write("MODEM.DAT", std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_EQ(read_modem_settings(*s), 0);
  for (const ServiceSettings& v : s->online.services) {
    EXPECT_EQ(v[ServiceSettings::password], "SECRET");
    EXPECT_EQ(v[ServiceSettings::phone_number], "127.0.0.1:7300");
  }
}

// ---------------------------------------------------- configuration screen

class ModemScreenTest : public OnlineTest {
 protected:
  // Gives the screen tests known settings in memory: SECRET as password and choices 0, 1, 0 and 2
  // for dialling, network, port and speed.
  void SetUp() override {
    write("MODEM.DAT", modem_dat("SECRET"));
    ASSERT_EQ(read_modem_settings(*s), 0);
  }
  // Reads the video memory at the moment of the call, so inside a queued check it gives the row as
  // the open screen shows it.
  std::string row(int r) { return row_text(pc->video, r); }
};

// The password field starts blank although a password is stored. Leaving it untouched must mean no
// change, or saving a new user ID would erase the password.
TEST_F(ModemScreenTest, BlankPasswordFieldKeepsTheStoredOneAndNothingIsInTheClear) {
  // Field 1, the user ID, typed over; F2 saves.
  front.type("NEWID").press(-68);
  EXPECT_EQ(edit_service_settings(*s, 0), -68);
  EXPECT_EQ(s->online.services[0][ServiceSettings::password], "SECRET");
  const std::string text = read("MODEM.DAT");
  EXPECT_EQ(text.find("SECRET"), std::string::npos);
  ASSERT_EQ(read_modem_settings(*s), 0);
  EXPECT_EQ(s->online.services[0][ServiceSettings::password], "SECRET");
}

TEST_F(ModemScreenTest, HiddenShownOnlyForAStoredPasswordAndATypedOneReplacesIt) {
  // Down to the password, type, F10: kept in memory, not written.
  front.check([this](const VideoMemory&) {
    EXPECT_NE(row(8).find("<HIDDEN>"), std::string::npos);
    EXPECT_EQ(row(8).find("SECRET"), std::string::npos);
  });
  front.press(key::down).type("OTHER").press(-60);
  EXPECT_EQ(edit_service_settings(*s, 1), -60);
  EXPECT_EQ(s->online.services[1][ServiceSettings::password], "OTHER");
  // SetUp left a plain MODEM.DAT, and a save would have put a ~K1 line in it; the absence of that
  // mark shows that -60 changed memory alone.
  EXPECT_FALSE(exists("MODEM.DAT") && read("MODEM.DAT").find("~K1") != std::string::npos);
  // No stored password: no "<HIDDEN>".
  s->online.services[2][ServiceSettings::password] = "";
  front.check([this](const VideoMemory&) { EXPECT_EQ(row(8).find("<HIDDEN>"), std::string::npos); }).press(27);
  EXPECT_EQ(edit_service_settings(*s, 2), 27);
}

// While it is typed the password shows one mask character per character,
// and it is kept as typed, its case included.
TEST_F(ModemScreenTest, ThePasswordIsMaskedWhileTypedAndKeptAsTyped) {
  // Two characters typed give two masks with empty places after them; five more make seven, so the
  // masks follow the length of the text.
  front.press(key::down).type("Se").check([this](const VideoMemory&) {
    EXPECT_NE(row(8).find("**____"), std::string::npos) << row(8);
  });
  front.type("cret9").check([this](const VideoMemory&) {
    EXPECT_NE(row(8).find("*******_"), std::string::npos) << row(8);
    EXPECT_EQ(row(8).find("cret"), std::string::npos) << row(8);
  });
  front.press(-60);
  EXPECT_EQ(edit_service_settings(*s, 0), -60);
  EXPECT_EQ(s->online.services[0][ServiceSettings::password], "Secret9");
}

TEST_F(ModemScreenTest, EscChangesNothingAndChoicesMoveWithLeftRight) {
  const ServiceSettings before = s->online.services[0];
  // Up from the user ID wraps to the speed (field 7); Left: 1200.
  front.press(key::up).press(key::left).press(27);
  EXPECT_EQ(edit_service_settings(*s, 0), 27);
  EXPECT_EQ(s->online.services[0].values, before.values);
  // The same two moves as before, now ended by -60: the speed goes from "2" to "1" and stays,
  // where 27 had dropped it.
  front.press(key::up).press(key::left).press(-60);
  EXPECT_EQ(edit_service_settings(*s, 0), -60);
  EXPECT_EQ(s->online.services[0][ServiceSettings::speed], "1");
  EXPECT_EQ(s->online.services[0][ServiceSettings::heading], "DOW JONES");
}

TEST_F(ModemScreenTest, TheWindowShowsEveryLabelAndTheCurrentChoices) {
  ServiceSettings& v = s->online.services[0];
  // Choices are digits counted from 0, so "1" is PULSE, the second option. None of the four is
  // "0", so a highlight stuck on the first option would fail.
  v[ServiceSettings::dial_method] = "1";
  v[ServiceSettings::network] = "2";
  v[ServiceSettings::port] = "1";
  v[ServiceSettings::speed] = "1";
  // Layout rows 2-11 (screen rows 6-15): the labels at column 1, the
  // options from column 15 (screen columns 5 and 19).
  struct Row {
    int row;
    const char* text;
    const char* current;  // the highlighted option, or none
  };
  const Row rows[] = {
      {6, "Service", nullptr},
      {7, "User ID", nullptr},
      {8, "Password", nullptr},
      {9, "Phone number", nullptr},
      {10, "Dialing       TONE  PULSE  MANUAL", "PULSE"},
      {11, "Network       PACKET A  PACKET B  OWN", "OWN"},
      {12, "Port          COM1  COM2", "COM2"},
      {13, "Speed         300  1200  2400", "1200"},
      {15, "<F2> SAVE   <F10> USE   <ESC> CANCEL", nullptr},
  };
  front.check([&](const VideoMemory& video) {
    for (const Row& r : rows) {
      SCOPED_TRACE(r.text);
      const std::string line = row_bytes(video, r.row, 5, 46);
      // rfind with position 0 can match just at the start, which makes this a test that the row
      // begins with the text.
      EXPECT_EQ(line.rfind(r.text, 0), 0u) << line;
      if (r.current == nullptr) continue;
      const std::size_t at = line.find(r.current);
      ASSERT_NE(at, std::string::npos);
      // The line was read from screen column 5, so an index in it is five short of the column:
      // PULSE at index 20 is at column 25.
      const int col = 5 + static_cast<int>(at);
      EXPECT_EQ(row_attrs(video, r.row, col, 1), "4F") << "the current choice is highlighted";
      // Column 19 holds the first option, which is not the current one in any of these rows.
      EXPECT_NE(row_attrs(video, r.row, 19, 1), "4F") << "only the current one";
    }
  });
  front.press(27);
  EXPECT_EQ(edit_service_settings(*s, 0), 27);
}

TEST_F(ModemScreenTest, PickListOffersTheThreeServices) {
  front.check([this](const VideoMemory&) {
    const std::string all = screen_text(pc->video);
    EXPECT_NE(all.find("MODEM CONFIGURATION"), std::string::npos);
    EXPECT_NE(all.find("COMPUSERVE"), std::string::npos);
  });
  // Down and Enter open the second service; the first 27 leaves its settings and the other leaves
  // the list, which returns it.
  front.press(key::down).press(13).press(27).press(27);
  EXPECT_EQ(modem_settings_screen(*s), 27);
}

}  // namespace
}  // namespace orx::test
