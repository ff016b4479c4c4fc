// The pending-update flush: every holding of every portfolio revalued at
// the current prices, and the portfolios' totals rebuilt (see valuation.h).
//
// What flows through: price.cur is read once, whole; each portfolio's .sym
// is read once, whole; only the HoldingRecords and PortfolioRecords whose
// bytes change are written.  The whole flush is one write unit, and the
// tables in memory follow only once it has committed.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/files.h"
#include "core/price_record.h"
#include "portfolio/master_io.h"
#include "portfolio/valuation.h"

namespace orx {

namespace {

// A whole file in one read: its bytes, empty for a missing file.  nullopt
// when it cannot be read.
std::optional<Bytes> read_whole(System& s, const std::string& dos_name) {
  DataFile f;
  set_file_name(f, "", dos_name);
  const int there = file_exists(s, f, false);
  if (there < 0) return std::nullopt;
  if (there == 0) return Bytes{};
  const std::int64_t length = file_length(s, f, false);
  if (length < 0 || length > 0x7fffffff) return std::nullopt;
  if (length == 0) return Bytes{};
  f.record_length = static_cast<int>(length);
  if (open_read(s, f, false) < 0) return std::nullopt;
  std::optional<Bytes> all = read_record(s, f, 0, false);
  release_file(s, f);
  return all;
}

// The current price of each security of the table, in table order.
std::vector<double> prices_of(const System& s, const Bytes& price_file) {
  std::vector<double> out;
  out.reserve(s.portfolio.master.securities.size());
  const std::size_t len = price_layout::length;
  for (const SecurityRecord& sec : s.portfolio.master.securities) {
    const int n = price_record(sec);
    const std::size_t at = static_cast<std::size_t>(n) * len;
    if (n < 0 || at + len > price_file.size()) {
      out.push_back(0);
      continue;
    }
    out.push_back(price_of_record(ByteView(price_file).subspan(at, len)).price);
  }
  return out;
}

// One portfolio's new holdings (only those that change) and totals.
struct PortfolioFlush {
  std::vector<HoldingRecord> changed;
  std::vector<HoldingRecord> all;  // in security-table order
  PortfolioRecord record;
};

// Writes records of `record_length` bytes at their record numbers: each
// run of consecutive numbers goes out as one write (one before-image in the
// journal), so a flush that changes every holding writes each file once.
int write_record_runs(System& s, const std::string& path, std::size_t record_length,
                      std::vector<std::pair<int, const Bytes*>> records) {
  std::sort(records.begin(), records.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  DataFile out(static_cast<int>(record_length));
  set_file_name(out, "", path);
  if (open_update(s, out, false) < 0) return -1;
  Bytes run;
  for (std::size_t i = 0; i < records.size();) {
    std::size_t j = i;
    run.clear();
    while (j < records.size() && (j == i || records[j].first == records[j - 1].first + 1)) {
      run.insert(run.end(), records[j].second->begin(), records[j].second->end());
      ++j;
    }
    if (write_record_part(s, out, run, records[i].first, 0, static_cast<int>(run.size()), false) < 0) {
      release_file(s, out);
      return -1;
    }
    i = j;
  }
  return close_file(s, out, false);
}

}  // namespace

int revalue_portfolios(System& s) {
  MasterLists& m = s.portfolio.master;
  WriteUnit unit(s);
  if (!unit.began()) return -1;
  const std::optional<Bytes> price_file = read_whole(s, master::portfolio_path(s, "price.cur"));
  if (!price_file) return -1;
  const std::vector<double> prices = prices_of(s, *price_file);
  const std::size_t hl = holding_layout::length;

  std::vector<PortfolioFlush> done(m.portfolios.size());
  for (std::size_t p = 0; p < m.portfolios.size(); ++p) {
    PortfolioFlush& f = done[p];
    f.record = m.portfolios[p];
    const std::string code_text = code(f.record);
    if (!code_names_files(code_text)) continue;  // a portfolio without files: left alone
    const std::string sym = master::portfolio_path(s, portfolio_file_name(code_text, ".sym"));
    const std::optional<Bytes> file = read_whole(s, sym);
    if (!file) return -1;
    double total_cost_sum = 0;
    double value_sum = 0;
    double gain_sum = 0;
    for (std::size_t i = 0; i < m.securities.size(); ++i) {
      const int n = record_number(m.securities[i]);
      const std::size_t at = static_cast<std::size_t>(n) * hl;
      if (n < 0 || at + hl > file->size()) {
        m.damage = portfolio_file_name(code_text, ".sym") + ": no holding record " +
                   std::to_string(n);
        return -1;  // a holding that cannot be read ends the flush
      }
      HoldingRecord h;
      h.bytes.assign(file->begin() + static_cast<std::ptrdiff_t>(at),
                     file->begin() + static_cast<std::ptrdiff_t>(at + hl));
      const Bytes before = h.bytes;
      revalue_holding(h, prices[i]);
      if (h.bytes != before) f.changed.push_back(h);
      total_cost_sum += cost(h);
      value_sum += market_value(h);
      gain_sum += total_gain(h);
      f.all.push_back(std::move(h));
    }
    set_total_cost(f.record, total_cost_sum);
    set_total_value(f.record, value_sum);
    set_total_gain(f.record, gain_sum);

    if (!f.changed.empty()) {
      std::vector<std::pair<int, const Bytes*>> records;
      for (const HoldingRecord& h : f.changed) records.emplace_back(security_number(h), &h.bytes);
      if (write_record_runs(s, sym, hl, std::move(records)) < 0) return -1;
    }
  }
  // The portfolios' totals, port.inf written once for all of them.
  std::vector<std::pair<int, const Bytes*>> totals;
  for (std::size_t p = 0; p < m.portfolios.size(); ++p)
    if (done[p].record.bytes != m.portfolios[p].bytes)
      totals.emplace_back(record_number(done[p].record), &done[p].record.bytes);
  if (!totals.empty() &&
      write_record_runs(s, master::portfolio_path(s, "port.inf"), portfolio_layout::length,
                        std::move(totals)) < 0)
    return -1;
  if (unit.commit() < 0) return -1;

  // The tables follow what the disk now holds.
  for (std::size_t p = 0; p < m.portfolios.size(); ++p) {
    m.portfolios[p] = done[p].record;
    if (static_cast<int>(p) == s.portfolio.current_portfolio && m.holdings.size() == done[p].all.size())
      m.holdings = std::move(done[p].all);
  }
  s.portfolio.pending_update = false;
  return 0;
}

}  // namespace orx
