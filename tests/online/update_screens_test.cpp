// The automatic price update as the user runs it: the trading date, the
// selection, the chooser, the session against the simulated service over
// the built-in modem, then the review list, or none when the user gives
// up in the chooser.
#include <gtest/gtest.h>

#include "online/online.h"
#include "online/sessions.h"
#include "platform/headless.h"
#include "platform/serial_modem.h"
#include "prices/prices_fixture.h"
#include "tools/simservice/sim_service.h"
#include "ui/keys.h"

namespace orx::test {
namespace {

// Keys typed while a session runs would end its waits: the keys after a
// session come after this pause (far more than a short session takes).
constexpr std::uint32_t session_ticks = 6000;

// Runs the update on settings put straight into memory, so no MODEM.DAT is read. A test creates
// its securities, attaches the simulated service, queues the whole script of keys and pictures,
// and then makes one call that plays it. Tests compare both the pictures in shots and the stored
// price records.
class AutomaticUpdate : public PricesTest {
 protected:
  void SetUp() override {
    copy_shipped("SELPRICE.INF");
    ServiceSettings& v = s->online.services[0];
    v[ServiceSettings::heading] = "DOW JONES";
    v[ServiceSettings::password] = "SECRET";
    v[ServiceSettings::phone_number] = "A";
    // Choices are kept as text digits, not numbers; "0" is the first option of its row.
    for (const auto f : {ServiceSettings::dial_method, ServiceSettings::network, ServiceSettings::port})
      v[f] = "0";
    v[ServiceSettings::speed] = "2";
  }
  void modem_to_sim(sim::Options opt) {
    // The modem calls this lambda when it dials, after modem_to_sim has returned, so opt is
    // captured by copy. A new service is made for the call, and no state passes from one call to
    // the next.
    s->pc.serial.attach(0, std::make_unique<HayesModem>(
                               clock, [opt](const std::string&, std::string&) -> std::unique_ptr<FarEnd> {
                                 return std::make_unique<sim::SimService>(sim::Network::packet_a, opt);
                               }));
  }
  std::vector<std::string> shots;
  // Takes no picture at once: it queues one for the point the script has then reached, so its
  // place among the key presses matters.
  void shot() {
    front.check([this](const VideoMemory& v) { shots.push_back(screen_text(v)); });
  }
};

TEST_F(AutomaticUpdate, ACompletedSessionShowsTheNewPricesInTheReviewList) {
  portfolio_with({"BRAMGW", "QUILFP"});
  modem_to_sim({});
  // Cleared first, so that finding it true at the end can only be the work of the update.
  s->portfolio.pending_update = false;
  front.press(key::f10).press(key::f10).press(key::enter).press(key::enter);
  front.pause_ticks(session_ticks);
  shot();
  front.press(key::esc);
  automatic_price_update(*s, 1);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shots[0].find("SECURITY NAME"), std::string::npos) << shots[0];
  // The screen rounds to two decimals, 43.125 to 43.13, while the record keeps the exact value as
  // 8 bytes at offset 45.
  EXPECT_NE(shots[0].find("43.13"), std::string::npos) << shots[0];
  EXPECT_NE(shots[0].find("27.88"), std::string::npos) << shots[0];
  EXPECT_DOUBLE_EQ(get_f64(price_of("BRAMGW"), 45), 43.125);
  EXPECT_EQ(get_text(price_of("QUILFP"), 37, 8), s->prices.trading_date);
  EXPECT_TRUE(s->portfolio.pending_update);
  EXPECT_TRUE(front.script_done());
}

// A failed session leads to its messages, then back to the chooser, and Esc there ends the update.
// Two pictures account for both screens, and the returned Esc shows that the review list did not
// follow.
TEST_F(AutomaticUpdate, GivingUpInTheChooserShowsNoList) {
  portfolio_with({"BRAMGW"});
  sim::Options silent;
  silent.silent = true;  // connects, then says nothing: the log-on fails
  modem_to_sim(silent);
  s->portfolio.pending_update = false;
  front.press(key::f10).press(key::f10).press(key::enter).press(key::enter);
  front.pause_ticks(session_ticks);
  shot();                 // the messages: why the session failed
  front.press(key::esc);
  shot();
  front.press(key::esc);  // the chooser again: given up
  EXPECT_EQ(automatic_price_update(*s, 1), key::esc);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NE(shots[0].find("DOWNLOAD NEWS & ERRORS"), std::string::npos) << shots[0];
  EXPECT_NE(shots[0].find("The service fell silent for 15 seconds"), std::string::npos) << shots[0];
  EXPECT_NE(shots[1].find("MODEM CONFIGURATION"), std::string::npos) << shots[1];
  EXPECT_TRUE(front.script_done());
  // With no price received the field must remain blank, not zero, and nothing is marked for
  // revaluing.
  EXPECT_TRUE(field_is_blank(price_of("BRAMGW"), 45, 8));
  EXPECT_FALSE(s->portfolio.pending_update);
}

// Two calls are made. The first runs to its end and shows which input carries the second symbol;
// the second is set to break at that input, when the first price is in and the other is not.
TEST_F(AutomaticUpdate, ABrokenSessionShowsItsMessagesAndKeepsWhatItStored) {
  portfolio_with({"BRAMGW", "QUILFP"});
  // The inputs the host has had before the second symbol: from a whole call.
  sim::Options opt;
  auto counted = std::make_shared<sim::SimService>(sim::Network::packet_a, opt);
  s->pc.serial.attach(0, std::make_unique<HayesModem>(
                             clock, [counted](const std::string&, std::string&) -> std::unique_ptr<FarEnd> {
                               // The modem owns its far end through a unique_ptr, but the test
                               // must read the service's inputs afterwards. This shell is what the
                               // modem owns; it passes the work on to the service both share.
                               struct Shared final : FarEnd {
                                 std::shared_ptr<sim::SimService> far;
                                 void receive(std::string_view b) override { far->receive(b); }
                                 std::string transmit(std::uint32_t n, std::size_t r) override {
                                   return far->transmit(n, r);
                                 }
                                 bool closed() const override { return far->closed(); }
                               };
                               auto f = std::make_unique<Shared>();
                               f->far = counted;
                               return f;
                             }));
  // The same two symbols in the same order as the portfolio, so that the position found in this
  // call holds for the update. Its answers go to the quick quotes, not to the price records
  // checked below.
  const std::vector<QuoteRequest> list = {make_quote_request("BRAMGW", "S ", 0),
                                          make_quote_request("QUILFP", "S ", 1)};
  ASSERT_EQ(quote_session(*s, QuoteDestination::quick_quotes, 0, list), 0);
  int second = 0;
  while (counted->lines()[static_cast<std::size_t>(second)].find("QUILFP") == std::string::npos) ++second;

  // second is an index from 0 and drop_after a count, so the input with QUILFP is itself included:
  // at index 4 the count is 5.
  opt.drop_after = second + 1;
  // Attaching to port 0 again puts a modem with the breaking service in place of the one used for
  // counting.
  modem_to_sim(opt);
  s->portfolio.pending_update = false;
  front.press(key::f10).press(key::f10).press(key::enter).press(key::enter);
  front.pause_ticks(session_ticks);
  shot();
  front.press(key::esc);  // the messages
  shot();
  front.press(key::esc);  // the chooser: given up
  EXPECT_EQ(automatic_price_update(*s, 1), key::esc);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NE(shots[0].find("DOWNLOAD NEWS & ERRORS"), std::string::npos) << shots[0];
  EXPECT_NE(shots[0].find("Communication problems - download aborted"), std::string::npos) << shots[0];
  EXPECT_NE(shots[0].find("QUILFP"), std::string::npos) << shots[0];
  EXPECT_NE(shots[1].find("MODEM CONFIGURATION"), std::string::npos) << shots[1];
  // What arrived before the break is kept: BRAMGW has its price, QUILFP is still blank, and the
  // portfolio is marked for revaluing for the sake of the one that changed.
  EXPECT_DOUBLE_EQ(get_f64(price_of("BRAMGW"), 45), 43.125);
  EXPECT_TRUE(field_is_blank(price_of("QUILFP"), 45, 8));
  EXPECT_TRUE(s->portfolio.pending_update);  // BRAMGW's price is revalued all the same
  EXPECT_TRUE(front.script_done());
}

}  // namespace
}  // namespace orx::test

namespace orx::test {
namespace {

class QuickQuotes : public AutomaticUpdate {};

// Fills three rows, of which the second is blanked before the session and the third has a type
// that is not known. The blank one must keep its place in the list and in the file, so that later
// rows do not move up.
TEST_F(QuickQuotes, ABlankRowIsAskedForAndAnUnknownTypeBecomesS) {
  portfolio_with({"BRAMGW"});
  modem_to_sim({});
  front.press(key::enter);  // Download New Quotes
  front.type("BRAMGW").press(key::tab).press(key::tab);
  front.type("X").press(key::tab).press(key::tab);
  front.type("PENGRO").press(key::tab).type("ZZ").press(key::tab);
  front.press(key::esc);  // the type list, left as it was: "S "
  // Goes back up to the row with X, which Alt-B then blanks.
  for (int i = 0; i < 4; ++i) front.press(key::up);
  front.press(key::alt_b).press(key::f10).press(key::enter).press(key::enter);
  front.pause_ticks(session_ticks);
  shot();
  front.press(key::esc);
  EXPECT_EQ(quick_quotes(*s, 1), key::esc);
  ASSERT_EQ(shots.size(), 1u);
  const std::string& screen = shots[0];
  // Skips r line ends to reach a row of the picture, counting from 0 as the screen rows do.
  const auto row = [&](int r) {
    std::size_t at = 0;
    for (int i = 0; i < r; ++i) at = screen.find('\n', at) + 1;
    return screen.substr(at, screen.find('\n', at) - at);
  };
  EXPECT_NE(row(6).find("BRAMGW   S"), std::string::npos) << screen;
  EXPECT_NE(row(6).find("43.13"), std::string::npos) << screen;
  // No digit in the row means no price and no date was shown for the blank request.
  EXPECT_EQ(row(7).find_first_of("0123456789"), std::string::npos) << screen;
  EXPECT_NE(row(8).find("PENGRO   S"), std::string::npos) << screen;
  const std::string file = read("QUOTE.PRC");
  // One header block and three records of 260 bytes each, 1040 in all; the header's first byte is
  // the count, 3, with the blank row included.
  EXPECT_EQ(file.size(), 4u * 260);
  EXPECT_EQ(file[0], 3);
}

}  // namespace
}  // namespace orx::test
