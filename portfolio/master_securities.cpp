// The security list: add, change and delete, each one write unit.
//
// A security is a record of symbol.dat; the same record number indexes its
// price record in price.cur and its holding in every portfolio's .sym.
// A list whose load found damage is not changed.  While the table holds
// the list in order (always, unless a file came out of order from
// elsewhere), a new place is found by bisecting the table and only the
// neighbours are touched on disk; otherwise the list is walked on disk,
// the tail first.
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"

namespace orx {

using master::fail;
using master::RecordFile;

namespace {

bool fast_path(const System& s) { return s.portfolio.master.securities_sorted; }

RecordFile price_file(System& s) {
  return RecordFile(s, master::portfolio_path(s, "price.cur"),
                    static_cast<int>(price_layout::length));
}

std::string sym_name(const System& s, const PortfolioRecord& p) {
  return master::portfolio_path(s, portfolio_file_name(code(p), ".sym"));
}

// Whether the tables can follow a committed change in memory: the table
// holds the list in order, and the current portfolio's holdings (if one
// is current) are parallel to it.
bool table_follows(const System& s) {
  return fast_path(s) &&
         (s.portfolio.current_portfolio < 0 || s.portfolio.master.holdings.size() == s.portfolio.master.securities.size());
}

// With the table holding the list in order, each record links to its
// neighbours in the table.  Sets the links of the records around index i,
// after a record left or joined the table there, as the disk has them.
void relink_around(std::vector<SecurityRecord>& table, int i) {
  const int size = static_cast<int>(table.size());
  for (int k = std::max(i - 1, 0); k <= std::min(i + 1, size - 1); ++k) {
    SecurityRecord& r = table[static_cast<std::size_t>(k)];
    set_prev(r, k > 0 ? record_number(table[static_cast<std::size_t>(k - 1)]) : no_record);
    set_next(r, k + 1 < size ? record_number(table[static_cast<std::size_t>(k + 1)]) : no_record);
  }
}

// The tables follow a committed change or delete (when table_follows):
// the record at `index` leaves its place; the changed record, if any,
// takes its sorted one, with its holding and the holding's copies of the
// symbol, type and name.  The current security stays current by its
// record number.
void follow_in_tables(System& s, const master::ListFiles& l, int index,
                      const SecurityRecord* changed) {
  auto& table = s.portfolio.master.securities;
  auto& holdings = s.portfolio.master.holdings;
  const bool with_holdings = s.portfolio.current_portfolio >= 0;
  const int current = s.portfolio.current_security_record;
  HoldingRecord holding;
  if (with_holdings) {
    holding = std::move(holdings[static_cast<std::size_t>(index)]);
    holdings.erase(holdings.begin() + index);
  }
  table.erase(table.begin() + index);
  relink_around(table, index);
  if (changed != nullptr) {
    int prev_no = no_record;
    int next_no = no_record;
    bool duplicate = false;
    const int pos = master::place_in_table(table, l, master::key_of(changed->bytes, l.key), -1,
                                           prev_no, next_no, duplicate);
    table.insert(table.begin() + pos, *changed);
    relink_around(table, pos);
    if (with_holdings) {
      copy_security_fields(holding, *changed);
      holdings.insert(holdings.begin() + pos, std::move(holding));
    }
  }
  select_security(s, master::index_of_record(table, current));
}

}  // namespace

bool security_table_full(const System& s) {
  const SecurityHeader& h = s.portfolio.master.security_header;
  if (free_head(h) != no_record) return false;
  return record_count(h) >= s.portfolio.master.capacity.securities || record_count(h) >= 32767;
}

MasterResult add_security(System& s, SecurityRecord r) {
  if (r.bytes.size() != security_layout::length) return MasterResult::not_found;
  if (field_is_blank(r.bytes, security_layout::symbol.offset, security_layout::symbol.width))
    return MasterResult::blank_symbol;
  if (master::refuse_damaged_securities(s)) return MasterResult::damaged;
  const master::ListFiles l = master::security_list_files(s);
  Bytes header = s.portfolio.master.security_header.bytes;
  if (const MasterResult h = master::read_list_header(s, l, header); h != MasterResult::ok)
    return fail(s, h);
  s.portfolio.master.security_header.bytes = header;
  if (security_table_full(s)) return MasterResult::security_table_full;

  const ByteView key = master::key_of(r.bytes, l.key);
  const bool fast = fast_path(s);
  int prev_no = no_record;
  int next_no = no_record;
  int pos = 0;
  if (fast) {
    bool duplicate = false;
    pos = master::place_in_table(s.portfolio.master.securities, l, key, -1, prev_no, next_no, duplicate);
    if (duplicate) return MasterResult::duplicate_symbol;
  }

  WriteUnit unit(s);
  if (!unit.began()) return fail(s, MasterResult::file_error);
  int n = -1;
  {
    RecordFile data(s, l.data_name, l.record_length);
    std::vector<bool> live;
    MasterResult res = MasterResult::ok;
    if (get_i16(header, l.free_head.offset) != no_record) res = master::live_records(data, l, header, s.portfolio.master.securities, live);
    if (res != MasterResult::ok) return fail(s, unit, res);
    std::string damage;
    n = master::take_record(data, l, header, live, res, damage);
    if (n < 0) {
      s.portfolio.master.damage = damage;
      return fail(s, unit, res);
    }
    if (!fast) {
      res = master::find_place_on_disk(data, l, header, key, -1, prev_no, next_no, damage);
      if (res != MasterResult::ok) {
        if (res == MasterResult::damaged) s.portfolio.master.damage = damage;
        return fail(s, unit, res);
      }
    }
    set_record_number(r, static_cast<std::int16_t>(n));
    set_price_record(r, static_cast<std::int16_t>(n));
    set_profile_record(r, no_record);
    res = master::link_record(data, l, header, r.bytes, prev_no, next_no);
    if (res != MasterResult::ok || data.close() < 0) return fail(s, unit, MasterResult::file_error);
    if (master::write_list_header(s, l, header) < 0) return fail(s, unit, MasterResult::file_error);

    RecordFile price = price_file(s);
    if (price.write(new_price_record(r), n) < 0 || price.close() < 0)
      return fail(s, unit, MasterResult::file_error);
    const HoldingRecord holding = new_holding_record(r);
    for (const PortfolioRecord& p : s.portfolio.master.portfolios) {
      if (!code_names_files(code(p))) continue;  // its files are never touched
      // A .sym that is missing or short gets whole new holdings up to the
      // new one: a gap of zero bytes would read as lots linked at record 0.
      RecordFile sym(s, sym_name(s, p), static_cast<int>(holding_layout::length));
      const int held = sym.record_total();
      if (held < 0) return fail(s, unit, MasterResult::file_error);
      int k = held;
      for (const HoldingRecord& h : master::fresh_holdings(s, held, n))
        if (sym.write(h.bytes, k++) < 0) return fail(s, unit, MasterResult::file_error);
      if (sym.write(holding.bytes, n) < 0 || sym.close() < 0)
        return fail(s, unit, MasterResult::file_error);
    }
  }
  if (unit.commit() < 0) return fail(s, MasterResult::file_error);

  s.portfolio.master.security_header.bytes = header;
  if (!table_follows(s)) {
    s.portfolio.current_security_record = n;  // the reload makes it current
    master::reread(master::reload_securities(s));
    return MasterResult::ok;
  }
  // The table follows the disk: the new record and its neighbours' links.
  auto& table = s.portfolio.master.securities;
  table.insert(table.begin() + pos, r);
  relink_around(table, pos);
  if (s.portfolio.current_portfolio >= 0)
    s.portfolio.master.holdings.insert(s.portfolio.master.holdings.begin() + pos, new_holding_record(r));
  select_security(s, pos);
  return MasterResult::ok;
}

MasterResult change_security(System& s, int index, SecurityRecord edited) {
  auto& table = s.portfolio.master.securities;
  if (index < 0 || static_cast<std::size_t>(index) >= table.size() ||
      edited.bytes.size() != security_layout::length)
    return MasterResult::not_found;
  if (field_is_blank(edited.bytes, security_layout::symbol.offset, security_layout::symbol.width))
    return MasterResult::blank_symbol;
  if (master::refuse_damaged_securities(s)) return MasterResult::damaged;
  const master::ListFiles l = master::security_list_files(s);
  const int n = record_number(table[static_cast<std::size_t>(index)]);
  std::optional<SecurityRecord> on_disk = read_security(s, n);
  if (!on_disk) return fail(s, MasterResult::file_error);
  // A security's price record has its own number; any other number is
  // damage, never a place to write.
  if (price_record(*on_disk) != n) {
    s.portfolio.master.damage = "symbol.dat: record " + std::to_string(n) + " names price record " +
                      std::to_string(price_record(*on_disk)) + "; the security is not changed";
    return MasterResult::damaged;
  }
  // Links and numbers are the file's, whatever the edited copy says.
  for (RecordField f : {l.prev, l.next, l.record_number, security_layout::price_record,
                        security_layout::profile_record})
    std::copy_n(on_disk->bytes.begin() + static_cast<std::ptrdiff_t>(f.offset), f.width,
                edited.bytes.begin() + static_cast<std::ptrdiff_t>(f.offset));
  const ByteView key = master::key_of(edited.bytes, l.key);
  const bool moved = master::compare_keys(key, master::key_of(on_disk->bytes, l.key)) != 0;
  // The table holds the whole list: a symbol another security has is
  // refused before anything is written.
  if (const int same = find_security(s, symbol(edited)); moved && same >= 0 && same != index)
    return MasterResult::duplicate_symbol;
  const bool fast = fast_path(s);
  int prev_no = no_record;
  int next_no = no_record;
  if (moved && fast) {
    bool duplicate = false;  // refused above
    master::place_in_table(table, l, key, index, prev_no, next_no, duplicate);
  }
  Bytes header = s.portfolio.master.security_header.bytes;
  if (const MasterResult h = master::read_list_header(s, l, header); h != MasterResult::ok)
    return fail(s, h);

  WriteUnit unit(s);
  if (!unit.began()) return fail(s, MasterResult::file_error);
  {
    RecordFile data(s, l.data_name, l.record_length);
    std::string damage;
    if (moved) {
      MasterResult res = master::unlink_record(data, l, header, edited.bytes, damage);
      if (res == MasterResult::ok && !fast)
        res = master::find_place_on_disk(data, l, header, key, n, prev_no, next_no, damage);
      if (res == MasterResult::ok)
        res = master::link_record(data, l, header, edited.bytes, prev_no, next_no);
      if (res != MasterResult::ok) {
        if (res == MasterResult::damaged) s.portfolio.master.damage = damage;
        return fail(s, unit, res);
      }
    } else if (data.write(edited.bytes, n) < 0) {
      return fail(s, unit, MasterResult::file_error);
    }
    if (data.close() < 0 || master::write_list_header(s, l, header) < 0)
      return fail(s, unit, MasterResult::file_error);

    // The price record and the holdings carry the symbol, type and name.
    RecordFile price = price_file(s);
    const int priced = price.record_total();
    if (priced < 0) return fail(s, unit, MasterResult::file_error);
    const int written = n < priced
                            ? price.write_part(n, price_layout::security_part, price_security_part(edited))
                            : price.write(new_price_record(edited), n);
    if (written < 0 || price.close() < 0) return fail(s, unit, MasterResult::file_error);
    for (const PortfolioRecord& p : s.portfolio.master.portfolios) {
      if (!code_names_files(code(p))) continue;  // its files are never touched
      RecordFile sym(s, sym_name(s, p), static_cast<int>(holding_layout::length));
      const int held = sym.record_total();
      if (held < 0) return fail(s, unit, MasterResult::file_error);
      if (n >= held) continue;  // shown as a new holding, which has the copies
      for (const FieldCopy& c : holding_from_security_map)
        if (sym.write_part(n, RecordField{c.destination, c.length},
                           ByteView(edited.bytes).subspan(c.source, c.length)) < 0)
          return fail(s, unit, MasterResult::file_error);
      if (sym.close() < 0) return fail(s, unit, MasterResult::file_error);
    }
  }
  if (unit.commit() < 0) return fail(s, MasterResult::file_error);
  s.portfolio.master.security_header.bytes = header;
  if (table_follows(s)) {
    follow_in_tables(s, l, index, &edited);
  } else {
    // The change is made; a table that cannot be read again stays marked
    // incomplete, so nothing is built on it.
    master::reread(master::reload_securities(s));
  }
  return MasterResult::ok;
}

MasterResult delete_security(System& s, int index) {
  auto& table = s.portfolio.master.securities;
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return MasterResult::not_found;
  if (index == s.portfolio.current_security) return MasterResult::current_security;
  if (master::refuse_damaged_securities(s)) return MasterResult::damaged;
  const master::ListFiles l = master::security_list_files(s);
  const int n = record_number(table[static_cast<std::size_t>(index)]);
  std::optional<SecurityRecord> rec = read_security(s, n);
  if (!rec) return fail(s, MasterResult::file_error);
  Bytes header = s.portfolio.master.security_header.bytes;
  if (const MasterResult h = master::read_list_header(s, l, header); h != MasterResult::ok)
    return fail(s, h);

  WriteUnit unit(s);
  if (!unit.began()) return fail(s, MasterResult::file_error);
  {
    RecordFile data(s, l.data_name, l.record_length);
    std::string damage;
    MasterResult res = master::unlink_record(data, l, header, rec->bytes, damage);
    if (res == MasterResult::ok) {
      set_symbol(*rec, deleted_symbol);
      res = master::free_record(data, l, header, rec->bytes);
    }
    if (res != MasterResult::ok) {
      if (res == MasterResult::damaged) s.portfolio.master.damage = damage;
      return fail(s, unit, res);
    }
    if (data.close() < 0 || master::write_list_header(s, l, header) < 0)
      return fail(s, unit, MasterResult::file_error);
  }
  if (unit.commit() < 0) return fail(s, MasterResult::file_error);
  s.portfolio.master.security_header.bytes = header;
  if (table_follows(s)) {
    follow_in_tables(s, l, index, nullptr);
  } else {
    // The change is made; a table that cannot be read again stays marked
    // incomplete, so nothing is built on it.
    master::reread(master::reload_securities(s));
  }
  return MasterResult::ok;
}

}  // namespace orx
