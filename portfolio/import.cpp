// The import of purchase transactions (see import.h).
//
// What flows through here: the form (import_screen.cpp) gives a file name
// and an account code; the file is read once into a SeriesFile; each row's nine column
// texts become a pending TransactionRecord of the security its symbol
// names, which post_transaction opens as a lot in a write unit of its own.
#include "portfolio/import.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/text.h"
#include "system/system.h"
#include "core/numbers.h"
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"
#include "portfolio/portfolio.h"
#include "portfolio/posting.h"
#include "portfolio/valuation.h"
#include "reports/worksheet_reader.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace orx {
namespace {

constexpr int rows_between_stop_looks = 16;

// The column widths: symbol, name, type, code, date, quantity, price,
// commission, amount.
constexpr std::array<std::size_t, import_columns> column_width{7, 25, 2, 2, 8, 12, 11, 8, 12};
// The order is that of the columns in the file and of the widths above; these values index both,
// so all three must change together.
enum Column { symbol_col, name_col, type_col, code_col, date_col, quantity_col, price_col,
              commission_col, amount_col };

// Text shorter than the width comes back as it is, without padding.
std::string cut(std::string_view text, std::size_t width) {
  return std::string(text.substr(0, std::min(width, text.size())));
}

bool all_blank(const std::vector<std::string>& columns) {
  for (const std::string& c : columns)
    if (!trimmed(c).empty()) return false;
  return true;
}

// The security of a symbol: as written, or in capitals.
int security_of(const System& s, const std::string& symbol) {
  // The spelling in the file is tried first, so a symbol listed in small letters is found before
  // its capitals are tried. Both are padded to 7 characters, the width of the symbol column.
  const int i = find_security(s, padded(symbol, 7));
  return i >= 0 ? i : find_security(s, padded(upper(symbol), 7));
}

// Why the posting refused a row.
std::string refusal_text(const System& s, const PostingResult& r) {
  // A numbered screen string takes precedence over the posting's own text; the fixed wording is
  // used when it gave neither, so a skipped row always has a reason to show.
  if (r.message_line != 0) return screen_string(s, r.message_line);
  return r.message.empty() ? std::string("the posting refused it") : r.message;
}

}  // namespace

std::optional<TransactionRecord> import_record(const std::vector<std::string>& columns,
                                               std::string_view security_type, int record,
                                               std::string& reason) {
  // A row with fewer than nine columns leaves the rest as empty strings, and extra columns are
  // ignored.
  std::array<std::string, import_columns> c;
  for (std::size_t i = 0; i < c.size() && i < columns.size(); ++i)
    c[i] = cut(columns[i], column_width[i]);
  // Padding to two characters makes both positions readable even when the column is empty. For
  // example "b" becomes code B with a blank qualifier; only the code is put in capitals, the
  // qualifier is kept as written.
  const std::string code_text = padded(c[code_col], 2);
  const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(code_text[0])));
  if (!code_in(opening_codes, k)) {
    reason = "code \"" + trimmed(code_text) + "\" does not open a lot";
    return std::nullopt;
  }
  const std::optional<DateParts> d = parse_date_text(trimmed(c[date_col]));
  if (!d) {
    reason = "\"" + trimmed(c[date_col]) + "\" is not a date";
    return std::nullopt;
  }
  const auto number = [&](Column col) {
    return parse_number(c[col], static_cast<int>(c[col].size()));
  };
  // Zero passes this test, so a zero quantity is left for the posting to judge.
  for (const Column col : {quantity_col, price_col, commission_col}) {
    if (number(col) < 0) {
      reason = "\"" + trimmed(c[col]) + "\" is below 0";
      return std::nullopt;
    }
  }
  TransactionRecord t = new_pending_transaction(padded(c[symbol_col], 7), security_type,
                                                date_text(*d), number(price_col), record);
  // The B fields must be filled before the two recompute calls, which work on the finished record.
  set_code(t, k);
  set_qualifier(t, code_text[1]);
  set_quantity_b(t, number(quantity_col));
  set_commission_b(t, number(commission_col));
  set_amount_b(t, number(amount_col));
  recompute_amounts(t, AmountMode::lot_cost);
  recompute_amounts(t, AmountMode::amount_from_b);
  return t;
}

// What became of one row.
enum class RowOutcome { posted, skipped, blank, end, failed };

std::uint32_t file_identity(const SeriesFile& file) {
  std::uint32_t h = 2166136261u;
  auto mix = [&](std::string_view bytes) {
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    h = (h ^ 0xFFu) * 16777619u;  // a separator between the pieces
  };
  if (!file.worksheet) {
    for (const std::string& l : file.lines) mix(l);
  } else {
    for (const WorksheetCell& c : file.sheet.cells)
      mix(std::to_string(c.column) + "," + std::to_string(c.row) + ":" + cell_text(c));
  }
  return h;
}

std::optional<ImportProgress> read_import_progress(System& s) {
  DataFile marker;
  set_file_name(marker, "", master::portfolio_path(s, import_progress_name));
  if (file_exists(s, marker, true) != 1) return std::nullopt;
  const std::optional<std::vector<std::string>> lines =
      read_text_lines(s, master::portfolio_path(s, import_progress_name));
  if (!lines || lines->empty()) return std::nullopt;
  ImportProgress p;
  char portfolio[8] = {};
  unsigned identity = 0;
  int name_at = 0;
  if (std::sscanf((*lines)[0].c_str(), "ORXIMPORT %x %d %d %7s %n", &identity, &p.rows, &p.next_row,
                  portfolio, &name_at) != 4 || name_at <= 0)
    return std::nullopt;
  p.identity = identity;
  p.portfolio = portfolio;
  p.file_name = (*lines)[0].substr(static_cast<std::size_t>(name_at));
  return p;
}

ImportResult import_file(System& s, const SeriesFile& file, std::string_view account_code,
                         int first_row, std::string_view file_name, const ImportStop& stop,
                         int rows_per_unit) {
  rows_per_unit = std::max(rows_per_unit, 1);
  ImportResult out;
  SeriesScan scan;
  const int rows = scan_series(file, scan);
  if (rows < 0) {
    out.error = "The worksheet is damaged: " + file.sheet.damage;
    return out;
  }
  const auto skip = [&](int row, std::string reason) {
    if (out.skipped++ == 0) {
      out.first_skipped_row = row + 1;
      out.first_skip_reason = std::move(reason);
    }
  };
  // Posts row r (or skips it), counting it in out.
  const auto post_row = [&](int r) {
    const std::optional<std::vector<std::string>> columns =
        read_row_texts(file, r, import_columns, date_col);
    if (!columns) return RowOutcome::end;
    if (all_blank(*columns)) return RowOutcome::blank;
    const std::string sym = trimmed(cut((*columns)[symbol_col], 7));
    const int index = security_of(s, sym);
    if (index < 0) {
      skip(r, "symbol \"" + sym + "\" is not in the security list");
      return RowOutcome::skipped;
    }
    if (select_security(s, index) < 0 || current_holding_record(s) == nullptr) {
      out.status = -1;
      out.error = "Row " + std::to_string(r + 1) + ": the holding of " + sym +
                  " could not be read";
      return RowOutcome::failed;
    }
    const SecurityRecord& sec = *current_security_record(s);
    std::string reason;
    const std::optional<TransactionRecord> pending =
        import_record(*columns, type_code(sec), record_count(s.portfolio.transaction_header),
                      reason);
    if (!pending) {
      skip(r, reason);
      return RowOutcome::skipped;
    }
    PostingChoices choices;
    choices.account_code = padded(std::string(account_code), 4);
    // The import shows no lot table and revalues once a unit (close_unit).
    const PostingResult posted = post_transaction(s, *pending, choices, PostingScope{false, false});
    if (posted.outcome == PostingOutcome::failed) {
      out.status = -1;
      out.error = "Row " + std::to_string(r + 1) + ": " + posted.message;
      return RowOutcome::failed;
    }
    if (posted.outcome != PostingOutcome::posted) {
      skip(r, refusal_text(s, posted));
      return RowOutcome::skipped;
    }
    ++out.posted;
    return RowOutcome::posted;
  };

  // Where the import stands, kept in the unit of the rows it counts: a
  // crash leaves it saying how far the posted rows go.
  const std::uint32_t identity = file_identity(file);
  const std::string portfolio_code =
      trimmed(code(s.portfolio.master.portfolios[static_cast<std::size_t>(s.portfolio.current_portfolio)]));
  const auto mark = [&](int next_row) {
    char line[96];
    std::snprintf(line, sizeof line, "ORXIMPORT %08x %d %d %s ", identity, rows, next_row,
                  portfolio_code.empty() ? "-" : portfolio_code.c_str());
    const std::string text[] = {line + std::string(trimmed(file_name))};
    return write_text_lines(s, master::portfolio_path(s, import_progress_name), text, true) == 0;
  };
  out.next_row = first_row;

  // The rows are posted in batches, each batch one write unit: a unit's
  // syncs are paid once for up to rows_per_unit rows, and the portfolios
  // are revalued once, before the unit commits.  A batch is committed
  // before a stop request ends the import and at the end.  When a row fails
  // inside a batch the whole batch is rolled back; its rows are then
  // posted again one unit each, so that every row before the failing one
  // stays posted, as when each row was its own unit.
  std::optional<WriteUnit> batch;  // the open batch's unit
  bool batch_posted = false;       // a row of the open batch was posted
  int batch_first = 0;
  ImportResult at_batch_start = out;
  // Row r's unit could not be begun or ended: the import stops there.
  const auto not_written = [&](int r) {
    out.status = -1;
    out.error = "Row " + std::to_string(r + 1) + ": the files could not be written";
    return false;
  };
  int next_row = first_row;  // the first row no unit has taken yet
  // Ends a unit of rows before row `next`: the portfolios revalued when a
  // row was posted in it, where the import stands, the commit.  false when
  // any of it failed: the unit is undone.
  const auto close_unit = [&](WriteUnit& unit, bool posted, int next) {
    if ((posted && revalue_portfolios(s) < 0) || !mark(next)) {
      unit.abandon();
      return false;
    }
    return unit.commit() == 0;
  };
  const auto commit_batch = [&] {
    if (!batch) return true;
    const bool ok = close_unit(*batch, batch_posted, next_row);
    batch.reset();
    if (ok) out.next_row = next_row;
    return ok;
  };
  // The rows of the batch from its first one, each its own unit; false
  // when one of them fails (out says which).
  const auto replay_batch = [&](int upto) {
    master::reload_after_failure(s);
    out = at_batch_start;
    for (int q = batch_first; q <= upto; ++q) {
      WriteUnit unit(s);
      if (!unit.began()) return not_written(q);
      const RowOutcome o = post_row(q);
      if (o == RowOutcome::failed || write_unit_failed(s)) {
        unit.abandon();
        master::reload_after_failure(s);
        if (out.error.empty()) not_written(q);
        return false;
      }
      if (!close_unit(unit, o == RowOutcome::posted, q + 1)) {
        master::reload_after_failure(s);
        return not_written(q);
      }
      out.next_row = q + 1;
      if (o == RowOutcome::end) break;
    }
    out.status = 0;
    out.error.clear();
    return true;
  };
  for (int r = first_row; r < rows; ++r) {
    // Every few rows the stop request is asked (the screen's says whether
    // an Esc is waiting); a stop keeps the rows before it posted.
    if (stop && r > first_row && (r - first_row) % rows_between_stop_looks == 0 && stop()) {
      if (!commit_batch() && !replay_batch(r - 1)) return out;
      out.error = "Stopped by Esc before row " + std::to_string(r + 1);
      return out;
    }
    if (!batch) {
      batch.emplace(s);
      if (!batch->began()) {
        batch.reset();
        not_written(r);
        return out;
      }
      batch_posted = false;
      batch_first = r;
      at_batch_start = out;
    }
    const RowOutcome o = post_row(r);
    if (o == RowOutcome::failed || write_unit_failed(s)) {
      // The batch is rolled back whole; its rows go again one by one.
      batch->abandon();
      batch.reset();
      if (!replay_batch(r)) return out;
      next_row = r + 1;
      continue;
    }
    batch_posted = batch_posted || o == RowOutcome::posted;
    next_row = r + 1;
    if (o == RowOutcome::end) break;
    if (r - batch_first + 1 >= rows_per_unit && !commit_batch() && !replay_batch(r)) return out;
  }
  if (!commit_batch() && !replay_batch(next_row - 1)) return out;
  // The whole file is in: nothing to go on with.
  DataFile marker;
  set_file_name(marker, "", master::portfolio_path(s, import_progress_name));
  if (file_exists(s, marker, true) == 1) static_cast<void>(remove_file(s, marker, true));
  out.next_row = rows;
  return out;
}

ImportResult import_named_file(System& s, std::string_view name, std::string_view account_code,
                               const std::function<bool(const ImportProgress&)>& go_on,
                               const ImportStop& stop, int rows_per_unit) {
  const std::optional<SeriesFile> file = load_series_file(s, trimmed(name));
  if (!file) {
    ImportResult out;
    out.error = "The file " + trimmed(name) + " could not be read";
    return out;
  }
  int first_row = 0;
  if (go_on && s.portfolio.current_portfolio >= 0) {
    const std::optional<ImportProgress> p = read_import_progress(s);
    const std::string portfolio = trimmed(
        code(s.portfolio.master.portfolios[static_cast<std::size_t>(s.portfolio.current_portfolio)]));
    if (p && p->identity == file_identity(*file) && p->portfolio == (portfolio.empty() ? "-" : portfolio) &&
        p->next_row > 0 && go_on(*p))
      first_row = p->next_row;
  }
  ImportResult r = import_file(s, *file, account_code, first_row, name, stop, rows_per_unit);
  r.first_row = first_row;
  return r;
}

std::array<std::string, 2> import_notice(const ImportResult& r) {
  std::string first = "Rows posted: " + std::to_string(r.posted) +
                      "   Rows skipped: " + std::to_string(r.skipped);
  if (!r.error.empty()) first = r.error + ".  " + first;
  std::string second = "Press any key to continue";
  if (r.skipped > 0)
    second = "First skipped: row " + std::to_string(r.first_skipped_row) + ", " +
             r.first_skip_reason;
  return {first, second};
}
}  // namespace orx
