// Brokerage accounts: add, delete and change, each one write unit.
//
// cash.idx keeps the accounts as a list sorted by code with a free chain,
// headed in cash.inf (which also heads cash.tr: this file re-reads it
// before each change and writes it whole).  An account's cash records
// form a chain in cash.tr from its first cash record; a change of code is
// written into each of them, and a deleted account's records get a blank
// code: they stay in cash.tr, but no later account of the same code can
// ever take them for its own.
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"

namespace orx {

using master::fail;
using master::RecordFile;

namespace {

// Writes `new_code` into every cash record of the account's chain.  Each
// record must carry the account's code: a chain that strays into records
// of another account, leaves the file or loops is damage, and nothing of
// it is changed (the caller's unit is undone).
MasterResult rewrite_cash_codes(System& s, const Bytes& header, const AccountRecord& account,
                                std::string_view new_code) {
  RecordFile cash(s, s.settings.cash_tr_name, static_cast<int>(cash_layout::length));
  const int total = cash.record_total();
  if (total < 0) return MasterResult::file_error;
  const int bound = std::min<int>(get_i16(header, cash_header_layout::cash_count.offset), total);
  std::vector<bool> seen(static_cast<std::size_t>(std::max(bound, 0)), false);
  const Bytes code_bytes = master::padded_key(new_code, cash_layout::account_code.width);
  const std::string own = code(account);
  for (int n = first_cash(account); n != no_record;) {
    if (n < 0 || n >= bound || seen[static_cast<std::size_t>(n)]) {
      s.portfolio.master.damage = "cash.tr: the chain of account " + own + " breaks or loops";
      return MasterResult::damaged;
    }
    seen[static_cast<std::size_t>(n)] = true;
    std::optional<Bytes> rec = cash.read(n);
    if (!rec) return MasterResult::file_error;
    if (get_text(*rec, cash_layout::account_code.offset, cash_layout::account_code.width) != own) {
      s.portfolio.master.damage = "cash.tr: the chain of account " + own + " runs into another account";
      return MasterResult::damaged;
    }
    if (cash.write_part(n, cash_layout::account_code, code_bytes) < 0)
      return MasterResult::file_error;
    n = get_i16(*rec, cash_layout::next.offset);
  }
  return cash.close() < 0 ? MasterResult::file_error : MasterResult::ok;
}

// The header as the disk has it.
MasterResult fresh_header(System& s, const master::ListFiles& l, Bytes& header) {
  header = s.portfolio.master.cash_header.bytes;
  const MasterResult r = master::read_list_header(s, l, header);
  if (r == MasterResult::ok) s.portfolio.master.cash_header.bytes = header;
  return r;
}

// After a change: the change is made, and a table that cannot be read
// again stays marked incomplete.
MasterResult reload_accounts(System& s, int keep) {
  master::reread(load_accounts(s));
  s.portfolio.current_account = master::index_of_record(s.portfolio.master.accounts, keep);
  return MasterResult::ok;
}

// The end of every account change, inside its write unit: the chain
// step's result, then the account file and the header, then the commit;
// the tables follow the disk.  On any failure the unit rolls back.
MasterResult finish_account_change(System& s, WriteUnit& unit, RecordFile& data,
                                   const master::ListFiles& l, const Bytes& header,
                                   MasterResult res, const std::string& damage, int keep) {
  if (res != MasterResult::ok) {
    if (!damage.empty()) s.portfolio.master.damage = damage;
    return fail(s, unit, res);
  }
  if (data.close() < 0 || master::write_list_header(s, l, header) < 0)
    return fail(s, unit, MasterResult::file_error);
  if (unit.commit() < 0) return fail(s, MasterResult::file_error);
  s.portfolio.master.cash_header.bytes = header;
  return reload_accounts(s, keep);
}

}  // namespace

bool account_table_full(const System& s) {
  const CashHeader& h = s.portfolio.master.cash_header;
  if (account_free_head(h) != no_record) return false;
  return account_count(h) >= s.portfolio.master.capacity.accounts || account_count(h) >= 32767;
}

MasterResult add_account(System& s, AccountRecord r) {
  if (r.bytes.size() != account_layout::length) return MasterResult::not_found;
  if (field_is_blank(r.bytes, account_layout::code.offset, account_layout::code.width))
    return MasterResult::blank_account_code;
  if (master::refuse_damaged_accounts(s)) return MasterResult::damaged;
  const master::ListFiles l = master::account_list_files(s);
  Bytes header;
  if (const MasterResult h = fresh_header(s, l, header); h != MasterResult::ok) return fail(s, h);
  if (account_table_full(s)) return MasterResult::account_table_full;
  AccountRecord rec = new_account_record(code(r));
  set_included(rec, included(r));
  const ByteView key = master::key_of(rec.bytes, l.key);
  // The table holds the whole list: a taken code is refused before
  // anything is written.
  if (find_account(s, code(rec)) >= 0) return MasterResult::duplicate_account;
  const bool fast = s.portfolio.master.accounts_sorted;
  int prev_no = no_record;
  int next_no = no_record;
  if (fast) {
    bool duplicate = false;
    master::place_in_table(s.portfolio.master.accounts, l, key, -1, prev_no, next_no, duplicate);
  }
  const int keep = master::record_at(s.portfolio.master.accounts, s.portfolio.current_account);

  WriteUnit unit(s);
  if (!unit.began()) return fail(s, MasterResult::file_error);
  {
    RecordFile data(s, l.data_name, l.record_length);
    std::vector<bool> live;
    MasterResult res = master::live_records(data, l, header, s.portfolio.master.accounts, live);
    std::string damage;
    int n = -1;
    if (res == MasterResult::ok) n = master::take_record(data, l, header, live, res, damage);
    if (res == MasterResult::ok && !fast)
      res = master::find_place_on_disk(data, l, header, key, -1, prev_no, next_no, damage);
    if (res == MasterResult::duplicate_symbol) res = MasterResult::duplicate_account;
    if (res == MasterResult::ok) {
      set_record_number(rec, static_cast<std::int16_t>(n));
      res = master::link_record(data, l, header, rec.bytes, prev_no, next_no);
    }
    return finish_account_change(s, unit, data, l, header, res, damage, keep);
  }
}

MasterResult delete_account(System& s, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= s.portfolio.master.accounts.size())
    return MasterResult::not_found;
  if (master::refuse_damaged_accounts(s)) return MasterResult::damaged;
  const master::ListFiles l = master::account_list_files(s);
  const int n = record_number(s.portfolio.master.accounts[static_cast<std::size_t>(index)]);
  const int keep =
      index == s.portfolio.current_account ? -1 : master::record_at(s.portfolio.master.accounts, s.portfolio.current_account);
  Bytes header;
  if (const MasterResult h = fresh_header(s, l, header); h != MasterResult::ok) return fail(s, h);

  WriteUnit unit(s);
  if (!unit.began()) return fail(s, MasterResult::file_error);
  {
    RecordFile data(s, l.data_name, l.record_length);
    std::optional<Bytes> bytes = data.read(n);
    if (!bytes) return fail(s, unit, MasterResult::file_error);
    AccountRecord rec{std::move(*bytes)};
    MasterResult res = rewrite_cash_codes(s, header, rec, "");
    std::string damage;
    if (res == MasterResult::ok) res = master::unlink_record(data, l, header, rec.bytes, damage);
    if (res == MasterResult::ok) res = master::free_record(data, l, header, rec.bytes);
    return finish_account_change(s, unit, data, l, header, res, damage, keep);
  }
}

MasterResult change_account(System& s, int index, AccountRecord edited) {
  if (index < 0 || static_cast<std::size_t>(index) >= s.portfolio.master.accounts.size() ||
      edited.bytes.size() != account_layout::length)
    return MasterResult::not_found;
  if (field_is_blank(edited.bytes, account_layout::code.offset, account_layout::code.width))
    return MasterResult::blank_account_code;
  if (master::refuse_damaged_accounts(s)) return MasterResult::damaged;
  const master::ListFiles l = master::account_list_files(s);
  const int n = record_number(s.portfolio.master.accounts[static_cast<std::size_t>(index)]);
  // A code another account has is refused before anything is written.
  if (const int same = find_account(s, code(edited)); same >= 0 && same != index)
    return MasterResult::changed_account_exists;
  const int keep = master::record_at(s.portfolio.master.accounts, s.portfolio.current_account);
  Bytes header;
  if (const MasterResult h = fresh_header(s, l, header); h != MasterResult::ok) return fail(s, h);
  const bool fast = s.portfolio.master.accounts_sorted;

  WriteUnit unit(s);
  if (!unit.began()) return fail(s, MasterResult::file_error);
  {
    RecordFile data(s, l.data_name, l.record_length);
    std::optional<Bytes> bytes = data.read(n);
    if (!bytes) return fail(s, unit, MasterResult::file_error);
    // The file's record with the edited code and include flag: the links,
    // the cash chain and its latest date stay as the cash register keeps them.
    AccountRecord rec{std::move(*bytes)};
    const AccountRecord before = rec;
    set_code(rec, code(edited));
    set_included(rec, included(edited));
    const ByteView key = master::key_of(rec.bytes, l.key);
    const bool moved = code(rec) != code(before);
    MasterResult res = MasterResult::ok;
    std::string damage;
    int prev_no = no_record;
    int next_no = no_record;
    if (moved && fast) {
      bool duplicate = false;  // refused above
      master::place_in_table(s.portfolio.master.accounts, l, key, index, prev_no, next_no, duplicate);
    }
    if (res == MasterResult::ok && moved) res = rewrite_cash_codes(s, header, before, code(rec));
    if (res == MasterResult::ok && moved) res = master::unlink_record(data, l, header, rec.bytes, damage);
    if (res == MasterResult::ok && moved && !fast) {
      res = master::find_place_on_disk(data, l, header, key, n, prev_no, next_no, damage);
      if (res == MasterResult::duplicate_symbol) res = MasterResult::changed_account_exists;
    }
    if (res == MasterResult::ok)
      res = moved ? master::link_record(data, l, header, rec.bytes, prev_no, next_no)
                  : (data.write(rec.bytes, n) < 0 ? MasterResult::file_error : MasterResult::ok);
    return finish_account_change(s, unit, data, l, header, res, damage, keep);
  }
}

}  // namespace orx
