// Dates and numbers (stub bodies while the module is written).
#include "core/numbers.h"

namespace orx {

long date_serial(int, int, int) { return 0; }
int day_of_week(int, int, int) { return 0; }
double date_key(std::string_view) { return 0; }
std::optional<DateParts> parse_date_text(std::string_view, int) { return std::nullopt; }
bool is_valid_date_text(std::string_view, int) { return false; }
std::string date_text(const DateParts&, int) { return "  /  /  "; }
std::string date_for_display(std::string_view stored, int) { return std::string(stored); }
std::string date_from_display(std::string_view shown, int) { return std::string(shown); }
std::string today_text(const DosDate&) { return "01/01/80"; }
std::string format_number(const NumberSettings&, double, int, int width) {
  return std::string(width > 0 ? static_cast<std::size_t>(width) : 0, ' ');
}
std::string format_fraction(double, int width) {
  return std::string(width > 0 ? static_cast<std::size_t>(width) : 0, ' ');
}
double parse_number(std::string_view, int) { return 0; }
int parse_count(std::string_view, int) { return 0; }
int stored_width(int, int length) { return length; }
std::string format_field(const NumberSettings&, ByteView, std::size_t, int length, int) {
  return std::string(length > 0 ? static_cast<std::size_t>(length) : 0, ' ');
}
int store_field(const NumberSettings&, ByteSpan, std::size_t, int, int, std::string_view) { return -1; }
int copy_fields(ByteSpan, ByteView, std::span<const FieldCopy>) { return -1; }

}  // namespace orx
