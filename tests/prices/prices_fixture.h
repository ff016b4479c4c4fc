// The price screens on a fresh System: the master-record fixture, with
// today's date and the trading dates set, and helpers for price records.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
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

  // One key on a list of symbols (F4 goes on to find "C07"), and the
  // symbols it leaves on the page's first row and under the cursor.
  struct ListStep {
    KeyCode k;
    const char* top;
    const char* lit;
  };
  // Scripts the steps over a page of 10 rows from screen row first_row,
  // the symbols at column col; also checks what `more` checks of each.
  void script_list_steps(std::span<const ListStep> steps, int first_row, int col,
                         std::function<void(const VideoMemory&, const ListStep&)> more = {}) {
    for (const ListStep& st : steps) {
      front.press(st.k);
      if (st.k == key::f4) front.type("C07").press(key::f10);
      front.check([st, first_row, col, more](const VideoMemory& v) {
        std::string lit = "?";
        for (int r = first_row; r < first_row + 10; ++r)
          if (row_attrs(v, r, col, 1) == "4F") lit = row_bytes(v, r, col, 3);
        EXPECT_EQ(std::to_string(st.k) + " " + row_bytes(v, first_row, col, 3) + " " + lit,
                  std::to_string(st.k) + " " + st.top + " " + st.lit)
            << screen_text(v);
        if (more) more(v, st);
      });
    }
  }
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
