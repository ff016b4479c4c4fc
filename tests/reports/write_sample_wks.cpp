// Writes a worksheet through the report writer's cells over a template:
// write_sample_wks TEMPLATE OUTPUT.  Row 0: a label, a negative number and
// a date; row 1: 0.5, 2 and 4; row 2: a date of 2026.  The worksheet
// journey opens it in a real spreadsheet.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "reports/worksheet_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_sample_wks TEMPLATE OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string tmpl((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  orx::WorksheetWriter w;
  if (!w.start(tmpl)) {
    std::fprintf(stderr, "write_sample_wks: %s is not a worksheet template\n", argv[1]);
    return 1;
  }
  w.write(orx::label_cell(0, w.row, "ABC", 7));
  w.write(orx::number_cell(1, w.row, -1234.5));
  w.write(*orx::date_cell(2, w.row, "01/31/88"));
  w.next_row();
  w.write(orx::number_cell(0, w.row, 0.5));
  w.write(orx::number_cell(1, w.row, 2));
  w.write(orx::number_cell(2, w.row, 4));
  w.next_row();
  w.write(orx::label_cell(0, w.row, "N/A", 5));
  w.write(*orx::date_cell(1, w.row, "03/01/26"));
  std::ofstream out(argv[2], std::ios::binary);
  out << w.finish();
  return out ? 0 : 1;
}
