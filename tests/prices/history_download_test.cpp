// The history downloads: the day lines of the three services, a download
// over each against the simulated service through the built-in modem (the
// range, the kept range and the last dates; an unknown symbol), a break in
// the middle, the market index over Dow Jones, and the screens around it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "online/line_fixture.h"
#include "online/sessions.h"
#include "platform/headless.h"
#include "platform/serial_modem.h"
#include "prices/history.h"
#include "prices/history_download.h"
#include "prices/history_screens.h"
#include "prices/prices_fixture.h"
#include "support/fault_rerun.h"
#include "support/data_dir.h"
#include "tools/simservice/sim_service.h"
#include "ui/keys.h"

namespace orx::test {
namespace {

namespace hl = history_layout;

TEST(HistoryDayLines, EachServicesLayout) {
  struct Case {
    int service;  // 0 Dow Jones (with volume), 3 Dow Jones averages, 1 CompuServe, 2 Warner
    const char* line;
    const char* date;  // nullptr: no day
    float close, high, low, volume;
  };
  const Case cases[] = {
      {0, "01/10/24  43.5      42.25     43.125    201500\r\n", "01/10/24", 43.125f, 43.5f, 42.25f, 201500},
      {3, "01/10/24  5.5       5.188     5.312", "01/10/24", 5.312f, 5.5f, 5.188f, 0},
      {0, "01/10/24  43.5      42.25     43.125", nullptr, 0, 0, 0, 0},      // the volume missing
      {3, "01/10/24  5.5  5.188  5.312  470", nullptr, 0, 0, 0, 0},        // one value too many
      {0, "13/10/24  43.5  42.25  43.125  1", nullptr, 0, 0, 0, 0},        // no date
      {0, "01/10/24  43.5  42.25  0  1", nullptr, 0, 0, 0, 0},             // no close
      {0, "01/10/24  43.5  -1  43  1", nullptr, 0, 0, 0, 0},               // a negative low
      {0, "01/10/24  43.5  4x  43  1", nullptr, 0, 0, 0, 0},
      {0, "DATE      HIGH      LOW       CLOSE     VOL", nullptr, 0, 0, 0, 0},
      {1, "240110 201500 43.5 42.25 43.125", "01/10/24", 43.125f, 43.5f, 42.25f, 201500},
      {1, "891229 10 2 1 1.5", "12/29/89", 1.5f, 2, 1, 10},
      {1, "240230 10 2 1 1.5", nullptr, 0, 0, 0, 0},                      // February 30th
      {1, "AAA,d,240110,240116", nullptr, 0, 0, 0, 0},                    // the request's echo
      {1, "I&Q Issue not found", nullptr, 0, 0, 0, 0},
      {2, "AAA,43.125,43.5,42.25,20150,240110", "01/10/24", 43.125f, 43.5f, 42.25f, 201500},
      {2, "AAA,43.125,43.5,44,20150,240110", nullptr, 0, 0, 0, 0},         // low above the close
      {2, "AAA,NA,NA,NA", nullptr, 0, 0, 0, 0},
      {2, "AAA,43.125,43.5,42.25,20150,24011", nullptr, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::optional<DownloadedDay> d;
    switch (c.service) {
      case 0: d = parse_dow_jones_day(c.line, true); break;
      case 3: d = parse_dow_jones_day(c.line, false); break;
      case 1: d = parse_compuserve_day(c.line); break;
      default: d = parse_warner_day(0, c.line); break;
    }
    ASSERT_EQ(d.has_value(), c.date != nullptr) << c.line;
    if (!d) continue;
    EXPECT_EQ(d->date, c.date) << c.line;
    EXPECT_FLOAT_EQ(d->values.close, c.close) << c.line;
    EXPECT_FLOAT_EQ(d->values.high, c.high) << c.line;
    EXPECT_FLOAT_EQ(d->values.low, c.low) << c.line;
    EXPECT_FLOAT_EQ(d->values.volume, c.volume) << c.line;
  }
  // A fund's Warner line: the last price and the date alone.
  const std::optional<DownloadedDay> fund = parse_warner_day(11, "PENGRO,14.71,240110");
  ASSERT_TRUE(fund);
  EXPECT_FLOAT_EQ(fund->values.close, 14.71f);
  EXPECT_FLOAT_EQ(fund->values.volume, 0);

  EXPECT_EQ(history_date_number("01/10/24"), 240110);
  EXPECT_EQ(history_date_number("12/29/89"), 891229);
  EXPECT_EQ(history_date_number("  /  /  "), 0);
  EXPECT_EQ(history_date_of_number("000103").value_or("-"), "01/03/00");
  EXPECT_FALSE(history_date_of_number("2401101"));
}

// The simulated service's days: the demo data set's history source as it
// stands, a damaged line named, and the days made from a quote.
TEST(SimHistory, FromTheDemoHistoryOrMadeFromTheQuotes) {
  std::vector<sim::SimDay> days;
  std::string why;
  ASSERT_TRUE(sim::read_history_file((shipped_data_dir().parent_path() / "demo" / "history.txt").string(),
                                     days, &why))
      << why;
  ASSERT_EQ(days.size(), 1040u);
  EXPECT_EQ(days[0].symbol, "BRAMGW");
  EXPECT_EQ(days[0].date, "03/20/89");
  EXPECT_DOUBLE_EQ(days[0].close, 36.5);
  EXPECT_DOUBLE_EQ(days[0].volume, 198720);
  const std::vector<sim::SimDay> bram = sim::sim_history({}, days, "BRAMGW", "900319");
  ASSERT_EQ(bram.size(), 260u);
  EXPECT_EQ(bram.back().date, "03/16/90");

  DataDir tmp(false);
  std::ofstream(tmp.file("bad.txt")) << "# a comment\nAAA | 01/10/24 | 1 | 2 | 0.5 | 10\nAAA | 01/11/24 | 1 | 2 | 0.5\n";
  EXPECT_FALSE(sim::read_history_file(tmp.file("bad.txt"), days, &why));
  EXPECT_NE(why.find("line 3"), std::string::npos) << why;

  // Made from the quote: 300 weekdays up to the latest, the same each time.
  const std::vector<sim::SimQuote> quotes = sim::demo_quotes();
  const std::vector<sim::SimDay> made = sim::sim_history(quotes, {}, "COPFEN", "900319");
  ASSERT_EQ(made.size(), 300u);
  EXPECT_EQ(made.back().date, "03/19/90");
  for (const sim::SimDay& d : made) {
    ASSERT_TRUE(history_slot(d.date, d.date, 260)) << d.date << " is no weekday";
    ASSERT_TRUE(d.low <= d.close && d.close <= d.high) << d.date;
  }
  EXPECT_DOUBLE_EQ(made.back().close, 8.625);
  EXPECT_DOUBLE_EQ(made.back().volume, 35200);
  EXPECT_EQ(sim::sim_history(quotes, {}, "COPFEN", "900319").front().close, made.front().close);
  EXPECT_TRUE(sim::sim_history(quotes, {}, "NOSUCH", "900319").empty());
}

// The simulated service's history: AAA and BBB every business day from
// 01/02/24 to 02/16/24 (35 days: two Dow Jones pages), the close of a day
// its day of the month plus 10 (plus 20 for BBB); IDX the same without
// volume.  "xom" is tracked but unknown to the service.
std::vector<sim::SimDay> service_history() {
  std::vector<sim::SimDay> out;
  for (const char* sym : {"AAA", "BBB", "IDX"}) {
    const float extra = std::string(sym) == "BBB" ? 20.0f : 10.0f;
    for (int month = 1; month <= 2; ++month)
      for (int day = 1; day <= 31; ++day) {
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/24", month, day);
        if (!is_valid_date_text(date) || day_of_week(24, month, day) > 5) continue;
        if (month == 1 && day == 1) continue;
        if (month == 2 && day > 16) continue;
        const double close = day + extra;
        out.push_back({sym, date, close, close + 0.5, close - 0.5,
                       std::string(sym) == "IDX" ? 0.0 : 1000.0 * day});
      }
  }
  return out;
}

class HistoryDownload : public PricesTest {
 protected:
  void SetUp() override {
    portfolio_with({"AAA", "BBB", "xom"});
    make_security("IDX", "OI", "MARKET INDEX");
    ASSERT_EQ(write_history_header(*s, HistoryHeader{0, 260}), 0);
    configure_services(*s);
  }
  // Every service dials a number the built-in modem puts through to the
  // simulated service: Dow Jones and Warner over packet network A,
  // CompuServe over its own network.
  static void configure_services(System& sys) {
    const char* numbers[] = {"A", "OWN", "A"};
    const int networks[] = {0, 2, 0};
    for (int i = 0; i < service_count; ++i) {
      ServiceSettings& v = sys.online.services[static_cast<std::size_t>(i)];
      v[ServiceSettings::heading] = service_names[i];
      v[ServiceSettings::user_id] = "70000,100";
      v[ServiceSettings::password] = "SECRET";
      v[ServiceSettings::phone_number] = numbers[i];
      v[ServiceSettings::dial_method] = "0";
      v[ServiceSettings::network] = std::to_string(networks[i]);
      v[ServiceSettings::port] = "0";
      v[ServiceSettings::speed] = "2";
    }
  }
  void modem_to_sim(sim::Options opt) { modem_to_sim(*s, std::move(opt)); }
  void modem_to_sim(System& sys, sim::Options opt) {
    opt.history = service_history();
    opt.date = "240216";
    sys.pc.serial.attach(0, std::make_unique<HayesModem>(
                               clock, [this, opt](const std::string& number, std::string&) -> std::unique_ptr<FarEnd> {
                                 auto service = std::make_shared<sim::SimService>(
                                     number == "OWN" ? sim::Network::own : sim::Network::packet_a, opt);
                                 calls.push_back(service);
                                 return std::make_unique<SharedFar>(service);
                               }));
  }
  HistoryEntry track(const std::string& sym, const std::string& type, const std::string& start) {
    HistoryEntry e;
    e.rec = new_history_entry();
    set_field_text(e.rec, hl::symbol, sym);
    set_field_text(e.rec, hl::type, type);
    set_field_text(e.rec, hl::name, sym + " INC");
    set_history_start_date(e.rec, start);
    EXPECT_EQ(add_history_entry(*s, e), 0) << sym;
    return e;
  }
  std::vector<HistoryEntry> all() { return *read_history_entries(*s, *read_history_header(*s)); }
  // The stored days of an entry as "mm/dd/yy close" lines.
  std::string days_of(const HistoryEntry& e) {
    std::string out;
    for (int i = 0; i < e.days; ++i) {
      HistoryDay d;
      if (read_day(*s, e, i, d) != 1) continue;
      char text[64];
      std::snprintf(text, sizeof text, "%s %g %g %g %g\n", history_slot_date(history_start_date(e.rec), i).c_str(),
                    d.close, d.high, d.low, d.volume);
      out += text;
    }
    return out;
  }
  std::string messages() {
    std::ifstream in(path("DOWNLOAD.MSG"));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::vector<std::shared_ptr<sim::SimService>> calls;  // the calls the modem put through
};

// 01/10 to 01/16 for AAA from 01/08 (01/09 before the range), BBB from
// 01/11 (01/10 before its start date), xom unknown.
TEST_F(HistoryDownload, EachServiceStoresTheDaysOfTheRange) {
  struct Case { int service; const char* sent; const char* unknown; };
  const Case cases[] = {
      {0, "AAA P2", "xom    : might not be recognized on this database"},
      {1, "AAA,d,240110,240116", "xom    : I&Q Issue not found"},
      {2, "240110,240116,d", "xom    : might not be recognized on this database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(service_names[c.service]);
    ASSERT_EQ(write_history_header(*s, HistoryHeader{0, 260}), 0);
    track("AAA", "S ", "01/08/24");
    track("BBB", "S ", "01/11/24");
    track("xom", "S ", "01/08/24");
    std::vector<HistoryEntry> list = all();
    calls.clear();
    modem_to_sim({});
    const DownloadResult r = history_download_session(*s, c.service, list, "01/10/24", "01/16/24");
    EXPECT_EQ(r.session, 0);
    EXPECT_EQ(r.days_stored, 9);
    const std::vector<HistoryEntry> now = all();
    EXPECT_EQ(days_of(now[0]),
              "01/10/24 20 20.5 19.5 10000\n01/11/24 21 21.5 20.5 11000\n01/12/24 22 22.5 21.5 12000\n"
              "01/15/24 25 25.5 24.5 15000\n01/16/24 26 26.5 25.5 16000\n");
    EXPECT_EQ(days_of(now[1]),
              "01/11/24 31 31.5 30.5 11000\n01/12/24 32 32.5 31.5 12000\n01/15/24 35 35.5 34.5 15000\n"
              "01/16/24 36 36.5 35.5 16000\n");
    EXPECT_EQ(history_last_date(now[0].rec), "01/16/24");
    EXPECT_EQ(history_last_date(now[1].rec), "01/16/24");
    EXPECT_EQ(history_last_date(now[2].rec), "        ");
    EXPECT_EQ(history_last_date(list[0].rec), "01/16/24") << "the list follows the file";
    EXPECT_TRUE(s->online.news);
    EXPECT_EQ(messages(), std::string(c.unknown) + "\n");
    ASSERT_FALSE(calls.empty());
    const std::vector<std::string>& sent = calls.back()->lines();
    EXPECT_NE(std::find(sent.begin(), sent.end(), c.sent), sent.end());
    // The next round starts from a fresh history.
    std::remove(path("HISTORY.LST").c_str());
    std::remove(path("HISTORY.PRC").c_str());
  }
}

// The line drops after some days: what came before it is stored, the
// entries from the one interrupted are listed as not processed.
TEST_F(HistoryDownload, ABreakInTheMiddleKeepsTheDaysBeforeIt) {
  struct Case { int service; int days_sent; const char* stored; const char* last; };
  const Case cases[] = {
      // Dow Jones: page 1 (02/16 back to 01/22), then 01/19 .. 01/15 of page 2.
      {0, 25, "01/15/24 25 25.5 24.5 15000\n01/16/24 26 26.5 25.5 16000\n", "01/16/24"},
      // CompuServe and Warner: oldest first.
      {1, 2, "01/10/24 20 20.5 19.5 10000\n01/11/24 21 21.5 20.5 11000\n", "01/11/24"},
      {2, 2, "01/10/24 20 20.5 19.5 10000\n01/11/24 21 21.5 20.5 11000\n", "01/11/24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(service_names[c.service]);
    ASSERT_EQ(write_history_header(*s, HistoryHeader{0, 260}), 0);
    track("AAA", "S ", "01/08/24");
    track("BBB", "S ", "01/08/24");
    std::vector<HistoryEntry> list = all();
    sim::Options opt;
    opt.break_after_days = c.days_sent;
    modem_to_sim(opt);
    const DownloadResult r = history_download_session(*s, c.service, list, "01/10/24", "01/16/24");
    EXPECT_EQ(r.session, -2);
    EXPECT_EQ(r.days_stored, 2);
    const std::vector<HistoryEntry> now = all();
    EXPECT_EQ(days_of(now[0]), c.stored);
    EXPECT_EQ(history_last_date(now[0].rec), c.last);
    EXPECT_EQ(days_of(now[1]), "");
    EXPECT_EQ(messages(),
              "The line dropped (NO CARRIER)\n"
              "Communication problems - download aborted\n"
              "The following symbols were not processed:\nAAA    \nBBB    \n");
    std::remove(path("HISTORY.LST").c_str());
    std::remove(path("HISTORY.PRC").c_str());
  }
}

// The market index goes through "//DJA" (no volume); a stock after it
// switches back to "//HQ".  The days of the range before an entry's start
// date are not stored.
TEST_F(HistoryDownload, DowJonesAsksForTheAveragesAndStoresNothingBeforeTheStart) {
  track("IDX", "OI", "01/08/24");
  track("AAA", "S ", "01/08/24");
  std::vector<HistoryEntry> list = all();
  sim::Options opt;
  opt.format_answers = 1;  // the first "//DJA" refused: asked again
  modem_to_sim(opt);
  const DownloadResult r = history_download_session(*s, 0, list, "01/02/24", "02/16/24");
  EXPECT_EQ(r.session, 0);
  const std::vector<HistoryEntry> now = all();
  // IDX: 01/08 .. 02/16 is 30 business days from its start; no volume.
  EXPECT_EQ(history_last_date(now[0].rec), "02/16/24");
  HistoryDay d;
  ASSERT_EQ(read_day(*s, now[0], 0, d), 1);
  EXPECT_FLOAT_EQ(d.close, 18);
  EXPECT_FLOAT_EQ(d.volume, 0);
  EXPECT_EQ(r.days_stored, 60);
  const std::vector<std::string>& sent = calls.back()->lines();
  const auto at = [&](const std::string& line) {
    return std::find(sent.begin(), sent.end(), line) - sent.begin();
  };
  EXPECT_LT(at("//DJA"), at("IDX P1"));
  EXPECT_LT(at("IDX P2"), at("//HQ"));
  EXPECT_LT(at("//HQ"), at("AAA P1"));
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "//DJA"), 2);
  EXPECT_EQ(at("AAA P3"), static_cast<long>(sent.size())) << "two pages reach back to 01/02";
  EXPECT_EQ(messages(), "");
  EXPECT_FALSE(s->online.news);
}

// On the screens: the trading date, the range, the chooser, Dow Jones;
// the messages after it (xom unknown), then back with the days stored.
// A session that did not complete offers the chooser again.
TEST_F(HistoryDownload, TheModemUpdateShowsTheMessagesAfterTheDownload) {
  track("AAA", "S ", "01/08/24");
  track("xom", "S ", "01/08/24");
  std::vector<HistoryEntry> list = history_list(*s, all(), 0);
  ASSERT_EQ(list.size(), 2u);
  modem_to_sim({});
  std::vector<std::string> shots;
  const auto shot = [&] { front.check([&](const VideoMemory& v) { shots.push_back(screen_text(v)); }); };
  // The trading date 01/10/24; the range to 01/16/24; ON-LINE SERVICE, DOW JONES.
  front.press(key::f10).press(key::tab).type("01/16/24").press(key::f10);
  front.press(key::enter).press(key::enter);
  front.pause_ticks(20000);  // keys typed during the session would end its waits
  shot();
  front.press(key::esc);
  EXPECT_EQ(automatic_history_update(*s, list), 0);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shots[0].find("DOWNLOAD NEWS & ERRORS"), std::string::npos) << shots[0];
  EXPECT_NE(shots[0].find("xom    : might not be recognized"), std::string::npos) << shots[0];
  EXPECT_EQ(history_last_date(all()[0].rec), "01/16/24");
  EXPECT_TRUE(front.script_done());

  // The line drops after the first page and two days of the second
  // (01/19, 01/18): the messages, the chooser again, Esc.
  shots.clear();
  list = history_list(*s, all(), 0);
  sim::Options broken;
  broken.break_after_days = 22;
  modem_to_sim(broken);
  front.press(key::f10).press(key::tab).type("01/18/24").press(key::f10);
  front.press(key::enter).press(key::enter);
  front.pause_ticks(20000);
  shot();
  front.press(key::esc);
  shot();
  front.press(key::esc);
  EXPECT_EQ(automatic_history_update(*s, list), 0) << "days were stored";
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NE(shots[0].find("Communication problems - download aborted"), std::string::npos) << shots[0];
  EXPECT_NE(shots[1].find("MODEM CONFIGURATION"), std::string::npos) << shots[1];
  EXPECT_EQ(history_last_date(all()[0].rec), "01/18/24");
  EXPECT_TRUE(front.script_done());
}

}  // namespace
}  // namespace orx::test

namespace orx::test {
namespace {

// A disk fault at any step of storing the days: each day is stored whole
// with the last date that goes with it, or not at all, and the session
// goes on to its end.
TEST_F(HistoryDownload, AFaultWhileStoringLosesNoMoreThanTheDayItHit) {
  track("AAA", "S ", "01/08/24");
  const std::vector<HistoryEntry> entries = all();
  auto download = [&](System& sys) {
    sys.files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
    configure_services(sys);
    modem_to_sim(sys, {});
    std::vector<HistoryEntry> list = entries;
    const DownloadResult r = history_download_session(sys, 1, list, "01/10/24", "01/16/24");
    EXPECT_EQ(r.session, 0);
    return r.days_stored == 5;
  };
  FaultPlan plan;
  plan.name_contains = "HISTORY";
  const int fired = for_each_fault(*this, plan, download, [&](bool ok) {
    const std::vector<HistoryEntry> now = all();
    int days = 0;
    for (const HistoryEntry& e : now) {
      std::string latest = "        ";
      for (int i = 0; i < 10; ++i) {
        HistoryDay d;
        if (read_day(*s, e, i, d) != 1) continue;
        ++days;
        latest = history_slot_date(history_start_date(e.rec), i);
        const float day_of_month = static_cast<float>(std::atoi(latest.substr(3, 2).c_str()));
        EXPECT_FLOAT_EQ(d.close, day_of_month + (history_symbol(e.rec) == "BBB    " ? 20 : 10)) << latest;
      }
      // The last date never runs ahead of the days stored.
      EXPECT_LE(date_key(history_last_date(e.rec)), date_key(latest)) << history_symbol(e.rec);
    }
    EXPECT_EQ(days == 5, ok);
    EXPECT_GE(days, 4) << "a fault costs the day it hit at most";
  });
  EXPECT_GT(fired, 10) << fired;
}

}  // namespace
}  // namespace orx::test
