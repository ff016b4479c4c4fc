// The charts' side of the price history and the series files.
#include "charts/chart_sources.h"

#include <string>

#include "core/numbers.h"

namespace orx {

int find_chart_history(System& s, std::string_view symbol, HistoryEntry& out,
                       std::string& damage) {
  const HistoryHeaderRead header = read_history_header(s);
  if (!header) {
    damage = header.damage;
    return -1;
  }
  if (header->count <= 0) return 0;
  const std::optional<std::vector<HistoryEntry>> all = read_history_entries(s, *header);
  if (!all) return -1;
  // A longer symbol is cut to 7 characters and a shorter one padded: "ABC" is compared with four
  // blanks after it.
  std::string key(symbol.substr(0, 7));
  key.resize(7, ' ');
  for (const HistoryEntry& e : *all) {
    // Deleted entries are passed over, so one standing earlier in the list does not hide a live
    // entry of the same symbol.
    if (is_deleted_history_entry(e.rec) || history_symbol(e.rec) != key) continue;
    out = e;
    return 1;
  }
  return 0;
}

HistoryDay series_row_values(std::string_view row) {
  auto at = [row](std::size_t off) -> float {
    // A row too short for the whole field gives 0; the last field ends at 41 + 11 = 52.
    if (row.size() < off + 11) return 0;
    return static_cast<float>(parse_number(row.substr(off, 11), 11));
  };
  HistoryDay d;
  d.high = at(8);
  d.low = at(19);
  d.close = at(30);
  d.volume = at(41);
  return d;
}

}  // namespace orx
