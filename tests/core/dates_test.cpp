/*
 * Checks the two-digit-year date functions: day serials and weekdays, sortable keys, and the three
 * display orders. Expected values come from fixed tables and, for a whole century, from the
 * std::chrono calendar walked day by day. The tests share no state and need no order. The text
 * tests go both ways, parsing what is typed and writing dates back, with month first as the stored
 * form and the order number choosing what is shown.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/numbers.h"

namespace orx {
namespace {

TEST(DateSerial, CasesAndInvalidDates) {
  struct Case {
    int year, month, day;
    long serial;
  };
  const Case cases[] = {
      {86, 2, 29, 0},       // 1986 is not a leap year
      {84, 2, 29, 30772},   // trunc(84 * 365.2501) + trunc(2 * 30.56) + 29 + 1
      {86, 12, 31, 31808},  // 31411 + 366 + 31
      {87, 1, 1, 31809},    // the next day: 31776 + 30 + 1 + 2
      {2000, 1, 1, 32},     // century 20 makes 2000 a leap year, only yy = 0 is summed
      {2000, 2, 29, 91},
      {1900, 1, 1, 33},     // 1900 is not a leap year
      {1900, 2, 29, 0},
      {0, 2, 29, 36616},    // year 00 is 2000: 36525 + 61 + 29 + 1
      {99, 12, 31, 36556},  // 36159 + 366 + 31, the day before 01/01/00 (36557)
      {26, 12, 23, 46410},  // 2026 counts as 126: 46021 + 366 + 23
      {1986, 2, 29, 0},
      {87, 0, 1, 0},
      {87, 13, 1, 0},
      {87, 4, 31, 0},
      {87, 1, 0, 0},
      {87, 1, 32, 0},
      {999, 1, 1, 0},       // century 9
      {10000, 1, 1, 0},     // century 100
      {-5, 1, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(date_serial(c.year, c.month, c.day), c.serial) << c.year << "/" << c.month << "/" << c.day;
}

// Every day of the two-digit years (1969..2068) is one more than the day
// before, and its weekday (1 Monday .. 7 Sunday) is the calendar's.
TEST(DateSerial, ConsecutiveDaysAndWeekdaysOfTheCentury) {
  using namespace std::chrono;
  // Zero doubles as "no day before yet", which works because date_serial gives 0 just for invalid
  // dates.
  long previous = 0;
  // The range is exactly one hundred years, so each two-digit year comes up once: 69..99 first,
  // then 00..68 across the century change.
  for (sys_days d = sys_days{1969y / January / 1}; d <= sys_days{2068y / December / 31}; d += days{1}) {
    const year_month_day ymd{d};
    const int y = static_cast<int>(ymd.year()) % 100;
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int dd = static_cast<int>(static_cast<unsigned>(ymd.day()));
    const long s = date_serial(y, m, dd);
    if (previous != 0) {
      ASSERT_EQ(s, previous + 1) << y << "/" << m << "/" << dd;
    }
    // iso_encoding counts Sunday as 7, the numbering expected from day_of_week; c_encoding would
    // give 0 for Sunday and clash with the invalid result.
    ASSERT_EQ(day_of_week(y, m, dd), static_cast<int>(weekday{d}.iso_encoding()))
        << y << "/" << m << "/" << dd;
    previous = s;
  }
  // An invalid date gives 0, outside the weekday range 1..7.
  EXPECT_EQ(day_of_week(86, 2, 29), 0);
}

TEST(DateKey, OrdersDatesAndCountsBadPiecesAsZero) {
  // The key is year, then month, then day in decimal places: 8600000 + 1200 + 31 = 8601231, so
  // comparing numbers compares dates.
  EXPECT_EQ(date_key("12/31/86"), 86 * 100000.0 + 12 * 100 + 31);
  EXPECT_GT(date_key("12/31/86"), date_key("01/01/86"));
  EXPECT_GT(date_key("01/01/87"), date_key("12/31/86"));
  EXPECT_GT(date_key("02/01/86"), date_key("01/31/86"));
  EXPECT_EQ(date_key("  /  /  "), 0);
  EXPECT_EQ(date_key("xx/05/87"), 87 * 100000.0 + 5);
  EXPECT_EQ(date_key("12/3"), 1203);  // short text: the missing year counts 0
  EXPECT_GT(date_key("01/01/00"), date_key("12/31/99"));  // 2000 after 1999
  EXPECT_GT(date_key("12/23/26"), date_key("06/15/87"));
  // With 68 read as 2068 its key may reach at most 16801231, still under 6900101 + 10000000 =
  // 16900101, so the century runs from 69 to 68.
  EXPECT_LT(date_key("12/31/68"), date_key("01/01/69") + 100 * 100000.0);
  EXPECT_EQ(date_key("01/01/69"), 69 * 100000.0 + 101);
}

TEST(DateText, ParsesEachDisplayOrder) {
  struct Case {
    const char* text;
    int order;
    bool valid;
    DateParts parts;
  };
  const Case cases[] = {
      {"12/31/86", 0, true, {86, 12, 31}},
      {" 3/ 5/87", 0, true, {87, 3, 5}},
      {"3/5/87", 0, true, {87, 3, 5}},
      {"31/12/86", 1, true, {86, 12, 31}},
      {"86/12/31", 2, true, {86, 12, 31}},
      {"02/29/84", 0, true, {84, 2, 29}},
      {"02/29/86", 0, false, {}},
      {"31/12/86", 0, false, {}},  // month 31
      {"12/31/86", 1, false, {}},
      {"13/01/86", 0, false, {}},
      {"ab/01/86", 0, false, {}},
      {"1 2/01/86", 0, false, {}},
      {"01/01/1986", 0, false, {}},
      {"01/01", 0, false, {}},
      {"01/01/86/", 0, false, {}},
      {"  /  /  ", 0, false, {}},
      {"", 0, false, {}},
  };
  for (const Case& c : cases) {
    // The order is taken from the argument and not guessed from the digits: 31/12/86 parses with
    // order 1 but fails with order 0.
    const auto d = parse_date_text(c.text, c.order);
    ASSERT_EQ(d.has_value(), c.valid) << '"' << c.text << "\" order " << c.order;
    EXPECT_EQ(is_valid_date_text(c.text, c.order), c.valid);
    if (!d) continue;
    EXPECT_EQ(d->year, c.parts.year);
    EXPECT_EQ(d->month, c.parts.month);
    EXPECT_EQ(d->day, c.parts.day);
  }
  EXPECT_EQ(date_text({87, 3, 5}), "03/05/87");
  EXPECT_EQ(date_text({87, 3, 5}, 1), "05/03/87");
  EXPECT_EQ(date_text({87, 3, 5}, 2), "87/03/05");
}

TEST(DateText, DisplayOrdersGoThereAndBack) {
  const char* shown[] = {"12/31/86", "31/12/86", "86/12/31"};
  for (int order = 0; order < 3; ++order) {
    // date_for_display starts from the month-first text and date_from_display must return to it.
    // An all-blank date passes through unchanged instead of failing.
    EXPECT_EQ(date_for_display("12/31/86", order), shown[order]);
    EXPECT_EQ(date_from_display(shown[order], order), "12/31/86");
    EXPECT_EQ(date_for_display("        ", order), "        ");
  }
  EXPECT_EQ(date_for_display("12/31/86XY", 2), "86/12/31XY");  // beyond 8 kept
  EXPECT_EQ(date_for_display("12/3", 1), "12/3");               // too short to move
}

TEST(DateText, TodayKeepsTwoYearDigits) {
  EXPECT_EQ(today_text(DosDate{1987, 6, 15, 1}), "06/15/87");
  EXPECT_EQ(today_text(DosDate{2000, 1, 1, 6}), "01/01/00");
  EXPECT_EQ(today_text(DosDate{2024, 11, 5, 2}), "11/05/24");
}

}  // namespace
}  // namespace orx
