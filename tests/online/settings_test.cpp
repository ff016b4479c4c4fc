// MODEM.DAT with its protected passwords, and the modem configuration
// screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "line_fixture.h"
#include "online/online.h"
#include "online/settings.h"
#include "platform/headless.h"
#include "platform/secret.h"

namespace orx::test {
namespace {

std::string modem_dat(const std::string& password_line) {
  std::string text;
  for (int i = 0; i < 3; ++i)
    text += std::string(service_names[i]) + "\nID" + std::to_string(i) + "\n" + password_line +
            "\n127.0.0.1:7300\n0\n1\n0\n2\n";
  return text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t nl = text.find('\n', at);
    out.push_back(text.substr(at, nl - at));
    at = nl == std::string::npos ? text.size() : nl + 1;
  }
  return out;
}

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
  EXPECT_EQ(siphash24(k16, msg, 0), 0x726fdb47dd0e0e31ULL);
  EXPECT_EQ(siphash24(k16, msg, 15), 0xa129ca6149be45e5ULL);
}

TEST(SecretPrimitives, ProtectedTextOpensOnlyWithItsKeyAndUnchanged) {
  std::array<std::uint8_t, 32> k1{}, k2{};
  k2[0] = 1;
  const SecretKey a(k1), b(k2);
  const std::string p = a.protect("SECRET");
  EXPECT_EQ(p.find("SECRET"), std::string::npos);
  EXPECT_NE(a.protect("SECRET"), p);  // a fresh nonce each time
  EXPECT_EQ(a.unprotect(p).value_or("?"), "SECRET");
  EXPECT_FALSE(b.unprotect(p).has_value());
  std::string changed = p;
  changed[changed.size() - 20] = changed[changed.size() - 20] == '0' ? '1' : '0';
  EXPECT_FALSE(a.unprotect(changed).has_value());
  EXPECT_FALSE(SecretKey::looks_protected("SECRET"));
  EXPECT_FALSE(SecretKey::looks_protected("~K1zz"));
}

class ModemDatTest : public OnlineTest {};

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
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_TRUE(SecretKey::looks_protected(lines[2]));
  EXPECT_EQ(lines[3], "127.0.0.1:7300");
  struct stat st {};
  ASSERT_EQ(::stat(path(SecretKey::file_name).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Read back: the plain password again.
  s->online.services[1][ServiceSettings::password].clear();
  ASSERT_EQ(read_modem_settings(*s), 0);
  EXPECT_EQ(s->online.services[1][ServiceSettings::password], "SECRET");
}

TEST_F(ModemDatTest, ALostKeyKeepsTheProtectedLineAndLosesNothing) {
  write("MODEM.DAT", modem_dat("SECRET"));
  ASSERT_EQ(read_modem_settings(*s), 0);
  ASSERT_EQ(write_modem_settings(*s), 0);
  const std::string before = read("MODEM.DAT");
  remove(SecretKey::file_name);
  std::string problem;
  EXPECT_EQ(read_modem_settings(*s, &problem), -1);
  EXPECT_NE(problem.find("MODEM.KEY"), std::string::npos);
  EXPECT_EQ(s->online.services[0][ServiceSettings::password], "");
  ASSERT_EQ(write_modem_settings(*s), 0);
  EXPECT_EQ(lines_of(read("MODEM.DAT"))[2], lines_of(before)[2]);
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
  void SetUp() override {
    write("MODEM.DAT", modem_dat("SECRET"));
    ASSERT_EQ(read_modem_settings(*s), 0);
  }
  std::string row(int r) { return row_text(pc->video, r); }
};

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
  EXPECT_FALSE(exists("MODEM.DAT") && read("MODEM.DAT").find("~K1") != std::string::npos);
  // No stored password: no "<HIDDEN>".
  s->online.services[2][ServiceSettings::password] = "";
  front.check([this](const VideoMemory&) { EXPECT_EQ(row(8).find("<HIDDEN>"), std::string::npos); }).press(27);
  EXPECT_EQ(edit_service_settings(*s, 2), 27);
}

TEST_F(ModemScreenTest, EscChangesNothingAndChoicesMoveWithLeftRight) {
  const ServiceSettings before = s->online.services[0];
  // Up from the user ID wraps to the speed (field 7); Left: 1200.
  front.press(key::up).press(key::left).press(27);
  EXPECT_EQ(edit_service_settings(*s, 0), 27);
  EXPECT_EQ(s->online.services[0].values, before.values);
  front.press(key::up).press(key::left).press(-60);
  EXPECT_EQ(edit_service_settings(*s, 0), -60);
  EXPECT_EQ(s->online.services[0][ServiceSettings::speed], "1");
  EXPECT_EQ(s->online.services[0][ServiceSettings::heading], "DOW JONES");
}

TEST_F(ModemScreenTest, TheWindowShowsEveryLabelAndTheCurrentChoices) {
  ServiceSettings& v = s->online.services[0];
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
      EXPECT_EQ(line.rfind(r.text, 0), 0u) << line;
      if (r.current == nullptr) continue;
      const std::size_t at = line.find(r.current);
      ASSERT_NE(at, std::string::npos);
      const int col = 5 + static_cast<int>(at);
      EXPECT_EQ(row_attrs(video, r.row, col, 1), "4F") << "the current choice is highlighted";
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
  front.press(key::down).press(13).press(27).press(27);
  EXPECT_EQ(modem_settings_screen(*s), 27);
}

}  // namespace
}  // namespace orx::test
