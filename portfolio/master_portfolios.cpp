// Portfolios: add, delete and change, each one write unit.
//
// port.inf is dense: record n is the n-th portfolio created, and a delete
// closes the gap.  Each portfolio owns CODE.sym (a holding for every
// security record) and CODE.typ (its 36 security types), CODE being the
// code without blanks; two portfolios never share those names.
#include <cctype>

#include "portfolio/master_files.h"
#include "portfolio/master_io.h"

namespace orx {

using master::fail;
using master::RecordFile;

namespace {

std::string file_of(const System& s, std::string_view code, std::string_view extension) {
  return master::portfolio_path(s, portfolio_file_name(code, extension));
}

// Whether a portfolio other than `skip` has the code or the same file names.
bool code_taken(const System& s, std::string_view new_code, int skip) {
  for (std::size_t i = 0; i < s.portfolio.master.portfolios.size(); ++i) {
    if (static_cast<int>(i) == skip) continue;
    const std::string other = code(s.portfolio.master.portfolios[i]);
    if (other == new_code || codes_share_files(other, new_code)) return true;
  }
  return false;
}

// The new .sym: a holding for each record number of symbol.dat (a freed
// number gets an empty one, so the file has no holes).
int create_holdings(System& s, std::string_view portfolio_code) {
  RecordFile sym(s, file_of(s, portfolio_code, ".sym"), static_cast<int>(holding_layout::length));
  if (sym.create() < 0) return -1;
  int n = 0;
  for (const HoldingRecord& h :
       master::fresh_holdings(s, 0, record_count(s.portfolio.master.security_header)))
    if (sym.write(h.bytes, n++) < 0) return -1;
  return sym.close();
}

int remove_if_there(System& s, const std::string& name) {
  DataFile f;
  set_file_name(f, "", name);
  const int there = file_exists(s, f, false);
  if (there <= 0) return there;
  return remove_file(s, f, false);
}

}  // namespace

bool portfolio_table_full(const System& s) {
  const int count = static_cast<int>(s.portfolio.master.portfolios.size());
  return count >= s.portfolio.master.capacity.portfolios || count >= 32767;
}

MasterResult add_portfolio(System& s, PortfolioRecord r) {
  if (r.bytes.size() != portfolio_layout::length) return MasterResult::not_found;
  if (const MasterResult v = validate_portfolio(r); v != MasterResult::ok) return v;
  if (master::refuse_incomplete_portfolios(s)) return MasterResult::file_error;
  if (portfolio_table_full(s)) return MasterResult::portfolio_table_full;
  const std::string new_code = code(r);
  if (code_taken(s, new_code, -1)) return MasterResult::duplicate_portfolio;
  const int n = static_cast<int>(s.portfolio.master.portfolios.size());
  set_record_number(r, static_cast<std::int16_t>(n));
  const int keep = master::record_at(s.portfolio.master.portfolios, s.portfolio.current_portfolio);

  WriteUnit unit(s);
  if (!unit.began()) return fail(s, MasterResult::file_error);
  if (create_type_table(s, new_code) < 0 || write_portfolio(s, r) < 0 ||
      create_holdings(s, new_code) < 0)
    return fail(s, unit, MasterResult::file_error);
  if (unit.commit() < 0) return fail(s, MasterResult::file_error);

  master::reread(load_portfolios(s));
  s.portfolio.current_portfolio = master::index_of_record(s.portfolio.master.portfolios, keep);
  return MasterResult::ok;
}

MasterResult delete_portfolio(System& s, int index) {
  auto& table = s.portfolio.master.portfolios;
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return MasterResult::not_found;
  if (master::refuse_incomplete_portfolios(s)) return MasterResult::file_error;
  const PortfolioRecord gone = table[static_cast<std::size_t>(index)];
  if (!code_names_files(code(gone))) return MasterResult::unusable_portfolio;
  const int n = record_number(gone);
  const bool was_current = index == s.portfolio.current_portfolio;
  const int keep = master::record_at(s.portfolio.master.portfolios, s.portfolio.current_portfolio);

  WriteUnit unit(s);
  if (!unit.began()) return fail(s, MasterResult::file_error);
  {
    if (remove_if_there(s, file_of(s, code(gone), ".sym")) < 0 ||
        remove_if_there(s, file_of(s, code(gone), ".typ")) < 0)
      return fail(s, unit, MasterResult::file_error);
    // Every later record moves down one place, up to the first blank one
    // (also past the loaded ones, so that nothing behind them is lost).
    RecordFile port(s, master::portfolio_path(s, "port.inf"),
                    static_cast<int>(portfolio_layout::length));
    const int total = port.record_total();
    if (total <= n) return fail(s, unit, MasterResult::file_error);
    int last = n;
    for (int i = n; i + 1 < total; ++i) {
      std::optional<Bytes> rec = port.read(i + 1);
      if (!rec) return fail(s, unit, MasterResult::file_error);
      if ((*rec)[0] == ' ') break;
      put_i16(*rec, portfolio_layout::record_number.offset, static_cast<std::int16_t>(i));
      if (port.write(*rec, i) < 0) return fail(s, unit, MasterResult::file_error);
      last = i + 1;
    }
    if (port.write(blank_record(portfolio_layout::length), last) < 0 || port.close() < 0)
      return fail(s, unit, MasterResult::file_error);
  }
  if (unit.commit() < 0) return fail(s, MasterResult::file_error);

  master::reread(load_portfolios(s));
  if (was_current) {
    clear_current_portfolio(s);
  } else {
    s.portfolio.current_portfolio =
        master::index_of_record(s.portfolio.master.portfolios, keep > n ? keep - 1 : keep);
  }
  return MasterResult::ok;
}

MasterResult change_portfolio(System& s, int index, PortfolioRecord edited) {
  auto& table = s.portfolio.master.portfolios;
  if (index < 0 || static_cast<std::size_t>(index) >= table.size() ||
      edited.bytes.size() != portfolio_layout::length)
    return MasterResult::not_found;
  if (const MasterResult v = validate_portfolio(edited); v != MasterResult::ok) return v;
  if (master::refuse_incomplete_portfolios(s)) return MasterResult::file_error;
  const PortfolioRecord old = table[static_cast<std::size_t>(index)];
  if (!code_names_files(code(old))) return MasterResult::unusable_portfolio;
  const int n = record_number(old);
  set_record_number(edited, static_cast<std::int16_t>(n));
  const std::string old_code = code(old);
  const std::string new_code = code(edited);
  if (new_code != old_code && code_taken(s, new_code, index))
    return MasterResult::duplicate_portfolio;
  const bool was_current = index == s.portfolio.current_portfolio;
  const int keep = master::record_at(s.portfolio.master.portfolios, s.portfolio.current_portfolio);

  WriteUnit unit(s);
  if (!unit.began()) return fail(s, MasterResult::file_error);
  if (write_portfolio(s, edited) < 0) return fail(s, unit, MasterResult::file_error);
  if (new_code != old_code) {
    for (std::string_view extension : {".sym", ".typ"}) {
      const std::string from = file_of(s, old_code, extension);
      const std::string to = file_of(s, new_code, extension);
      if (from == to) continue;
      DataFile f;
      set_file_name(f, "", from);
      const int there = file_exists(s, f, false);
      if (there < 0) return fail(s, unit, MasterResult::file_error);
      if (there == 0) continue;
      if (rename_file(s, f, to, false) < 0) return fail(s, unit, MasterResult::file_error);
    }
  }
  if (unit.commit() < 0) return fail(s, MasterResult::file_error);

  // The change is made.  A table that cannot be read again stays marked
  // incomplete; a portfolio that cannot be selected again is not current.
  master::reread(load_portfolios(s));
  if (was_current) {
    if (select_portfolio(s, master::index_of_record(s.portfolio.master.portfolios, n)) ==
        MasterResult::file_error)
      clear_current_portfolio(s);
    return MasterResult::ok;
  }
  s.portfolio.current_portfolio = master::index_of_record(s.portfolio.master.portfolios, keep);
  return MasterResult::ok;
}

}  // namespace orx
