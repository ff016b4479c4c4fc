// The price screens on a fresh System: the master-record fixture, with
// today's date and the trading dates set, and helpers for price records.
#pragma once

#include <filesystem>
#include <string>

#include "core/numbers.h"
#include "core/record.h"
#include "core/text.h"
#include "portfolio/screens_fixture.h"
#include "prices/alerts.h"
#include "prices/current_prices.h"

namespace orx::test {

class PricesTest : public ScreensTest {
 protected:
  explicit PricesTest(const std::string& capacities = "3\n30\n100\n100\n3\n")
      : ScreensTest(capacities) {
    s->app.today = "01/10/24";  // a Wednesday
    set_trading_dates(*s);
  }
  // The price record of the security with the values given (NaN: blank).
  void set_price(const std::string& sym, double last, double high = -1, double low = -1,
                 const std::string& date = "01/09/24") {
    const SecurityRecord& sec =
        s->portfolio.master.securities[static_cast<std::size_t>(find_security(*s, pad(sym)))];
    Bytes rec = *price_of_security(*s, sec);
    put_text(rec, price_layout::date.offset, 8, date);
    put_f64(rec, price_layout::last.offset, last);
    if (high >= 0) put_f64(rec, price_layout::second.offset, high);
    if (low >= 0) put_f64(rec, price_layout::third.offset, low);
    ASSERT_EQ(write_price(*s, price_record(sec), rec, 89), 0);
  }
  Bytes price_of(const std::string& sym) {
    const SecurityRecord& sec =
        s->portfolio.master.securities[static_cast<std::size_t>(find_security(*s, pad(sym)))];
    return *price_of_security(*s, sec);
  }
  static std::string pad(std::string_view sym) { return padded(sym, 7); }
};

#ifdef ORX_DEMO_DIR
// The same on a copy of the demo data set the build made (ORX_DEMO_DIR).
class DemoSetTest : public PricesTest {
 protected:
  DemoSetTest() : PricesTest("10\n100\n500\n500\n10\n") {}
  void SetUp() override {
    for (const auto& e : std::filesystem::directory_iterator(ORX_DEMO_DIR))
      std::filesystem::copy_file(e.path(), path(e.path().filename().string()),
                                 std::filesystem::copy_options::overwrite_existing);
    restart();
  }
};
#endif

}  // namespace orx::test
