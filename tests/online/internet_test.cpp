// Quotes over the internet: the request URLs and their checks, INTERNET.DAT,
// and sessions against the simulated quote source on loopback (answers,
// unknown symbols, every way a source fails, Esc), then the chooser and
// the review list as the user runs them.
#include <gtest/gtest.h>

#include <chrono>

#include "online/internet.h"
#include "online/internet_screen.h"
#include "online/internet_settings.h"
#include "online/online.h"
#include "platform/secret.h"
#include "prices/history.h"
#include "prices/prices_fixture.h"
#include "tools/simservice/sim_http.h"
#include "ui/keys.h"

namespace orx::test {
namespace {

// Makes a request without the portfolio, with record -1 unless told otherwise;
// InternetQuotes::list() takes type and record from the stored securities.
QuoteRequest req(const char* sym, const char* type = "S ", int rec = -1) {
  return make_quote_request(sym, type, rec);
}

// The suffix goes by type: S gets .us and M gets .f, while B has no entry and goes out bare. The
// blank symbol and the one of type ZZ are left out of every URL. {symbols} joins with commas,
// {symbols+} with plus signs, and {symbol} makes one URL for each security.
TEST(InternetUrls, TheTemplateTakesTheSymbolsEncodedWithTheirSuffixes) {
  InternetSettings v;
  v.suffixes = "S=.us M=.f";
  const QuoteRequest list[] = {req("BRAMGW"), req("PENGRO", "M "), req("A&B X", "B "), req("       "),
                               req("ODD", "ZZ")};
  struct Case {
    const char* tmpl;
    std::vector<std::string> urls;
  } cases[] = {
      {"https://q.example/l/?s={symbols}&e=csv", {"https://q.example/l/?s=BRAMGW.us,PENGRO.f,A%26B%20X&e=csv"}},
      {"http://q.example/?s={symbols+}", {"http://q.example/?s=BRAMGW.us+PENGRO.f+A%26B%20X"}},
      {"http://q.example/quote/{symbol}",
       {"http://q.example/quote/BRAMGW.us", "http://q.example/quote/PENGRO.f", "http://q.example/quote/A%26B%20X"}},
  };
  for (const Case& c : cases) {
    v.url_template = c.tmpl;
    std::string problem;
    std::vector<std::string> got;
    for (const QuoteUrl& u : quote_urls(v, list, &problem)) got.push_back(u.url);
    EXPECT_EQ(got, c.urls) << c.tmpl;
    EXPECT_EQ(problem, "");
  }
  // The star gives type B a suffix too, but still does not bring in type ZZ, so that one is
  // dropped for its type and not for want of a suffix.
  v.suffixes = "*=.us";
  v.url_template = "http://q/{symbols}";
  EXPECT_EQ(quote_urls(v, list, nullptr)[0].url, "http://q/BRAMGW.us,PENGRO.us,A%26B%20X.us");
}

// The refused templates have, in turn, a scheme other than http or https (three), no placeholder,
// both kinds at once, a space, a user name, no scheme, and a symbol in the host or the port. A
// symbol may fill the path or the query but must not choose the server.
TEST(InternetUrls, OnlyAnHttpTemplateWithItsSymbolsIsTaken) {
  for (const char* bad : {"ftp://q.example/{symbols}", "file:///etc/{symbol}", "javascript:{symbols}",
                          "http://q.example/quotes", "http://q/{symbol}/{symbols}", "http://q/ {symbols}",
                          "http://user@q/{symbols}", "q.example/{symbols}", "http://{symbols}.example/q",
                          "https://q.example:{symbol}/"}) {
    InternetSettings v;
    v.url_template = bad;
    std::string problem;
    EXPECT_TRUE(quote_urls(v, std::vector{req("BRAMGW")}, &problem).empty()) << bad;
    EXPECT_NE(problem, "") << bad;
  }
  // The scheme is matched without regard to case.
  EXPECT_EQ(url_template_problem("HTTPS://q.example/{symbols}"), "");
  // A suffix ends up inside the URL, so a slash in it is refused; a word without an equals sign is
  // no suffix entry.
  EXPECT_NE(suffixes_problem("S=.u/s"), "");
  EXPECT_NE(suffixes_problem("nonsense"), "");
  EXPECT_EQ(suffixes_problem("S=.us *=.x"), "");
}

// An empty address is accepted and a bare host and port needs no scheme. Refused are another
// scheme, a user and password, a path and a space.
TEST(InternetUrls, ProxiesAreHostAndPortWithNoPasswordInside) {
  for (const char* good : {"", "proxy:3128", "http://proxy.lan:8080", "socks5h://10.0.0.1:1080", "[::1]:3128"})
    EXPECT_TRUE(is_proxy_address(good)) << good;
  for (const char* bad : {"ftp://proxy:21", "http://u:p@proxy:3128", "proxy:3128/path", "pro xy:1"})
    EXPECT_FALSE(is_proxy_address(bad)) << bad;
}

// Three securities are in the portfolio, and the simulated source has prices for the first two.
// BRAMGW starts at 40.0, so a test can tell a price that was stored (43.125 from the simulated
// source) from one that was left alone.
class InternetQuotes : public PricesTest {
 protected:
  void SetUp() override {
    copy_shipped("SELPRICE.INF");
    portfolio_with({"BRAMGW", "QUILFP", "NOSUCH"});
    set_price("BRAMGW", 40.0);
  }
  // A source on loopback in its own thread, and the settings that ask it.
  std::unique_ptr<sim::SimHttpServer> source(sim::HttpOptions opt = {}) {
    // Port 0 lets the system choose a free port, which is read back for the URL below. The caller
    // owns the server and must hold it for as long as requests are to be answered.
    auto server = std::make_unique<sim::SimHttpServer>("127.0.0.1", 0, std::move(opt));
    EXPECT_TRUE(server->ok()) << server->error();
    server->start();
    InternetSettings& v = s->online.internet;
    v.url_template = "http://127.0.0.1:" + std::to_string(server->port()) + "/q/l/?s={symbols}&e=csv";
    v.suffixes = "*=.us";
    // Short limits keep the failing cases quick; the message about a silent source quotes the 2
    // seconds set here.
    v.connect_timeout_s = 1;
    v.total_timeout_s = 2;
    return server;
  }
  std::vector<QuoteRequest> list() {
    std::vector<QuoteRequest> out;
    for (const char* sym : {"BRAMGW", "QUILFP", "NOSUCH"}) {
      // The result of find_security is used as an index without a check, so the symbols here must
      // be ones that SetUp put in the portfolio.
      const SecurityRecord& sec =
          s->portfolio.master.securities[static_cast<std::size_t>(find_security(*s, pad(sym)))];
      out.push_back(make_quote_request(symbol(sec), type_code(sec), price_record(sec)));
    }
    return out;
  }
  // The file is read anew at each call, so call this after the session whose messages are wanted.
  std::string messages() { return read("DOWNLOAD.MSG"); }
};

TEST_F(InternetQuotes, TheAnswerGoesToPriceCurAndAnUnknownSymbolToTheMessages) {
  const auto server = source();
  // Cleared first, so that the true found at the end comes from the session.
  s->portfolio.pending_update = false;
  // A symbol without a price does not make the session fail: the result is still 0.
  EXPECT_EQ(internet_quote_session(*s, QuoteDestination::price_file, list()), 0);
  EXPECT_EQ(server->targets(), std::vector<std::string>{"/q/l/?s=BRAMGW.us,QUILFP.us,NOSUCH.us&e=csv"});
  // The price record is read by byte offset: the date is at 37 as MM/DD/YY, the close at 45 and
  // the volume at 78.
  const Bytes b = price_of("BRAMGW");
  EXPECT_DOUBLE_EQ(get_f64(b, 45), 43.125);
  EXPECT_DOUBLE_EQ(get_f64(b, 56), 43.5);
  EXPECT_DOUBLE_EQ(get_f64(b, 67), 42.25);
  EXPECT_DOUBLE_EQ(get_f64(b, 78), 201500);
  EXPECT_EQ(get_text(b, 37, 8), "01/05/26");
  EXPECT_DOUBLE_EQ(get_f64(price_of("QUILFP"), 45), 27.875);
  // A missing price leaves the close blank, which is not the same as a stored zero.
  EXPECT_TRUE(field_is_blank(price_of("NOSUCH"), 45, 8));
  EXPECT_NE(messages().find("NOSUCH : no price for it in the quote source's answer (line 4: the date is not"),
            std::string::npos)
      << messages();
  // The row of NOSUCH is reported under its symbol and must not be counted a second time as an
  // unreadable row.
  EXPECT_EQ(messages().find("could not be read"), std::string::npos) << messages();
  EXPECT_TRUE(s->online.news);
  EXPECT_TRUE(s->portfolio.pending_update);
}

// The quote file has records of 260 bytes: a header whose first byte is the number of quotes, then
// one record for each request in the order asked. Three requests therefore give 4 records, and ZZZ
// keeps its place with a blank price.
TEST_F(InternetQuotes, QuickQuotesGoToTheQuoteFileAndLeaveThePricesAlone) {
  const auto server = source();
  const std::vector<QuoteRequest> asked = {req("BRAMGW"), req("ZZZ"), req("PENGRO", "M ")};
  ASSERT_EQ(internet_quote_session(*s, QuoteDestination::quick_quotes, asked), 0);
  const std::string file = read("QUOTE.PRC");
  ASSERT_EQ(file.size(), 4u * 260u);
  EXPECT_EQ(static_cast<unsigned char>(file[0]), 3);
  const Bytes first(file.begin() + 260, file.begin() + 520);
  EXPECT_EQ(get_text(first, 3, 7), "BRAMGW ");
  // 43.125 has an exact binary form, so it survives single precision and can be compared exactly,
  // unlike 14.71 below.
  EXPECT_DOUBLE_EQ(get_f64(first, 45), 43.125);
  EXPECT_TRUE(field_is_blank(Bytes(file.begin() + 520, file.begin() + 780), 45, 8));  // ZZZ: no price
  EXPECT_NEAR(get_f64(Bytes(file.begin() + 780, file.end()), 45), 14.71, 1e-5);  // a quote is single precision
  // The close from SetUp is still there, although the same source quoted 43.125.
  EXPECT_DOUBLE_EQ(get_f64(price_of("BRAMGW"), 45), 40.0);
}

TEST_F(InternetQuotes, OneRequestASecurityWithTheSymbolInThePath) {
  const auto server = source();
  s->online.internet.url_template = "http://127.0.0.1:" + std::to_string(server->port()) + "/quote/{symbol}";
  EXPECT_EQ(internet_quote_session(*s, QuoteDestination::price_file, list()), 0);
  // The placeholder {symbol} costs one request for each of the three securities, where {symbols}
  // needed one in all.
  EXPECT_EQ(server->targets().size(), 3u);
  EXPECT_DOUBLE_EQ(get_f64(price_of("QUILFP"), 45), 27.875);
}

// A transport of the test's own: one answer for every request.
struct FixedAnswer final : HttpTransport {
  // Returned unchanged for each request, whatever its URL; the URLs are kept so that a test can
  // count them.
  HttpResult answer;
  std::vector<std::string> urls;
  // The poll callback is ignored, so Esc cannot be tested with this transport;
  // EscEndsARequestAtOnce uses a silent server.
  HttpResult get(const HttpRequest& rq, const HttpPoll&) override {
    urls.push_back(rq.url);
    return answer;
  }
  static FixedAnswer& attach(System& s, std::string body) {
    auto fixed = std::make_unique<FixedAnswer>();
    // The reference is taken before ownership moves to s.pc.http, and it is good only while the
    // transport stays attached there.
    FixedAnswer& t = *fixed;
    t.answer.outcome = HttpOutcome::answered;
    t.answer.status = 200;
    t.answer.body = std::move(body);
    s.pc.http.attach(std::move(fixed));
    return t;
  }
};

// With {symbol} in the URL the answer can belong to one security only, so the rows are taken for
// the one asked about. The same body answers all three requests, which is why even NOSUCH ends up
// with the date 01/07/26.
TEST_F(InternetQuotes, AnAnswerForOneSecurityNeedsNoSymbolColumn) {
  FixedAnswer& t = FixedAnswer::attach(*s, "Date,Open,High,Low,Close,Volume\n2026-01-07,1,2,0.5,1.5,100\n");
  s->online.internet.url_template = "https://q.example/d/{symbol}.csv";
  EXPECT_EQ(internet_quote_session(*s, QuoteDestination::price_file, list()), 0);
  EXPECT_EQ(t.urls.size(), 3u);
  EXPECT_DOUBLE_EQ(get_f64(price_of("BRAMGW"), 45), 1.5);
  EXPECT_EQ(get_text(price_of("NOSUCH"), 37, 8), "01/07/26");
}

// The result tells two kinds of failure apart: -2 when the source answered with something
// unusable, and -1 when there was no answer, be it silence, a closed port or no source set. In the
// four answer modes BRAMGW must also keep its 40.0.
TEST_F(InternetQuotes, EveryFailureIsAMessageAndLeavesThePricesAlone) {
  struct Case {
    const char* name;
    sim::HttpMode mode;
    int result;
    const char* says;
  } cases[] = {
      {"garbage", sim::HttpMode::garbage, -2, "The quote source's answer is not CSV quotes"},
      {"status", sim::HttpMode::status, -2, "The quote source answered with HTTP status 503"},
      {"empty", sim::HttpMode::empty, -2, "The quote source answered nothing"},
      {"silent", sim::HttpMode::silent, -1, "No answer from the quote source within 2 seconds"},
  };
  for (const Case& c : cases) {
    sim::HttpOptions opt;
    opt.mode = c.mode;
    // Each case has its own server, and source() points the settings at the new port.
    const auto server = source(opt);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(internet_quote_session(*s, QuoteDestination::price_file, list()), c.result) << c.name;
    // The bound lies well above the total time-out of 2 seconds, so it fails a session that waits
    // on without failing a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5)) << c.name;
    EXPECT_NE(messages().find(c.says), std::string::npos) << c.name << ": " << messages();
    EXPECT_DOUBLE_EQ(get_f64(price_of("BRAMGW"), 45), 40.0) << c.name;
  }
  // Nobody listens on the port any more.
  int closed_port = 0;
  {
    // The server goes at the end of this block, while the settings still name its port, so the
    // next session meets a refused connection.
    const auto gone = source();
    closed_port = gone->port();
  }
  EXPECT_EQ(internet_quote_session(*s, QuoteDestination::price_file, list()), -1);
  EXPECT_NE(messages().find("The quote source cannot be reached"), std::string::npos) << messages();
  // No source set at all.
  s->online.internet.url_template.clear();
  EXPECT_EQ(internet_quote_session(*s, QuoteDestination::price_file, list()), -1);
  EXPECT_NE(messages().find("No quote source is set"), std::string::npos) << messages();
  // Shows that the server did have a real port, so that the session above was sent to a closed
  // port and not to port 0.
  EXPECT_NE(closed_port, 0);
}

// A damaged price history stores nothing; the messages say what is damaged.
TEST_F(InternetQuotes, ADamagedHistoryIsSaidInTheMessagesAndStoresNothing) {
  check_at_end = false;  // the header is damaged on purpose
  HistoryEntry e;
  e.rec = new_history_entry();
  set_field_text(e.rec, history_layout::symbol, pad("BRAMGW"));
  set_history_start_date(e.rec, "01/06/25");
  ASSERT_EQ(write_history_header(*s, HistoryHeader{0, 260}), 0);
  ASSERT_EQ(add_history_entry(*s, e), 0);
  // The damage comes last, after the header and the entry have been written and checked, so that
  // it is the one thing wrong with the history.
  put_record("HISTORY.LST", 0, 53, "999", 10);
  const auto server = source();
  internet_quote_session(*s, QuoteDestination::price_file, list());
  EXPECT_NE(messages().find("the price history cannot be read: HISTORY.LST: the number of days kept is damaged"),
            std::string::npos)
      << messages();
  // The source did answer, with 43.125 for this security, so the old 40.0 shows that an unreadable
  // history holds back the current price as well.
  EXPECT_DOUBLE_EQ(get_f64(price_of("BRAMGW"), 45), 40.0);
}

// The answer uses semicolons, decimal commas and dots for thousands, so 42,25 is read as 42.25 and
// 1.300 as 1300. Symbols match in either case. Of the two BRAMGW rows, 41,5 on the 5th loses to
// 42,25 on the 6th.
TEST_F(InternetQuotes, ADamagedRowNamesItsSecurityTheLatestDayWinsAndALaterPriceStays) {
  FixedAnswer& t = FixedAnswer::attach(
      *s,
      "Date;Symbol;Close;Volume\n"         // decimal commas, no Time or High
      "2026-01-05;bramgw;41,5;1.200\n"
      "2026-01-06;BRAMGW;42,25;1.300\n"
      "2026-01-06;quilfp;zwei;10\n"
      "2026-01-06;OTHER;1,00;10\n"
      "junk\n"
      "2026-01-06;NOSUCH;3,00;10\n");  // older than the day price.cur holds
  // The stored price is dated 02/02/26, later than the answer's 01/06/26, so 2.5 must survive the
  // 3,00 offered.
  set_price("NOSUCH", 2.5, -1, -1, "02/02/26");
  s->online.internet.url_template = "https://q.example/{symbols}";
  EXPECT_EQ(internet_quote_session(*s, QuoteDestination::price_file, list()), 0);
  ASSERT_EQ(t.urls.size(), 1u);
  EXPECT_DOUBLE_EQ(get_f64(price_of("BRAMGW"), 45), 42.25);
  EXPECT_DOUBLE_EQ(get_f64(price_of("BRAMGW"), 78), 1300);
  EXPECT_EQ(get_text(price_of("BRAMGW"), 37, 8), "01/06/26");
  // The row has a symbol that was asked for, so its fault is told under that symbol instead of in
  // the count of unreadable rows.
  EXPECT_NE(messages().find("QUILFP : no price for it in the quote source's answer (line 4: the close is not a number)"),
            std::string::npos)
      << messages();
  // The count is 1 for the junk line: the bad close of QUILFP is told separately, and the row of
  // OTHER, which nobody asked for, is not an error.
  EXPECT_NE(messages().find("1 rows of the answer could not be read (line 6: no symbol)"), std::string::npos)
      << messages();
  EXPECT_NE(messages().find("1 securities kept the later price they had"), std::string::npos) << messages();
  EXPECT_DOUBLE_EQ(get_f64(price_of("NOSUCH"), 45), 2.5);
}

TEST_F(InternetQuotes, EscEndsARequestAtOnce) {
  sim::HttpOptions opt;
  opt.mode = sim::HttpMode::silent;
  const auto server = source(opt);
  // With 60 seconds allowed, a silent source cannot end the request within the 2 seconds tested
  // below; only the key can.
  s->online.internet.total_timeout_s = 60;
  // The key is queued before the session starts and is found when the request polls the keyboard.
  front.press(key::esc);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(internet_quote_session(*s, QuoteDestination::price_file, list()), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
  EXPECT_NE(messages().find("The request was stopped with Esc"), std::string::npos) << messages();
}

TEST_F(InternetQuotes, TheSettingsFileKeepsEveryValueAndNoPasswordInTheClear) {
  InternetSettings& v = s->online.internet;
  v.url_template = "https://q.example/l/?s={symbols}";
  v.suffixes = "S=.us";
  v.connect_timeout_s = 7;
  v.total_timeout_s = 45;
  v.proxy = "http://proxy.lan:3128";
  v.proxy_user = "ann";
  v.proxy_password = "hunter2";
  ASSERT_EQ(write_internet_settings(*s), 0);
  // The password is looked for in the raw file; further down it must still come back whole through
  // the reader.
  EXPECT_EQ(read("INTERNET.DAT").find("hunter2"), std::string::npos) << read("INTERNET.DAT");
  // v refers to the live settings, so clearing it makes sure that the values compared below come
  // from the file.
  v = InternetSettings{};
  std::string problem;
  ASSERT_EQ(read_internet_settings(*s, &problem), 0) << problem;
  EXPECT_EQ(v.url_template, "https://q.example/l/?s={symbols}");
  EXPECT_EQ(v.suffixes, "S=.us");
  EXPECT_EQ(v.connect_timeout_s, 7);
  EXPECT_EQ(v.total_timeout_s, 45);
  EXPECT_EQ(v.proxy, "http://proxy.lan:3128");
  EXPECT_EQ(v.proxy_user, "ann");
  EXPECT_EQ(v.proxy_password, "hunter2");
  // Values that cannot be used are read as their defaults, and said.
  write("INTERNET.DAT", "ftp://q/{symbols}\nS=.us\n0\nforty\nhttp://u:p@proxy:1\n\n\n");
  problem.clear();
  // One bad value makes the result -1, yet the reading goes on. The 0 for the connect time-out
  // becomes 10, the word for the total time-out becomes 30, and the template and the proxy with a
  // password inside become empty.
  EXPECT_EQ(read_internet_settings(*s, &problem), -1);
  EXPECT_NE(problem, "");
  EXPECT_EQ(v.url_template, "");
  EXPECT_EQ(v.connect_timeout_s, 10);
  EXPECT_EQ(v.total_timeout_s, 30);
  EXPECT_EQ(v.proxy, "");
}

// The keys are queued first and played when the window opens. F2 on the ftp template brings up a
// message and returns to the field, so a second F2 is needed to save.
TEST_F(InternetQuotes, TheSettingsWindowRefusesABadTemplateAndSavesAsTyped) {
  std::vector<std::string> screens;
  front.type("ftp://q/{symbols}").press(key::f2);  // refused: the box, then the field again
  front.check([&](const VideoMemory& v) { screens.push_back(screen_text(v)); });
  front.press(key::enter);
  // Alt-B empties the field before typing; without it the new template would be mixed with the
  // refused one.
  front.press(key::alt_b).type("https://Q.example/L?s={symbols+}").press(key::tab).type("S=.us");
  // The second field of seconds is passed over with Tab, so the file must show its default of 30
  // after the typed 5.
  front.press(key::tab).press(key::alt_b).type("5").press(key::tab).press(key::tab);
  front.type("proxy.lan:3128").press(key::tab).type("ann").press(key::tab).type("Pw").press(key::f2);
  EXPECT_EQ(edit_internet_settings(*s), key::f2);
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_NE(screens[0].find("The URL template cannot be used: it is not an http:// or https:// address"),
            std::string::npos)
      << screens[0];
  const std::string file = read("INTERNET.DAT");
  // A search backwards from position 0 can match at the start only, so this tests how the file
  // begins. Capitals in the host and the path are kept as typed.
  EXPECT_EQ(file.rfind("https://Q.example/L?s={symbols+}\nS=.us\n5\n30\nproxy.lan:3128\nann\n", 0), 0u) << file;
  // The password is missing from the file's plain text but is held as typed in the settings in
  // memory.
  EXPECT_EQ(file.find("Pw"), std::string::npos) << file;
  EXPECT_EQ(s->online.internet.proxy_password, "Pw");
  EXPECT_TRUE(front.script_done());
}

// The messages come up before the prices because NOSUCH has none, so the first Esc closes the
// messages and the second the price list.
TEST_F(InternetQuotes, TheChoosersFourthChoiceUpdatesThePricesAndShowsThem) {
  const auto server = source();
  std::vector<std::string> screens;
  // Trading date, selection, ON-LINE SERVICE, INTERNET.
  front.press(key::f10).press(key::f10).press(key::enter).press(key::down).press(key::down).press(key::down).press(key::enter);
  // The request polls the keys without letting the clock move: what
  // follows the pause comes once it has ended.
  front.pause_ticks(2);
  front.check([&](const VideoMemory& v) { screens.push_back(screen_text(v)); });
  front.press(key::esc);  // the messages: NOSUCH
  front.check([&](const VideoMemory& v) { screens.push_back(screen_text(v)); });
  front.press(key::esc);
  automatic_price_update(*s, 1);
  // An assertion that ends the test, since the lines below index both screens.
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_NE(screens[0].find("DOWNLOAD NEWS & ERRORS"), std::string::npos) << screens[0];
  EXPECT_NE(screens[1].find("SECURITY NAME"), std::string::npos) << screens[1];
  // The list shows two decimals, so the stored 43.125 appears as 43.13.
  EXPECT_NE(screens[1].find("43.13"), std::string::npos) << screens[1];
  // Every key must have been used: one left over would mean that a window closed early or did not
  // open.
  EXPECT_TRUE(front.script_done());
}

}  // namespace
}  // namespace orx::test
