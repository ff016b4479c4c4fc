// Quote answers as tables of lines, the quote as a price record, and whole
// quote sessions against the simulated service over the built-in modem on
// the virtual clock: what reaches price.cur, QUOTE.PRC and DOWNLOAD.MSG,
// also when the line breaks at each security.
#include <gtest/gtest.h>

#include "core/price_record.h"
#include "line_fixture.h"
#include "online/quotes.h"
#include "platform/headless.h"
#include "prices/current_prices.h"

namespace orx::test {
namespace {

constexpr const char* trading = "03/19/90";
constexpr const char* previous = "03/16/90";

// The answer line with fields at the columns a Dow Jones line has.
std::string columns(std::initializer_list<std::pair<int, const char*>> fields) {
  // resize both pads and cuts: a line shorter than col is filled with spaces, a longer one loses
  // what runs past col. The fields therefore have to come in rising column order, each fitting
  // before the next. {0, "XYZ"}, {10, "10.5"} gives XYZ, seven spaces, then 10.5.
  std::string line;
  for (const auto& [col, text] : fields) {
    line.resize(static_cast<std::size_t>(col), ' ');
    line += text;
  }
  return line;
}

// One row of a parser table, filled by position. Numbers left out stay 0 and are still compared,
// so a row without a high also demands that the parser leaves the high at 0. A row that expects -1
// needs no values, since they are not looked at.
struct Case {
  const char* what;
  int type_index;
  std::string line;
  int status;
  float last = 0, high = 0, low = 0, volume = 0;
  const char* date = trading;
};

// Compares status first and the values only when the parse succeeded. The ASSERT leaves this
// helper alone, not the calling loop, so after a wrong status the remaining rows still run, and
// the trace names the row.
void expect_quote(const Case& c, int status, const Quote& q) {
  SCOPED_TRACE(c.what);
  ASSERT_EQ(status, c.status);
  if (status != 0) return;
  EXPECT_FLOAT_EQ(q.last, c.last);
  EXPECT_FLOAT_EQ(q.high, c.high);
  EXPECT_FLOAT_EQ(q.low, c.low);
  EXPECT_FLOAT_EQ(q.volume, c.volume);
  EXPECT_EQ(q.date, c.date);
}

TEST(QuoteParsers, DowJones) {
  // Prices come as decimals or as a whole number and a fraction: "12 1/2" is 12.5. For types 7 and
  // 8 the digits after the dot are 32nds, so "99.16" is 99 + 16/32 = 99.5, and the rate 8.45 lands
  // in the high slot. A last of 11 over a high of 10 refuses the whole line.
  const Case cases[] = {
      {"a short line is the previous close", 0, "BRAMGW    12 1/2\r\n", 0, 12.5f, 0, 0, 0, previous},
      {"no high and low: close and volume", 0, columns({{0, "XYZ"}, {10, "10.5"}, {60, "1500"}}), 0,
       10.5f, 0, 0, 1500},
      {"the full line", 0,
       columns({{0, "XYZ"}, {10, "10"}, {20, "10"}, {30, "11"}, {40, "9.5"}, {50, "10 1/4"}, {60, "2500"}}),
       0, 10.25f, 11, 9.5f, 2500},
      {"options read as stocks", 9,
       columns({{0, "CALL"}, {10, "2"}, {20, "2"}, {30, "3"}, {40, "2"}, {50, "2 5/8"}, {60, "40"}}), 0,
       2.625f, 3, 2, 40},
      {"last above the high", 0,
       columns({{0, "XYZ"}, {10, "10"}, {20, "10"}, {30, "10"}, {40, "9"}, {50, "11"}, {60, "1"}}), -1},
      {"an error line", 0, "XYZ       ERR NOT FOUND", -1},
      {"bond: last at column 50", 5, columns({{0, "QUIL04"}, {10, "98"}, {50, "98 3/4"}, {60, "110"}}), 0,
       98.75f, 0, 0, 110},
      {"bond: no last, the close", 6, columns({{0, "MARW11"}, {10, "104.5"}, {50, "0"}, {60, "5"}}), 0,
       104.5f, 0, 0, 5},
      {"99.16 in 32nds", 7, columns({{0, "GOVN95"}, {10, "99.16"}, {20, "99.16"}, {30, "8.45"}}), 0,
       99.5f, 8.45f},
      {"32nds without a dot, no rate", 8, columns({{0, "VESS08"}, {10, "96 7/8"}}), 0, 96.875f},
      {"fund", 11, columns({{0, "PENGRO"}, {10, "14.71"}, {20, "15.35"}}), 0, 14.71f},
  };
  for (const Case& c : cases) {
    Quote q;
    // q is written by the parser and read by expect_quote in the same call. That works whatever
    // the order of the arguments, because q is passed by reference and read only in the body. A
    // new Quote for each row keeps values from leaking into the next.
    expect_quote(c, parse_dow_jones(c.type_index, c.line, trading, previous, q), q);
  }
}

TEST(QuoteParsers, CompuServe) {
  // The numbers are volume, high, the distance from high down to low, and the distance from high
  // down to last. "300 10.5 1.25 0.5" gives low 10.5 - 1.25 = 9.25 and last 10.5 - 0.5 = 10. A
  // negative fall, as in "100 25 1 -1", would put the last at 26, over the high of 25, and is
  // refused. 1e40 is beyond the largest float, about 3.4e38.
  const Case cases[] = {
      {"the four numbers", 0, "1200 25 1 0\r\n", 0, 25, 25, 24, 1200},
      {"a fall from the high", 0, "300 10.5 1.25 0.5", 0, 10, 10.5f, 9.25f, 300},
      {"not known", 0, "I&Q Issue not found", -1},
      {"too few numbers", 0, "1200 25", -1},
      {"last above the high", 0, "100 25 1 -1", -1},
      {"a volume no float holds", 0, "1e40 25 1 0", -1},
  };
  for (const Case& c : cases) {
    Quote q;
    expect_quote(c, parse_compuserve(c.type_index, c.line, trading, q), q);
  }
}

TEST(QuoteParsers, Warner) {
  // The date comes from the line itself, so this parser is given none: 880115 becomes 01/15/88. A
  // volume of 250 is stored as 250 * 10 = 2500. The number of fields has to suit the type: a fund
  // has symbol, last and date, and a bond sent with the six fields of a stock is refused.
  const Case cases[] = {
      {"stock line, volume in tens, YYMMDD", 0, "XYZ,10.5,11,10,250,880115\r\n", 0, 10.5f, 11, 10, 2500,
       "01/15/88"},
      {"not available", 0, "XYZ,NA,NA,NA", -1},
      {"a stock needs its fields", 0, "XYZ,10.5,880115", -1},
      {"a bad date", 0, "XYZ,10.5,11,10,250,88011", -1},
      {"range", 0, "XYZ,12,11,10,250,880115", -1},
      {"fund: last and date", 11, "PENGRO,14.71,900319", 0, 14.71f, 0, 0, 0, "03/19/90"},
      {"a bond with stock fields", 5, "QUIL04,98,99,97,1,900319", -1},
  };
  for (const Case& c : cases) {
    Quote q;
    expect_quote(c, parse_warner(c.type_index, c.line, q), q);
  }
}

TEST(QuoteRecord, EachClassKeepsItsValuesAndZeroBlanksTheField) {
  // One quote is reused for all the records below and never cleared. Values that a class has no
  // place for are thus still set, and a blank field shows that the class left them out, not that
  // there was nothing to store.
  Quote q;
  q.date = trading;
  q.last = 10;
  q.high = 0;
  q.low = 9;
  q.volume = 0;
  Bytes stock = blank_record(price_layout::length);
  quote_to_price_record(0, q, stock);
  EXPECT_DOUBLE_EQ(field_f64(stock, price_layout::last), 10);
  EXPECT_TRUE(field_is_blank(stock, price_layout::second.offset, price_layout::second.width));
  EXPECT_DOUBLE_EQ(field_f64(stock, price_layout::third), 9);
  EXPECT_TRUE(field_is_blank(stock, price_layout::volume.offset, price_layout::volume.width));
  EXPECT_EQ(field_text(stock, price_layout::date), trading);

  q.high = 8.45f;
  q.volume = 50;
  Bytes bond = blank_record(price_layout::length);
  quote_to_price_record(5, q, bond);  // '/': the rate as a float
  EXPECT_FLOAT_EQ(get_f32(bond, price_layout::second.offset), 8.45f);
  // The rate takes four bytes as a binary float, and the seven bytes after it have to stay spaces.
  // The low is still 9 here, yet the third field stays blank for a bond.
  EXPECT_TRUE(field_is_blank(bond, price_layout::second.offset + 4, 7));
  EXPECT_TRUE(field_is_blank(bond, price_layout::third.offset, price_layout::third.width));
  EXPECT_DOUBLE_EQ(field_f64(bond, price_layout::volume), 50);

  Bytes government = blank_record(price_layout::length);
  quote_to_price_record(7, q, government);  // '#': no volume
  EXPECT_FLOAT_EQ(get_f32(government, price_layout::second.offset), 8.45f);
  EXPECT_TRUE(field_is_blank(government, price_layout::volume.offset, price_layout::volume.width));

  Bytes fund = blank_record(price_layout::length);
  quote_to_price_record(11, q, fund);
  EXPECT_DOUBLE_EQ(field_f64(fund, price_layout::last), 10);
  // High, low and volume are all nonzero in q at this point, so this span is blank only because a
  // fund stores none of them.
  EXPECT_TRUE(field_is_blank(fund, price_layout::second.offset, 44));
  EXPECT_EQ(field_text(fund, price_layout::date), trading);

  Bytes future = blank_record(price_layout::length);
  quote_to_price_record(16, q, future);  // no class: the last price alone
  EXPECT_DOUBLE_EQ(field_f64(future, price_layout::last), 10);
  EXPECT_TRUE(field_is_blank(future, price_layout::date.offset, 8));
}

// An unknown code gives index -1 instead of an error, and query_class has to accept that -1 and
// answer with a space. A symbol is cut to seven characters, so "ASHUT12X" loses its X.
TEST(QuoteRequests, TypeIndexFromTheCode) {
  EXPECT_EQ(make_quote_request("BRAMGW", "S ").type_index, 0);
  EXPECT_EQ(make_quote_request("GOVN95", "BU").type_index, 7);
  EXPECT_EQ(make_quote_request("X", "ZZ").type_index, -1);
  EXPECT_EQ(make_quote_request("ASHUT12X", "MU").symbol, "ASHUT12");
  EXPECT_EQ(query_class(-1), ' ');
  EXPECT_EQ(query_class(10), ' ');  // index options are not asked for
}

// ------------------------------------------------------------- sessions

class QuoteSessionTest : public OnlineTest {
 protected:
  std::vector<std::string> shots;
  // Queues a look at the screen in the scripted input, so it is taken when the script gets there
  // during a session and not at this call. Queue it before the session starts.
  void shot() {
    front.check([this](const VideoMemory& v) { shots.push_back(screen_text(v)); });
  }

  QuoteSessionTest() {
    s->prices.trading_date = trading;
    write("price.cur", std::string(260 * 8, ' '));
  }

  // The third argument is the record number in price.cur, the same number price() reads back.
  // CORNSEP is the row for which no service stores a price; the other four differ in type, so each
  // takes its own path through the parsers and the record.
  std::vector<QuoteRequest> demo_list() {
    return {make_quote_request("BRAMGW", "S ", 1), make_quote_request("QUIL04", "B ", 2),
            make_quote_request("CORNSEP", "FC", 3), make_quote_request("PENGRO", "M ", 4),
            make_quote_request("GOVN95", "BU", 5)};
  }

  // The result of read_price is dereferenced unchecked, so record n has to exist in price.cur.
  Bytes price(int n) { return *read_price(*s, n); }

  std::vector<std::string> messages() {
    std::vector<std::string> out;
    std::string text = read("DOWNLOAD.MSG");
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t nl = text.find('\n', at);
      // When the last line has no newline, nl is npos and the count is far too large; substr then
      // stops at the end of the text, so that line is kept whole. An empty file gives an empty
      // list.
      out.push_back(text.substr(at, nl - at));
      at = nl == std::string::npos ? text.size() : nl + 1;
    }
    return out;
  }

  // Runs one session without the session windows. Clearing calls first makes calls[0] the far end
  // of this run. The result is 0 for a session that went through its list and -2 for one that
  // broke off; -1, seen in the last test, means it ended before dialling.
  int run(int service, QuoteDestination d, const std::vector<QuoteRequest>& list,
          sim::Options opt = {}) {
    calls.clear();
    modem_to_sim(std::move(opt));
    configure(service, "A", 0);
    return quote_session(*s, d, service, list);
  }
};

TEST_F(QuoteSessionTest, EachServiceUpdatesTheCurrentPrices) {
  for (const int service : {0, 1, 2}) {
    SCOPED_TRACE(service_names[service]);
    // File and flag are put back for each service; otherwise prices left by the one before would
    // satisfy the checks below.
    write("price.cur", std::string(260 * 8, ' '));
    s->portfolio.pending_update = false;
    ASSERT_EQ(run(service, QuoteDestination::price_file, demo_list()), 0);
    const Bytes stock = price(1);
    EXPECT_DOUBLE_EQ(field_f64(stock, price_layout::last), 43.125);
    EXPECT_DOUBLE_EQ(field_f64(stock, price_layout::second), 43.5);
    EXPECT_DOUBLE_EQ(field_f64(stock, price_layout::third), 42.25);
    EXPECT_DOUBLE_EQ(field_f64(stock, price_layout::volume), 201500);
    EXPECT_EQ(field_text(stock, price_layout::date), trading);  // Warner's own date is the 19th too
    // 14.71 has no exact binary form and has passed through a float, so it is compared with a
    // tolerance. 43.125 and the other eighths and quarters are exact and can be compared directly.
    EXPECT_NEAR(field_f64(price(4), price_layout::last), 14.71, 1e-5);
    EXPECT_DOUBLE_EQ(field_f64(price(2), price_layout::last), 98.75);
    EXPECT_TRUE(s->portfolio.pending_update);
    // The future: Dow Jones has no class for it; the others do not know it.
    EXPECT_TRUE(field_is_blank(price(3), price_layout::values.offset, price_layout::values.width));
    if (service == 0) {
      EXPECT_DOUBLE_EQ(field_f64(price(5), price_layout::last), 101.5);  // "101.16"
      EXPECT_FLOAT_EQ(get_f32(price(5), price_layout::second.offset), 8.45f);
      // A row that Dow Jones is not asked for leaves no message at all, whereas the other two
      // services do ask for CORNSEP and report it, as the first message.
      EXPECT_EQ(read("DOWNLOAD.MSG"), "");
      EXPECT_FALSE(s->online.news);
    } else {
      EXPECT_TRUE(s->online.news);
      ASSERT_FALSE(messages().empty());
      EXPECT_EQ(messages()[0].substr(0, 9), "CORNSEP: ");
    }
  }
}

TEST_F(QuoteSessionTest, QuickQuotesCountTheRecordsStored) {
  std::vector<QuoteRequest> list = demo_list();
  list.insert(list.begin() + 1, make_quote_request("", "S "));  // a blank row
  ASSERT_EQ(run(0, QuoteDestination::quick_quotes, list), 0);
  const std::string file = read("QUOTE.PRC");
  ASSERT_EQ(file.size() % 260, 0u);
  // Every row but the future, which Dow Jones is not asked for.
  const int records = static_cast<int>(file.size() / 260) - 1;
  EXPECT_EQ(records, 5);
  // Record 0 is a header that starts with the count, low byte first. The casts to unsigned char
  // keep a byte above 127 from turning negative. The count includes the blank row: 5 demo rows + 1
  // blank - 1 future = 5.
  EXPECT_EQ(static_cast<unsigned char>(file[0]) | (static_cast<unsigned char>(file[1]) << 8), records);
  // Quotes start at record 1, after the header, and the skipped future leaves no gap: BRAMGW is 1,
  // the blank row 2, QUIL04 3 and PENGRO 4.
  const auto rec = [&](int n) { return Bytes(file.begin() + n * 260, file.begin() + (n + 1) * 260); };
  EXPECT_EQ(field_text(rec(1), price_layout::symbol), "BRAMGW ");
  EXPECT_EQ(field_text(rec(1), price_layout::type), "S ");
  EXPECT_DOUBLE_EQ(field_f64(rec(1), price_layout::last), 43.125);
  EXPECT_EQ(field_text(rec(2), price_layout::symbol), "       ");
  EXPECT_TRUE(field_is_blank(rec(2), price_layout::values.offset, price_layout::values.width));
  EXPECT_EQ(field_text(rec(4), price_layout::symbol), "PENGRO ");
  EXPECT_EQ(rec(4)[2], 11);
  EXPECT_TRUE(field_is_blank(rec(1), 89, 260 - 89));
}

TEST_F(QuoteSessionTest, LaterOncePerTypeAndNewsAfterAQuote) {
  sim::Options opt;
  opt.quotes = {{"AAA", "S ", 0, 0, 0, 0, true}, {"BBB", "S ", 5, 6, 4, 100}, {"FND", "M ", 7}};
  opt.news = "MARKETS CLOSE EARLY";
  // The order asked differs from the record numbers: FND is asked second but stored in record 3.
  // AAA is answered with "later", so BBB, also a stock, gets the same message without a price
  // although the service has one. FND is of another type and is still quoted, and the news arrives
  // between the two.
  const std::vector<QuoteRequest> list = {make_quote_request("AAA", "S ", 1),
                                          make_quote_request("FND", "M ", 3),
                                          make_quote_request("BBB", "S ", 2)};
  ASSERT_EQ(run(0, QuoteDestination::price_file, list, opt), 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{"No data is available for AAA     at this time.",
                                                  "***NEWS: MARKETS CLOSE EARLY",
                                                  "No data is available for BBB     at this time."}));
  EXPECT_TRUE(field_is_blank(price(2), price_layout::values.offset, price_layout::values.width));
  EXPECT_DOUBLE_EQ(field_f64(price(3), price_layout::last), 7);
}

TEST_F(QuoteSessionTest, AnUnusableAnswerLeavesPriceCurAsItWas) {
  Bytes old = blank_record(price_layout::length);
  set_field_f64(old, price_layout::last, 42.375);
  set_field_text(old, price_layout::date, "03/16/90");
  ASSERT_EQ(write_price(*s, 1, old, 89), 0);
  // Bytes 37 to 88 hold the price values; only these are compared, up to the length of 89 given to
  // write_price. The check that follows proves the old values were really written, so that finding
  // them again later means something.
  const auto values = [](const Bytes& rec) { return Bytes(rec.begin() + 37, rec.begin() + 89); };
  ASSERT_EQ(values(price(1)), values(old));
  sim::Options opt;
  opt.unknown_symbols = true;
  const std::vector<QuoteRequest> list = {make_quote_request("BRAMGW", "S ", 1)};
  const char* lines[] = {"BRAMGW : might not be recognized on this database",
                         "BRAMGW : I&Q Issue not found",
                         "BRAMGW : might not be recognized on this database"};
  for (const int service : {0, 1, 2}) {
    SCOPED_TRACE(service_names[service]);
    s->portfolio.pending_update = false;
    ASSERT_EQ(run(service, QuoteDestination::price_file, list, opt), 0);
    EXPECT_EQ(values(price(1)), values(old));
    EXPECT_EQ(messages(), std::vector<std::string>{lines[service]});
    EXPECT_FALSE(s->portfolio.pending_update);
  }
}

TEST_F(QuoteSessionTest, ABrokenSessionListsTheRestAndKeepsWhatWasStored) {
  const std::vector<QuoteRequest> list = {make_quote_request("BRAMGW", "S ", 1),
                                          make_quote_request("QUILFP", "S ", 2),
                                          make_quote_request("MARWBK", "S ", 3)};
  for (const int service : {0, 1}) {
    // The inputs the host has had when the first symbol arrives.
    ASSERT_EQ(run(service, QuoteDestination::price_file, list), 0);
    // A full session shows how many inputs the host gets before the first symbol. Only the number
    // first is carried on, because the next run() clears calls.
    const std::vector<std::string>& sent = calls[0]->lines();
    int first = 0;
    while (first < static_cast<int>(sent.size()) && sent[static_cast<std::size_t>(first)].find("BRAMGW") == std::string::npos)
      ++first;
    ASSERT_LT(first, static_cast<int>(sent.size()));
    for (int broken = 0; broken < 3; ++broken) {
      SCOPED_TRACE(std::string(service_names[service]) + " broken at " + std::to_string(broken));
      write("price.cur", std::string(260 * 8, ' '));
      s->portfolio.pending_update = false;
      sim::Options opt;
      // first is an index from 0 and so equals the number of inputs before the first symbol. With
      // first = 4 and broken = 1 the line drops after 6 inputs: the second symbol has arrived but
      // its price is not stored. Record 1 is then filled, records 2 and 3 stay blank, and the last
      // two symbols are listed as not processed.
      opt.drop_after = first + 1 + broken;
      ASSERT_EQ(run(service, QuoteDestination::price_file, list, opt), -2);
      std::vector<std::string> expected = {"The line dropped (NO CARRIER)",
                                           "Communication problems - download aborted",
                                           "The following symbols were not processed:"};
      for (int i = broken; i < 3; ++i) expected.push_back(list[static_cast<std::size_t>(i)].symbol);
      EXPECT_EQ(messages(), expected);
      EXPECT_TRUE(s->online.news);
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(field_is_blank(price(i + 1), price_layout::last.offset, 8), i >= broken) << i;
      // A broken session that stored prices still has the holdings revalued.
      EXPECT_EQ(s->portfolio.pending_update, broken > 0);
    }
  }
}

// Each way a far end can fail ends the session within its time-out with a
// reason that names it, first in DOWNLOAD.MSG; price.cur keeps its old
// values.
TEST_F(QuoteSessionTest, EachFailureEndsInTimeAndSaysWhy) {
  struct Case {
    const char* what;
    sim::Options opt;
    int reason;
    const char* detail;
  };
  sim::Options refused, silent, garbage, flood;
  refused.wrong_password = true;
  silent.silent = true;
  garbage.garbage = true;
  flood.flood = true;
  const Case cases[] = {
      {"wrong password", refused, online_string::password_refused, ""},
      {"silent", silent, online_string::far_silent, "15"},
      {"garbage", garbage, online_string::far_garbage, "\"=\""},
      {"flood", flood, online_string::far_flood, "250"},
  };
  // The x bytes make a write into a price record visible, even one that only puts in blanks.
  const std::string old_prices = std::string(260, ' ') + std::string(260 * 7, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("price.cur", old_prices);
    const auto start = clock.elapsed_ticks();
    EXPECT_EQ(run(0, QuoteDestination::price_file, demo_list(), c.opt), -2);
    // At about 18 ticks a second this allows two minutes. It is time on the virtual clock, so a
    // long time-out does not slow the test.
    EXPECT_LT(clock.elapsed_ticks() - start, 18u * 120u);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages()[0], format_one(screen_string(*s, c.reason), c.detail));
    EXPECT_EQ(read("price.cur"), old_prices);
  }
}

// A quick-quote session that fails (the quote entry refused twice) keeps
// the previous QUOTE.PRC and says why; a completed one replaces it.
TEST_F(QuoteSessionTest, AFailedQuickQuoteSessionKeepsThePreviousQuotes) {
  const std::string previous = std::string(260, 'p');
  write("QUOTE.PRC", previous);
  sim::Options refused;
  refused.format_answers = 2;
  EXPECT_EQ(run(0, QuoteDestination::quick_quotes, demo_list(), refused), -2);
  EXPECT_EQ(read("QUOTE.PRC"), previous);
  EXPECT_FALSE(exists("QUOTE.NEW"));
  EXPECT_EQ(messages()[0], format_one(screen_string(*s, online_string::far_garbage), "\"QUERY\""));
  EXPECT_EQ(run(0, QuoteDestination::quick_quotes, demo_list()), 0);
  const std::string now = read("QUOTE.PRC");
  ASSERT_GT(now.size(), 260u);
  // The low byte of the count: five demo rows less the future. QUOTE.NEW must be gone after a
  // failed session as well as after a completed one.
  EXPECT_EQ(now[0], 4);  // the header: the four records stored
  EXPECT_FALSE(exists("QUOTE.NEW"));
}

// Esc in a wait ends the session: the user is told it is hanging up, and
// the line is down a few seconds later.
TEST_F(QuoteSessionTest, EscDuringAWaitHangsUpSoon) {
  sim::Options silent;
  silent.silent = true;
  HayesModem& m = modem_to_sim(silent);
  configure(0, "A", 0);
  // The script is set before the session because quote_session does not return until it is over.
  // Esc comes after 216 ticks, about 12 seconds, and the screen is taken a second later, while the
  // hang-up notice should still be up. The limit below allows another 12 seconds for hanging up.
  front.pause_ticks(18 * 12).press(key::esc).pause_ticks(18);
  shot();
  const auto start = clock.elapsed_ticks();
  open_session_windows(*s, 0);
  EXPECT_EQ(quote_session(*s, QuoteDestination::price_file, 0, demo_list()), -2);
  const auto ended = clock.elapsed_ticks() - start;
  EXPECT_LT(ended, 18u * 12u + 18u * 12u);
  EXPECT_FALSE(m.connected());
  EXPECT_EQ(messages()[0], screen_string(*s, online_string::cancelled_hanging_up));
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shots[0].find(screen_string(*s, online_string::cancelled_hanging_up)), std::string::npos) << shots[0];
  close_session_windows(*s);
}

// A modem that ignores "+++" and ATH0: the try runs its bounded waits, and
// after it (one try allowed here) DTR is dropped and the user told to check
// the modem, on the screen and in DOWNLOAD.MSG; the quotes received are
// kept.
TEST_F(QuoteSessionTest, AModemThatIgnoresTheHangUpIsReported) {
  StuckModem& m = stuck_modem_to_sim();
  configure(0, "A", 0);
  s->online.hang_up_tries = 1;
  // Enter is held back for 2000 ticks so that it comes after the waits for the hang-up and answers
  // the notice. The limit of 18 * 120 = 2160 ticks leaves room for this pause; change the two
  // together.
  front.pause_ticks(2000).press(key::enter);
  const auto start = clock.elapsed_ticks();
  open_session_windows(*s, 0);
  EXPECT_EQ(quote_session(*s, QuoteDestination::price_file, 0, demo_list()), 0);
  EXPECT_LT(clock.elapsed_ticks() - start, 18u * 120u);
  const std::string told = screen_string(*s, online_string::hang_up_gave_up);
  // The screen is read before close_session_windows, while the notice is still on it.
  EXPECT_NE(screen_text(pc->video).find(told), std::string::npos);
  close_session_windows(*s);
  EXPECT_TRUE(s->online.hang_up_gave_up);
  EXPECT_TRUE(m.dtr_dropped);
  EXPECT_FALSE(m.modem->connected());
  EXPECT_EQ(messages().back(), told);
  EXPECT_TRUE(s->online.news);
  EXPECT_DOUBLE_EQ(field_f64(price(1), price_layout::last), 43.125);
}

TEST_F(QuoteSessionTest, FilesThatCannotBeMadeStopTheSessionBeforeDialling) {
  // Takes away the file the fixture made. Failure has to come as -1, not the -2 of a session that
  // broke off, and the empty calls shows that no far end was ever reached.
  remove("price.cur");
  calls.clear();
  modem_to_sim();
  configure(0, "A", 0);
  EXPECT_EQ(quote_session(*s, QuoteDestination::price_file, 0, demo_list()), -1);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace orx::test
