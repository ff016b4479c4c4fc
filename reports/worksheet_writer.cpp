// Worksheet cells and the template around them.
#include "reports/worksheet_writer.h"

#include <cstring>

#include "core/numbers.h"

namespace orx {

namespace {

constexpr std::uint8_t label_format = 0xF5;
constexpr std::uint8_t number_format = 0xFF;
constexpr std::uint8_t date_format = 0xF2;
constexpr char label_prefix = 0x1B;
// Three constants of 3 bytes each, the function byte and the end byte: 3 * 3 + 2 = 11.
constexpr int date_formula_bytes = 11;

// Low byte first. Bits above 16 are dropped without notice, so 65536 is written as 0.
void put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put_double(std::string& out, double v) {
  unsigned char b[8];
  std::memcpy(b, &v, 8);  // IEEE little-endian on every host we build for
  out.append(reinterpret_cast<const char*>(b), 8);
}
// Writes nine bytes, but the record length counts from the format byte on: a caller's length
// includes five of them (format, column, row) besides its own content.
std::string head(std::uint16_t opcode, std::size_t length, std::uint8_t format, int column,
                 int row) {
  std::string out;
  put16(out, opcode);
  put16(out, static_cast<unsigned>(length));
  out += static_cast<char>(format);
  put16(out, static_cast<unsigned>(column));
  put16(out, static_cast<unsigned>(row));
  return out;
}

// Days from 03/01/0000 of a proleptic Gregorian date.
long days_from_civil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // March 1 gives day 0 and January 1 gives (153 * 10 + 2) / 5 = 306.
  const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

}  // namespace

int full_year(int two_digit_year) {
  return two_digit_year < two_digit_year_pivot ? 2000 + two_digit_year : 1900 + two_digit_year;
}

long spreadsheet_serial(int year, int month, int day) {
  // 01/01/1900 is 2 days after the base and becomes 1; 02/28/1900 goes from 60 to 59; 03/01/1900
  // stays 61. Serial 60 is left to the day that did not exist.
  const long serial = days_from_civil(year, month, day) - days_from_civil(1899, 12, 30);
  // The spreadsheet counts a 29th of February 1900, so its dates before
  // March 1900 are one lower.
  return serial <= 60 ? serial - 1 : serial;
}

std::string label_cell(int column, int row, std::string_view text, int width) {
  const std::size_t w = width < 0 ? 0 : static_cast<std::size_t>(width);
  // The 7 is format, column and row (5), the prefix and the closing zero. The text must fill
  // exactly w bytes, or the next record would be read from the wrong place.
  std::string out = head(worksheet_opcode::label_cell, w + 7, label_format, column, row);
  out += label_prefix;
  std::string t(text.substr(0, std::min(w, text.size())));
  t.resize(w, ' ');
  out += t;
  out += '\0';
  return out;
}

std::string number_cell(int column, int row, double value) {
  std::string out = head(worksheet_opcode::number_cell, 13, number_format, column, row);
  put_double(out, value);
  return out;
}

std::optional<std::string> date_cell(int column, int row, std::string_view date_text) {
  const auto d = parse_date_text(date_text.substr(0, std::min<std::size_t>(8, date_text.size())));
  if (!d) return std::nullopt;
  const int year = full_year(d->year);
  // 26 = 5 for format, column and row, 8 for the cached value, 2 for the formula length and 11 for
  // the formula.
  std::string out = head(worksheet_opcode::formula_cell, 26, date_format, column, row);
  put_double(out, static_cast<double>(spreadsheet_serial(year, d->month, d->day)));
  put16(out, date_formula_bytes);
  for (int v : {year - 1900, d->month, d->day}) {
    out += static_cast<char>(worksheet_opcode::integer_constant);
    put16(out, static_cast<unsigned>(v));
  }
  out += static_cast<char>(worksheet_opcode::date_function);
  out += static_cast<char>(worksheet_opcode::formula_end);
  return out;
}

// Steps from header to header by the stored lengths. Empty input, a record running past the end
// and bytes after the end-of-file record all give false.
bool well_formed_worksheet(std::string_view bytes) {
  std::size_t at = 0;
  while (at + 4 <= bytes.size()) {
    const unsigned op = static_cast<unsigned char>(bytes[at]) |
                        static_cast<unsigned char>(bytes[at + 1]) << 8;
    const unsigned len = static_cast<unsigned char>(bytes[at + 2]) |
                         static_cast<unsigned char>(bytes[at + 3]) << 8;
    at += 4 + len;
    if (at > bytes.size()) return false;
    if (op == worksheet_opcode::end_of_file) return at == bytes.size();
  }
  return false;
}

bool WorksheetWriter::start(std::string_view template_bytes) {
  if (template_bytes.size() != worksheet_template_bytes || !well_formed_worksheet(template_bytes))
    return false;
  image.assign(template_bytes.substr(0, worksheet_leading_bytes));
  closing.assign(template_bytes.substr(worksheet_leading_bytes));
  row = 0;
  // The check of the whole does not tell where records begin, so the tail must also parse alone
  // from byte 1524.
  return well_formed_worksheet(closing);
}

}  // namespace orx
