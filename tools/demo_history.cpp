// The demo's price history (see demo_history.h).
#include "tools/demo_history.h"

#include <cstdlib>

#include "core/numbers.h"
#include "portfolio/master_files.h"
#include "prices/history.h"

namespace orx::demo {

namespace {

// strtof reports through end how far it read, so a tail such as the x in 12x fails the test. Empty
// text has to be refused first: its end already points at the terminator, and it would pass as 0.
bool parse_value(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return end && *end == '\0';
}

}  // namespace

int add_price_history(System& s, const std::vector<SourceRecord>& lines, std::string& error) {
  if (lines.empty()) return 0;
  if (write_history_header(s, HistoryHeader{0, history_layout::min_days}) < 0) {
    error = "HISTORY.LST cannot be written";
    return -1;
  }
  std::vector<HistoryEntry> entries;
  for (const SourceRecord& r : lines) {
    std::string sym = r.field(0);
    if (sym.size() > 7) {
      error = located(r, "symbol longer than 7");
      return -1;
    }
    // Padded to 7 because find_security and the comparison with history_symbol below both work on
    // the fixed-width form: AB becomes AB and five blanks.
    sym.resize(7, ' ');
    const std::string date = r.field(1);
    if (!is_valid_date_text(date)) {
      error = located(r, "not a date");
      return -1;
    }
    HistoryEntry* e = nullptr;
    // The lookup runs afresh for each line because push_back can move the entries and leave an
    // older pointer dangling. e is therefore good only until the next addition.
    for (HistoryEntry& known : entries)
      if (history_symbol(known.rec) == sym) e = &known;
    if (!e) {
      const int i = find_security(s, sym);
      if (i < 0) {
        error = located(r, "no such security in securities.txt");
        return -1;
      }
      const SecurityRecord& sec = s.portfolio.master.securities[static_cast<std::size_t>(i)];
      HistoryEntry added;
      added.rec = new_history_entry();
      set_field_text(added.rec, history_layout::symbol, symbol(sec));
      set_field_text(added.rec, history_layout::type, type_code(sec));
      set_field_text(added.rec, history_layout::name, name(sec));
      set_history_start_date(added.rec, date);
      if (add_history_entry(s, added) < 0) {
        error = located(r, "HISTORY.LST cannot be written");
        return -1;
      }
      entries.push_back(added);
      e = &entries.back();
    }
    HistoryDay day;
    if (!parse_value(r.field(2), day.close) || !parse_value(r.field(3), day.high) ||
        !parse_value(r.field(4), day.low) || !parse_value(r.field(5), day.volume)) {
      error = located(r, "close, high, low and volume must be numbers");
      return -1;
    }
    // The slot is worked out against the start date taken from the symbol's first line, so that
    // line decides which dates the later ones may have.
    const std::optional<int> slot = history_slot(history_start_date(e->rec), date, e->days);
    if (!slot) {
      error = located(r, "not a weekday inside the 260 days from the first line");
      return -1;
    }
    if (write_day(s, *e, *slot, day) < 0) {
      error = located(r, "HISTORY.PRC cannot be written");
      return -1;
    }
    if (date_key(date) > date_key(history_last_date(e->rec))) set_history_last_date(e->rec, date);
  }
  // The last dates were raised only in memory, so every entry is written again once all lines are
  // in.
  for (const HistoryEntry& e : entries)
    if (write_history_entry(s, e) < 0) {
      error = "HISTORY.LST cannot be written";
      return -1;
    }
  return 0;
}

}  // namespace orx::demo
