// Security screening: the securities whose current price data and
// fundamental data lie in the ranges the user typed, as the hot list
// SCREEN.HOT and the security screening report.
//
// Fourteen criteria, each a value of the price record (rows 1-7) or of
// the fundamental record (rows 8-14), a 4-byte float when its input is 7
// characters wide or less, else a double.  A row has a GREATER THAN and a
// LESS THAN bound; either may be left empty.  Both bounds are inclusive.
// A value that is blank or "N.A." has no value and fails every test.
//
// SCREEN.HOT (portfolio directory) is a hot list: 7-byte records, record
// 0 the count (i16) and blanks, records 1..n the symbols.  SCREENIN.FRM
// (report directory) holds the field references of the report columns:
// line 1 the symbol, lines 2-15 the fourteen criteria.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/system.h"
#include "ui/keys.h"

namespace orx {

inline constexpr int criterion_count = 14;
inline constexpr int first_fundamental_criterion = 8;  // rows 8-14

struct Criterion {
  const char* caption_1;  // the report's two header lines
  const char* caption_2;
  int input_width = 0;
  bool fundamental = false;  // else the price record
  int offset = 0;
  int input_column = 0;  // of the GREATER THAN input; LESS THAN 16 to the right
};

// Row r (1..14).
const Criterion& criterion(int r);

// The bounds typed, by row (index 0 is row 1); empty: not filled.
struct ScreeningCriteria {
  std::array<std::optional<double>, criterion_count> greater{};
  std::array<std::optional<double>, criterion_count> less{};
  bool match_all = false;  // "all": every row must pass; "any": one row
  bool filled(int row) const {
    return greater[static_cast<std::size_t>(row - 1)] || less[static_cast<std::size_t>(row - 1)];
  }
};

// What a run found.
struct ScreeningResult {
  std::vector<std::string> symbols;  // 7 characters each, in list order
  bool complete = true;              // false: a price record could not be read
};

// The value a criterion reads from its record (price or fundamental);
// nothing when it is blank, "N.A." or outside the record.
std::optional<double> criterion_value(ByteView record, const Criterion& c);

// Whether one security passes: price its price record, fundamental its
// fundamental record (nothing when it has none).
bool security_passes(const ScreeningCriteria& k, ByteView price,
                     const std::optional<Bytes>& fundamental);

// Scans the security list in order.  `progress` (may be empty) gets the
// number of the security being read and the count selected so far.
ScreeningResult run_screening(System& s, const ScreeningCriteria& k,
                              const std::function<void(int number, int selected)>& progress = {});

// Writes SCREEN.HOT (count record, then the symbols) in one write unit.
// 0 or -1.
int write_screen_hot(System& s, const std::vector<std::string>& symbols);

// The column of the report for each filled criterion row: position and
// width (the symbol first at 0, width 7; the next at 9, then previous
// position + width + 2).
struct ScreeningColumn {
  int row = 0;  // 0 the symbol, else the criterion row
  int position = 0;
  int width = 0;
};
std::vector<ScreeningColumn> screening_columns(const ScreeningCriteria& k);

// The 15 field references of SCREENIN.FRM (the symbol's first); nothing
// when the file is missing or short.
std::optional<std::vector<std::string>> read_screening_references(System& s);

// The screening report after a run that selected securities (SCREEN.HOT
// written and loaded as the hot list): the columns of the filled rows
// with the references of SCREENIN.FRM, the option list RPT.INF, then the
// security report of the securities the hot list includes.  0 (also when
// the option list was left), or -1 when SCREENIN.FRM is missing or short.
int screening_report(System& s, const ScreeningCriteria& k);

// The criteria entry and the run (help topic 39).  Returns Esc, or the
// quick-view key that ended it when it was not opened from the menu.
KeyCode screening_screen(System& s, int from_menu);

}  // namespace orx
