// Numbers: the text form of a value (decimals, overflow stars, fractions in
// 64ths), the value of a typed text, and the display and input conversion
// of record fields by format code.
#include "core/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>

namespace orx {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string stars(int width) { return std::string(static_cast<std::size_t>(width), '*'); }

// Text that already fills or exceeds the width comes back uncut, so callers that must keep to the
// width test the length themselves.
std::string right_align(const std::string& text, int width) {
  const auto w = static_cast<std::size_t>(width);
  if (text.size() >= w) return text;
  return std::string(w - text.size(), ' ') + text;
}

// |value| rounded half away from zero to `decimals` places, as digits with
// the decimal point, no sign ("1.01").  The value's 15 significant digits
// are rounded, not its binary expansion, so 1.005 gives 1.01 as typed.
std::string fixed_magnitude(double magnitude, int decimals) {
  std::string digits;  // round(magnitude * 10^decimals), in decimal
  if (magnitude != 0) {
    // d.ddddddddddddddde+XX, as printf's %.14e writes it.
    char buf[64];
    // Fourteen places after the point make 15 significant digits: 1.005 is written as
    // 1.00500000000000e+00. The terminator set next is needed because atoi reads the exponent up
    // to it.
    const auto written =
        std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
    *written.ptr = '\0';
    std::string_view mantissa_text(buf, static_cast<std::size_t>(written.ptr - buf));
    const std::size_t e = mantissa_text.find('e');
    char mantissa_digits[32];
    std::size_t n = 0;
    for (std::size_t i = 0; i < e && n < sizeof mantissa_digits; ++i)
      if (is_digit(buf[i])) mantissa_digits[n++] = buf[i];
    const std::string_view mantissa(mantissa_digits, n);
    const int exponent = std::atoi(buf + e + 1);
    // For 1.005 at 2 decimals the exponent is 0 and keep is 3: the digits kept are "100", the next
    // one is 5, and rounding up gives "101", which the end of the function splits into "1" and
    // "01".
    const long keep = static_cast<long>(exponent) + 1 + decimals;  // digits at or above 10^-decimals
    if (keep <= 0) {
      // With keep 0 the first significant digit stands just below the last shown place and alone
      // decides: 0.007 at 2 decimals becomes "1", shown as 0.01. With keep below 0 the value is
      // under a tenth of that place and gives 0.
      digits = (keep == 0 && mantissa[0] >= '5') ? "1" : "0";
    } else {
      const auto k = static_cast<std::size_t>(keep);
      digits.assign(mantissa.substr(0, std::min(k, mantissa.size())));
      if (k > mantissa.size()) digits.append(k - mantissa.size(), '0');
      if (k < mantissa.size() && mantissa[k] >= '5') {
        // The carry turns trailing nines into zeros and raises the digit before them. When all the
        // kept digits were nines, a new 1 goes in front: 9.996 at 2 decimals goes from "999" to
        // "1000", shown as 10.00.
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0)
          digits.insert(digits.begin(), '1');
        else
          ++digits[i - 1];
      }
    }
  }
  const auto d = static_cast<std::size_t>(decimals);
  // Guarantees a digit before the point: "1" at 2 decimals becomes "001" and ends as 0.01. A
  // magnitude of 0 arrives with no digits at all and is built from this padding alone.
  if (digits.size() < d + 1) digits.insert(0, d + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - d);
  const std::size_t nz = whole.find_first_not_of('0');
  whole = nz == std::string::npos ? "0" : whole.substr(nz);
  return decimals > 0 ? whole + "." + digits.substr(digits.size() - d) : whole;
}

// The decimal number at pos ("-12.5", ".5", "3"); 0 when there is none.
// pos ends past what was read.
double leading_number(std::string_view t, std::size_t& pos) {
  std::string num;
  // A plus sign is skipped but not copied, because from_chars accepts only a minus.
  if (pos < t.size() && (t[pos] == '-' || t[pos] == '+')) {
    if (t[pos] == '-') num += '-';
    ++pos;
  }
  bool any_digit = false;
  while (pos < t.size() && is_digit(t[pos])) num += t[pos++], any_digit = true;
  if (pos < t.size() && t[pos] == '.') {
    num += t[pos++];
    while (pos < t.size() && is_digit(t[pos])) num += t[pos++], any_digit = true;
  }
  // A lone sign or point counts as no number, although pos has by then moved past it.
  if (!any_digit) return 0;
  double value = 0;
  const auto r = std::from_chars(num.data(), num.data() + num.size(), value);
  return r.ec == std::errc() ? value : 0;
}

void skip_blanks(std::string_view t, std::size_t& pos) {
  while (pos < t.size() && t[pos] == ' ') ++pos;
}

// A zero or broken multiplier would turn every shown value into 0 and every
// stored one into an infinity: it counts as 1.
double display_multiplier(const NumberSettings& s) {
  const double m = s.value_multiplier;
  return (m == 0 || !std::isfinite(m)) ? 1.0 : m;
}

// Inserts "," before each group of three digits from the right, at most
// two; the text is kept without them when they do not fit in width.
std::string with_thousands(const std::string& shown, int width) {
  const std::size_t start = shown.find_first_not_of(' ');
  // The asterisks of a value that did not fit pass through without separators.
  if (start == std::string::npos || shown[start] == '*') return shown;
  std::string t = shown.substr(start);
  const std::size_t first_digit = (t[0] == '-') ? 1 : 0;
  // Counts each character after the sign as a digit, so shown must have no decimal point.
  // "1234567" gets (7 - 1) / 3 = 2 separators, first "1234,567", then "1,234,567".
  const std::size_t ndigits = t.size() - first_digit;
  const std::size_t separators = std::min<std::size_t>(2, ndigits > 0 ? (ndigits - 1) / 3 : 0);
  for (std::size_t i = 1; i <= separators; ++i) t.insert(t.size() - 4 * i + 1, 1, ',');
  if (t.size() > static_cast<std::size_t>(width)) return shown;
  return right_align(t, width);
}

// 10^n; the powers a double holds exactly come from a table.
double power_of_ten(int n) {
  static constexpr double exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // n is negative when format_number is asked for at least as many decimals as the width; pow then
  // gives a limit below 1.
  if (n >= 0 && n < static_cast<int>(std::size(exact))) return exact[n];
  return std::pow(10.0, n);
}

// Picks the codes stored as 8-byte doubles. Codes 8 and 12 hold numbers too, but stored_width
// gives them their own sizes.
bool is_number_code(int code) {
  switch (code) {
    case 2: case 4: case 5: case 6: case 7: case 10: case 11: return true;
    default: return false;
  }
}

}  // namespace

std::string format_number(const NumberSettings& s, double value, int decimals, int width) {
  if (width <= 0) return {};
  // Stands before the test for -1, so a fraction setting also turns into whole numbers in a
  // rounded report.
  if (s.report_rounding && s.report_open) decimals = 0;
  if (!std::isfinite(value)) return stars(width);
  if (decimals == -1) return format_fraction(value, width);
  if (decimals < 0) decimals = 0;
  // Width 8 with 2 decimals gives a limit of 100000, as 99999.99 fills the 8 characters. The
  // negative limit is a tenth of that because the sign takes a column.
  const double limit = power_of_ten(width - decimals - 1);
  if (value >= limit || value <= -limit / 10) return stars(width);
  if (value >= -0.00001 && value <= 0.00001) value = 0;
  std::string text = fixed_magnitude(std::fabs(value), decimals);
  // The sign is added only when a nonzero digit is left after rounding: -0.004 at 2 decimals is
  // shown as "0.00".
  if (value < 0 && text.find_first_not_of("0.") != std::string::npos) text.insert(0, 1, '-');
  // Rounding can add a digit after the limit test: 99999.996 passes it at width 8 and 2 decimals,
  // but becomes "100000.00", 9 characters.
  if (text.size() > static_cast<std::size_t>(width)) return stars(width);
  return right_align(text, width);
}

std::string format_fraction(double value, int width) {
  if (width <= 0) return {};
  if (!std::isfinite(value)) return stars(width);
  const double magnitude = std::fabs(value);
  double whole = std::floor(magnitude);
  // Takes the nearest 64th, which the halving loop below reduces while n is even: 12.375 gives
  // 24/64, then 12/32, 6/16 and 3/8.
  double n = std::floor((magnitude - whole) * 64 + 0.5);
  double d = 64;
  if (n >= 64) {  // 63.5/64 and above is the next whole number
    whole += 1;
    n = 0;
  }
  while (n >= 1 && d > 1 && std::fmod(n, 2) == 0) n /= 2, d /= 2;
  // The largest finite double has 309 digits before the point, so the whole number and its
  // fraction fit.
  char buf[400];
  if (n < 1)
    std::snprintf(buf, sizeof buf, "%.0f", whole);
  else if (whole < 1)
    std::snprintf(buf, sizeof buf, "%.0f/%.0f", n, d);
  else
    std::snprintf(buf, sizeof buf, "%.0f %.0f/%.0f", whole, n, d);
  std::string text = buf;
  // A negative value that rounds to nothing, such as -0.001, is shown as "0" without a sign.
  if (value < 0 && (whole >= 1 || n >= 1)) text.insert(0, 1, '-');
  if (text.size() > static_cast<std::size_t>(width)) return stars(width);
  return right_align(text, width);
}

double parse_number(std::string_view text, int length) {
  if (length <= 0) return 0;
  std::string_view t = text.substr(0, std::min(text.size(), static_cast<std::size_t>(length)));
  std::size_t pos = 0;
  skip_blanks(t, pos);
  // Leading blanks must go before the search for a blank below, which would otherwise take one of
  // them for the gap between whole number and fraction.
  t.remove_prefix(pos);
  pos = 0;
  const std::size_t slash = t.find('/');
  if (slash == std::string_view::npos) return leading_number(t, pos);
  const std::size_t blank = t.find(' ');
  if (blank == std::string_view::npos || blank > slash) {  // n/d
    const double n = leading_number(t, pos);
    std::size_t after = slash + 1;
    const double d = leading_number(t, after);
    return d == 0 ? 0 : n / d;
  }
  const double w = leading_number(t, pos);  // w n/d
  std::size_t at = blank;
  skip_blanks(t, at);
  const double n = leading_number(t, at);
  std::size_t after = slash + 1;
  const double d = leading_number(t, after);
  if (d == 0) return w;
  // signbit also sees the minus of a negative zero, so "-0 1/2" gives -0.5, where a test for w < 0
  // would give 0.5.
  return std::signbit(w) ? w - n / d : w + n / d;
}

int parse_count(std::string_view text, int n) {
  if (n <= 0) return 0;
  const std::string_view t = text.substr(0, std::min(text.size(), static_cast<std::size_t>(n)));
  std::string packed;
  // Blanks are dropped after the cut to n characters, so they still use up part of n.
  for (char c : t)
    if (c != ' ') packed += c;
  std::size_t i = 0;
  bool negative = false;
  if (i < packed.size() && (packed[i] == '-' || packed[i] == '+')) negative = packed[i++] == '-';
  // Capping at each digit keeps value from overflowing however many digits follow; the result
  // stays at the largest int, or at its negative.
  long long value = 0;
  for (; i < packed.size() && is_digit(packed[i]); ++i)
    value = std::min<long long>(value * 10 + (packed[i] - '0'), std::numeric_limits<int>::max());
  return static_cast<int>(negative ? -value : value);
}

int stored_width(int format_code, int length) {
  switch (format_code) {
    case 0: return std::max(length, 0);
    case 1: return 8;
    case 8: return 2;
    case 12: return 4;
    default: return is_number_code(format_code) ? 8 : 0;
  }
}

int display_width(int format_code, int length) {
  if (length <= 0) return 0;
  return format_code == 8 ? 4 : length;
}

std::string format_field(const NumberSettings& s, ByteView record, std::size_t offset, int length,
                         int format_code) {
  const int width = display_width(format_code, length);
  const std::string blank(static_cast<std::size_t>(width), ' ');
  const auto stored = static_cast<std::size_t>(stored_width(format_code, length));
  if (width == 0 || stored == 0) return blank;
  // The offset is tested first so that the unsigned subtraction cannot wrap; adding offset and
  // stored instead could overflow.
  if (offset > record.size() || stored > record.size() - offset) return blank;
  // Must come before the switch, which would read the blanks' bytes as a number.
  if (field_is_blank(record, offset, stored)) return blank;
  const double m = display_multiplier(s);
  switch (format_code) {
    case 0: return get_text(record, offset, stored);
    case 1: {
      std::string d = date_for_display(get_text(record, offset, 8), s.date_order);
      d.resize(static_cast<std::size_t>(width), ' ');
      return d;
    }
    case 2: return format_number(s, get_f64(record, offset), 0, width);
    case 4: return format_number(s, get_f64(record, offset) * m, 2, width);
    case 5: return format_number(s, get_f64(record, offset), s.quantity_decimals, width);
    // price_decimals may be -1, which makes format_number show the price as a fraction.
    case 6: return format_number(s, get_f64(record, offset) * m, s.price_decimals, width);
    case 7: return format_number(s, get_f64(record, offset) * m, 2, width);
    case 8: return format_number(s, get_i16(record, offset), 0, width);
    case 10: return with_thousands(format_number(s, get_f64(record, offset) * m, 0, width), width);
    case 11: return format_number(s, get_f64(record, offset) * m, 4, width);
    case 12: return format_number(s, get_f32(record, offset), 2, width);
    default: return blank;
  }
}

std::optional<double> field_value(const NumberSettings& s, ByteView record, std::size_t offset,
                                  int length, int format_code) {
  const auto stored = static_cast<std::size_t>(stored_width(format_code, length));
  if (stored == 0 || offset > record.size() || stored > record.size() - offset) return std::nullopt;
  if (field_is_blank(record, offset, stored)) return std::nullopt;
  const double m = display_multiplier(s);
  // The multiplier must go to the same codes as in format_field, or a total would not match the
  // column above it.
  switch (format_code) {
    case 2:
    case 5: return get_f64(record, offset);
    case 4:
    case 6:
    case 7:
    case 10:
    case 11: return get_f64(record, offset) * m;
    case 8: return get_i16(record, offset);
    case 12: return get_f32(record, offset);
    default: return std::nullopt;
  }
}

int store_field(const NumberSettings& s, ByteSpan record, std::size_t offset, int length,
                int format_code, std::string_view text) {
  if (format_code < 0 || format_code > 12 || length < 0) return -1;
  // These codes succeed before the bounds test, so they return 0 even for an offset outside the
  // record.
  if (format_code == 3 || format_code == 8 || format_code == 9) return 0;
  const auto stored = static_cast<std::size_t>(stored_width(format_code, length));
  if (offset > record.size() || stored > record.size() - offset) return -1;
  // An empty text counts as blank too and clears the field.
  if (text.find_first_not_of(' ') == std::string_view::npos) {
    std::memset(record.data() + offset, ' ', stored);
    return 0;
  }
  const double m = display_multiplier(s);
  // The cap keeps the conversion from size_t to int within range.
  const int text_length = static_cast<int>(std::min<std::size_t>(text.size(), 1u << 20));
  switch (format_code) {
    case 0: put_text(record, offset, stored, text); return 0;
    case 1: {
      // The text is read in the display order but stored by date_text in its default order,
      // mm/dd/yy. Nothing is written until the date has proved valid.
      const auto d = parse_date_text(text, s.date_order);
      if (!d) return -1;
      put_text(record, offset, 8, date_text(*d));
      return 0;
    }
    case 2:
    case 5: put_f64(record, offset, parse_number(text, text_length)); return 0;
    case 4:
    case 6:
    case 7:
    // Undoes the multiplication of format_field: with a multiplier of 100, a typed 250 is stored
    // as 2.5 and shown as 250 again.
    case 11: put_f64(record, offset, parse_number(text, text_length) / m); return 0;
    case 10: {
      // leading_number stops at a comma, so "1,234" would be read as 1 if the commas stayed.
      std::string plain;
      for (char c : text)
        if (c != ',') plain += c;
      put_f64(record, offset, parse_number(plain, static_cast<int>(plain.size())) / m);
      return 0;
    }
    case 12: {
      const double v = parse_number(text, text_length);
      // Tested before the cast, because converting a double beyond the float range is undefined.
      if (std::fabs(v) > std::numeric_limits<float>::max()) return -1;
      put_f32(record, offset, static_cast<float>(v));
      return 0;
    }
    default: return -1;
  }
}

int copy_fields(ByteSpan destination, ByteView source, std::span<const FieldCopy> map) {
  // All entries are checked before the first copy, so a bad one late in the map leaves the
  // destination untouched.
  for (const FieldCopy& f : map)
    if (std::size_t{f.destination} + f.length > destination.size() ||
        std::size_t{f.source} + f.length > source.size())
      return -1;
  // memmove allows an entry to overlap itself. Entries run in map order, so within one shared
  // buffer a later entry reads what an earlier one wrote.
  for (const FieldCopy& f : map)
    std::memmove(destination.data() + f.destination, source.data() + f.source, f.length);
  return 0;
}

}  // namespace orx
