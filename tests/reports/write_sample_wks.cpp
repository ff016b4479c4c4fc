// Writes a worksheet through the report writer's cells over a template:
// write_sample_wks TEMPLATE OUTPUT [ORDER].  Row 0: a label, a negative
// number and a date; row 1: 0.5, 2 and 4; row 2: a date of 2026.  The
// dates are a date column's cells as shown in the date display order
// ORDER (0 mm/dd/yy, the default; 1 dd/mm/yy; 2 yy/mm/dd).  The worksheet
// journey opens it in a real spreadsheet.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/numbers.h"
#include "reports/report_output.h"
#include "reports/worksheet_writer.h"

namespace {

// A date column's cell, from the stored date shown in the display order.
std::string date_column_cell(int column, int row, const char* stored, int order) {
  return orx::worksheet_cell("(!::*:200:25:8:1)", column, row, orx::date_for_display(stored, order),
                             8, 0, order);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: write_sample_wks TEMPLATE OUTPUT [ORDER]\n");
    return 2;
  }
  const int order = argc == 4 ? std::atoi(argv[3]) : orx::date_order_mdy;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string tmpl((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  orx::WorksheetWriter w;
  if (!w.start(tmpl)) {
    std::fprintf(stderr, "write_sample_wks: %s is not a worksheet template\n", argv[1]);
    return 1;
  }
  w.write(orx::label_cell(0, w.row, "ABC", 7));
  w.write(orx::number_cell(1, w.row, -1234.5));
  w.write(date_column_cell(2, w.row, "01/31/88", order));
  w.next_row();
  w.write(orx::number_cell(0, w.row, 0.5));
  w.write(orx::number_cell(1, w.row, 2));
  w.write(orx::number_cell(2, w.row, 4));
  w.next_row();
  w.write(orx::label_cell(0, w.row, "N/A", 5));
  w.write(date_column_cell(1, w.row, "03/01/26", order));
  std::ofstream out(argv[2], std::ios::binary);
  out << w.finish();
  return out ? 0 : 1;
}
