// Dates: day numbers, weekdays, sort keys and the display orders of the
// 8-character date text "mm/dd/yy".
#include <cstdio>

#include "core/numbers.h"

namespace orx {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One piece of a date text: one or two digits with blanks around them.
std::optional<int> date_piece(std::string_view piece) {
  std::size_t i = 0;
  while (i < piece.size() && piece[i] == ' ') ++i;
  int value = 0;
  int digits = 0;
  while (i < piece.size() && is_digit(piece[i])) {
    value = value * 10 + (piece[i] - '0');
    ++digits;
    ++i;
  }
  while (i < piece.size() && piece[i] == ' ') ++i;
  if (digits < 1 || digits > 2 || i != piece.size()) return std::nullopt;
  return value;
}

}  // namespace

long date_serial(int year, int month, int day) {
  if (year < 0) return 0;
  int century = 19;
  int yy = year;
  int yy_in_sum = year;
  if (year > 100) {
    century = year / 100;
    yy = year % 100;
    yy_in_sum = yy;
  } else if (year < two_digit_year_pivot) {
    // A two-digit year below the pivot is 20yy: the leap test is on 20yy and
    // the day number runs on from 1999, so weekdays and spans stay right.
    century = 20;
    yy_in_sum = year + 100;
  }
  if (century < 10 || century > 99) return 0;
  if (month < 1 || month > 12) return 0;
  int correction = 0;
  if (month <= 2) correction = ((yy == 0 ? century : yy) % 4 == 0) ? 1 : 2;
  int days = 31;
  if (month == 4 || month == 6 || month == 9 || month == 11) days = 30;
  if (month == 2) days = correction == 1 ? 29 : 28;
  if (day < 1 || day > days) return 0;
  return static_cast<long>(yy_in_sum * 365.2501) + static_cast<long>(month * 30.56) + day +
         correction;
}

int day_of_week(int year, int month, int day) {
  const long s = date_serial(year, month, day);
  if (s == 0) return 0;
  return static_cast<int>((s + 2) % 7) + 1;
}

double date_key(std::string_view date_text) {
  auto piece = [&](std::size_t at) {
    return at < date_text.size() ? parse_count(date_text.substr(at), 2) : 0;
  };
  // 00..68 are 2000..2068 and sort after 1999; a year that is not written
  // (blanks, a short text) stays 0 and sorts first.
  int yy = piece(6);
  const std::string_view year_text = date_text.size() > 6 ? date_text.substr(6, 2) : "";
  const bool year_written = year_text.find_first_of("0123456789") != std::string_view::npos;
  if (year_written && yy < two_digit_year_pivot) yy += 100;
  return yy * 100000.0 + piece(0) * 100.0 + piece(3);
}

bool is_blank_date(std::string_view date_text) {
  return date_text.find_first_not_of(' ') == std::string_view::npos;
}

std::optional<DateParts> parse_date_text(std::string_view text, int order) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() > 8) return std::nullopt;
  const std::size_t a = text.find('/');
  if (a == std::string_view::npos) return std::nullopt;
  const std::size_t b = text.find('/', a + 1);
  if (b == std::string_view::npos || text.find('/', b + 1) != std::string_view::npos)
    return std::nullopt;
  const auto p0 = date_piece(text.substr(0, a));
  const auto p1 = date_piece(text.substr(a + 1, b - a - 1));
  const auto p2 = date_piece(text.substr(b + 1));
  if (!p0 || !p1 || !p2) return std::nullopt;
  DateParts d;
  switch (order) {
    case date_order_dmy: d = {*p2, *p1, *p0}; break;
    case date_order_ymd: d = {*p0, *p1, *p2}; break;
    default: d = {*p2, *p0, *p1}; break;
  }
  if (date_serial(d.year, d.month, d.day) == 0) return std::nullopt;
  return d;
}

bool is_valid_date_text(std::string_view text, int order) {
  return parse_date_text(text, order).has_value();
}

std::string date_text(const DateParts& d, int order) {
  int first = d.month, second = d.day, third = d.year;
  if (order == date_order_dmy) {
    first = d.day;
    second = d.month;
  } else if (order == date_order_ymd) {
    first = d.year;
    second = d.month;
    third = d.day;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", (first % 100 + 100) % 100,
                (second % 100 + 100) % 100, (third % 100 + 100) % 100);
  return buf;
}

// Order 1 exchanges the first two and the middle two characters (its own
// inverse); order 2 moves the year to the front.  The slashes stay put.
std::string date_for_display(std::string_view stored, int order) {
  std::string out(stored);
  if (out.size() < 8) return out;
  if (order == date_order_dmy) {
    out[0] = stored[3], out[1] = stored[4], out[3] = stored[0], out[4] = stored[1];
  } else if (order == date_order_ymd) {
    out[0] = stored[6], out[1] = stored[7];
    out[3] = stored[0], out[4] = stored[1];
    out[6] = stored[3], out[7] = stored[4];
  }
  return out;
}

std::string date_from_display(std::string_view shown, int order) {
  std::string out(shown);
  if (out.size() < 8) return out;
  if (order == date_order_dmy) {
    out[0] = shown[3], out[1] = shown[4], out[3] = shown[0], out[4] = shown[1];
  } else if (order == date_order_ymd) {
    out[0] = shown[3], out[1] = shown[4];
    out[3] = shown[6], out[4] = shown[7];
    out[6] = shown[0], out[7] = shown[1];
  }
  return out;
}

std::string today_text(const DosDate& today) {
  return date_text(DateParts{today.year % 100, today.month, today.day});
}

}  // namespace orx
