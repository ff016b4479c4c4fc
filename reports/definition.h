// A composed report: its title lines, header lines and column table, the
// field catalogues columns are taken from, and report definition files.
//
// Field catalogue (transact.hed, symbol.hed): line 0 the number of
// entries, then one entry per line:
//   0-18 name in the catalogue list   19-37 caption of header line 1
//   38-56 caption of header line 2    57-60 column width (decimal)
//   61-  field reference (reports/field_reference.h)
//
// Definition file, text lines in this order: the 5 title lines, the 3
// header lines, the column count, per column its reference, start and
// width, the four option file names ('6' to '9'), the 50 option values.
// Numbers are written with no decimals right-justified in 10 characters
// and read back ignoring blanks.  A definition is checked whole before
// any of it is taken: columns inside the layout and apart, references
// sound (check_reference).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "system/system.h"
#include "reports/state.h"

namespace orx {

inline constexpr int caption_chars = 19;

struct CatalogueEntry {
  std::string name;      // 19 characters
  std::string caption1;  // 19
  std::string caption2;  // 19
  int width = 0;
  std::string reference;
  bool blank() const { return name.find_first_not_of(' ') == std::string::npos; }
};

struct CatalogueParse {
  std::vector<CatalogueEntry> entries;
  std::string problem;  // "" when read
};

CatalogueParse parse_catalogue(std::span<const std::string> lines);

// Blank titles and headers, no column.
void clear_layout(ReportsState& r);
void update_market_value_flag(ReportsState& r);

enum class ColumnResult { added, overlaps, too_far };

// Adds the entry's column at layout position p: refused when p + width
// reaches 250 or [p, p + width) meets a column.  Captions are cut to 19.
ColumnResult add_column(ReportsState& r, const CatalogueEntry& e, int p);
// Deletes the column that starts exactly at p; false when none does.
bool delete_column_at(ReportsState& r, int p);
// Header editing: a blank inserted at x (not strictly inside a column)
// moves the columns from x one right; a character removed at x (outside
// every column) moves the columns after x one left.  False when refused.
bool insert_layout_blank(ReportsState& r, int x);
bool delete_layout_position(ReportsState& r, int x);

// The end of the last column (start + width) in the table, 0 when none.
int last_column_end(const ReportsState& r);

// The lines of a definition file, and back.  parse_definition leaves the
// state alone unless the whole file is sound, and then says nothing.
std::vector<std::string> format_definition(const ReportsState& r);
std::string parse_definition(ReportsState& r, std::span<const std::string> lines);

// The files themselves, in the report directory.  0 or -1.  A definition
// that cannot be read gives -1 after the disk dialog, with `refused` empty;
// a damaged one is refused, the layout left as it was, with `refused`
// saying what is wrong.  (load_definition in
// reports/report_writer.h shows the refusal.)
[[nodiscard]] int save_definition(System& s, std::string_view name);
[[nodiscard]] int read_definition(System& s, std::string_view name, std::string& refused);


}  // namespace orx
