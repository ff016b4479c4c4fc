// Worksheet images built from their records, for the reader's tests:
//
//   std::string wks = SheetBytes().range(2).label(0, 0, "01/31/88").number(1, 0, 4.5).end().str();
//
// Each call appends one record (opcode, content length, content) in the
// layout the reader reads; raw() appends any bytes, for damaged files.
#pragma once

#include <cstdint>
#include <string>

#include "core/record.h"

namespace orx::test {

class SheetBytes {
 public:
  SheetBytes& record(int opcode, const std::string& content) {
    return u16(opcode).u16(static_cast<int>(content.size())).raw(content);
  }
  // The active range: last column 8, last row as given.
  SheetBytes& range(int last_row) { return record(6, w16(0) + w16(0) + w16(8) + w16(last_row)); }
  SheetBytes& label(int column, int row, const std::string& text) {
    return record(15, std::string(1, '\xF5') + w16(column) + w16(row) + "'" + text +
                          std::string(1, '\0'));
  }
  SheetBytes& number(int column, int row, double value) {
    return record(14, std::string(1, '\xFF') + w16(column) + w16(row) + w64(value));
  }
  SheetBytes& integer(int column, int row, int value) {
    return record(13, std::string(1, '\xFF') + w16(column) + w16(row) + w16(value));
  }
  // A date cell: the date function of year, month and day, its cached value.
  SheetBytes& date(int column, int row, int year, int month, int day, double cached = 0) {
    const std::string formula = std::string(1, '\x05') + w16(year) + '\x05' + w16(month) +
                                '\x05' + w16(day) + '\x36' + '\x03';
    return record(16, std::string(1, '\xF2') + w16(column) + w16(row) + w64(cached) +
                          w16(static_cast<int>(formula.size())) + formula);
  }
  SheetBytes& end() { return record(1, ""); }
  SheetBytes& raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
  }
  SheetBytes& u16(int v) { return raw(w16(v)); }
  const std::string& str() const { return bytes_; }
  Bytes image() const { return Bytes(bytes_.begin(), bytes_.end()); }

  static std::string w16(int v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  }
  static std::string w64(double v) {
    Bytes b(8);
    put_f64(b, 0, v);
    return std::string(b.begin(), b.end());
  }

 private:
  std::string bytes_;
};

}  // namespace orx::test
