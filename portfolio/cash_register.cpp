// The cash registers' chains and balances (see cash_register.h).  Every
// change reads cash.inf and the account afresh, runs in its own write unit
// and writes the account and cash.inf at the end.
#include "portfolio/cash_register.h"

#include "core/text.h"
#include "portfolio/chains.h"
#include "portfolio/master_io.h"

namespace orx {

using chain::ChainEnds;
using master::RecordFile;

namespace {

// The changes and the plain readers all get cash.tr from here, so they agree on its name and
// record length.
RecordFile cash_file(System& s) {
  return RecordFile(s, s.settings.cash_tr_name, static_cast<int>(cash_layout::length));
}

// The owner text is only for damage messages, where it names the account whose chain is broken;
// the code's padding is trimmed for that.
ChainEnds cash_ends(const AccountRecord& a) {
  ChainEnds e;
  e.head = first_cash(a);
  e.tail = last_cash(a);
  e.owner = "the cash records of account " + trimmed_right(code(a));
  return e;
}

// One change of cash.tr in one account's chain.
class Change {
 public:
  // A change runs as begin, then edits through file() and the chain functions, then finish. Once
  // begin has opened the unit, every path has to reach finish, which commits or rolls back.
  explicit Change(System& s) : s_(s), file_(cash_file(s)) {}
  // Catches a change dropped between begin and finish: a unit that is still open is abandoned and
  // the accounts are reloaded.
  ~Change() {
    if (unit_ && unit_->is_open()) fail();
  }

  // Begins the unit, reads cash.inf and the account with this code.
  MasterResult begin(std::string_view account_code) {
    // The lookup comes before the unit opens. So not_found is the one result that leaves nothing
    // to undo, and callers return on it directly; they pass any other failure to finish.
    const int index = find_account(s_, account_code);
    if (index < 0) return MasterResult::not_found;
    unit_.emplace(s_);
    if (!unit_->began()) return MasterResult::file_error;
    header_ = s_.portfolio.master.cash_header.bytes;
    MasterResult r = master::read_list_header(s_, master::account_list_files(s_), header_);
    if (r != MasterResult::ok) return r;
    // Working copies of the record count and the free-list head. Taking and freeing records alter
    // these, and finish puts them back into the header.
    free_.count = get_i16(header_, cash_header_layout::cash_count.offset);
    free_.free_head = get_i16(header_, cash_header_layout::cash_free_head.offset);
    // The exclusive upper limit for record numbers in this change: the balance walk refuses any
    // link at or above it.
    bound_ = chain::chain_bound(file_, free_.count);
    if (bound_ < 0) return MasterResult::file_error;
    // The account's record number in cash.idx, which is not its position in the list.
    const int n = record_number(s_.portfolio.master.accounts[static_cast<std::size_t>(index)]);
    RecordFile idx(s_, s_.settings.cash_idx_name, static_cast<int>(account_layout::length));
    std::optional<Bytes> rec = idx.read(n);
    if (!rec) return MasterResult::file_error;
    account_.bytes = std::move(*rec);
    // Codes are stored at full width, so the wanted one is padded before comparing. The number and
    // the code must both agree: otherwise the list in memory and the file describe different
    // accounts, and writing the account back would overwrite the wrong one.
    std::string wanted(account_code);
    wanted.resize(account_layout::code.width, ' ');
    if (record_number(account_) != n || code(account_) != wanted) {
      damage = "cash.idx: record " + std::to_string(n) + " is not the account in the list";
      return MasterResult::damaged;
    }
    ends = cash_ends(account_);
    return MasterResult::ok;
  }

  RecordFile& file() { return file_; }
  int bound() const { return bound_; }
  const AccountRecord& account() const { return account_; }
  ChainEnds ends;
  std::string damage;
  // The record this change linked and its date: when it ends the chain,
  // the account's latest date is its date, not read back.
  std::pair<int, std::string> tail_written{no_record, ""};

  // Takes a record for new data and reports failure through r. With bound_ at 10, a record
  // numbered 10 raises it to 11, while a reused record 4 leaves it alone.
  int take(MasterResult& r) {
    const int n = chain::take_record(file_, chain::cash_chain(), bound_, free_, r, damage);
    if (n >= bound_) bound_ = n + 1;  // the new record is in the chain now
    return n;
  }
  MasterResult free(Bytes& rec) { return chain::free_record(file_, chain::cash_chain(), free_, rec); }

  // The balance of record n (0 for -1).
  MasterResult balance_of(int n, double& out) {
    out = 0.0;
    if (n == no_record) return MasterResult::ok;
    std::optional<Bytes> rec = file_.read(n);
    if (!rec) return MasterResult::file_error;
    out = balance(CashRecord{std::move(*rec)});
    return MasterResult::ok;
  }

  // Walks the balances from record `start` on, `before` being the balance
  // of the record in front of it; writes each that changed.  The changed
  // records of a run of consecutive numbers (a register filled in date
  // order is one) go out whole as one write.
  MasterResult rebalance(int start, double before) {
    // Marks each record visited. A number met twice means a loop, which would otherwise keep the
    // walk going forever.
    std::vector<bool> seen(static_cast<std::size_t>(bound_), false);
    Bytes run;
    int run_first = no_record;
    // Writes the collected records in one piece starting at run_first. An empty run counts as
    // success, so callers need not test for it.
    const auto write_run = [&] {
      if (run.empty()) return true;
      const bool ok = file_.write_part(run_first, RecordField{0, run.size()}, run) >= 0;
      run.clear();
      return ok;
    };
    for (int n = start; n != no_record;) {
      // Checked before the read and before seen is indexed. Records still waiting in the run are
      // dropped here, and finish rolls back what was already written.
      if (n < 0 || n >= bound_ || seen[static_cast<std::size_t>(n)]) {
        damage = "cash.tr, " + ends.owner + ": the chain breaks or loops at record " + std::to_string(n);
        return MasterResult::damaged;
      }
      seen[static_cast<std::size_t>(n)] = true;
      std::optional<Bytes> bytes = file_.read(n);
      if (!bytes) return MasterResult::file_error;
      CashRecord rec{std::move(*bytes)};
      const double after = balance_after(before, rec);
      // A blank balance field counts as changed even if the number read from it equals the
      // computed one, so that a real value gets stored.
      const bool changed = balance(rec) != after || field_is_blank(rec.bytes, cash_layout::balance.offset, 8);
      // The record number that would extend the run: a run from 5 holding three records expects 8.
      // If the chain goes on to 9, or record 8 is unchanged, records 5 to 7 are written first.
      const int run_next = run_first + static_cast<int>(run.size() / cash_layout::length);
      if ((!changed || n != run_next) && !write_run()) return MasterResult::file_error;
      if (changed) {
        set_balance(rec, after);
        if (run.empty()) run_first = n;
        run.insert(run.end(), rec.bytes.begin(), rec.bytes.end());
      }
      // The walk goes on past unchanged records to the chain's end, so a wrong balance further
      // along is corrected too.
      before = after;
      n = next(rec);
    }
    // The last run has no later record to push it out, so it is written here.
    return write_run() ? MasterResult::ok : MasterResult::file_error;
  }

  // Writes the account (its ends, the latest date of its last record) and
  // cash.inf, and commits.
  MasterResult finish(MasterResult r) {
    // Takes the result of the steps before it. On a failure each stage below is skipped until
    // fail(), so callers can chain their steps and hand over whatever came out.
    if (r == MasterResult::ok) {
      set_first_cash(account_, static_cast<std::int16_t>(ends.head));
      set_last_cash(account_, static_cast<std::int16_t>(ends.tail));
      // Stays empty when the chain has no records left, so an emptied account does not keep the
      // date of a deleted record.
      std::string latest;
      // Closed first: a file this change created is open for writing only.
      if (file_.close() < 0) r = MasterResult::file_error;
      // Only an insert fills tail_written. After a change or a deletion the last record is read
      // from the file instead.
      if (r == MasterResult::ok && ends.tail != no_record && ends.tail == tail_written.first) {
        latest = tail_written.second;
      } else if (r == MasterResult::ok && ends.tail != no_record) {
        std::optional<Bytes> last = file_.read(ends.tail);
        if (!last) r = MasterResult::file_error;
        else latest = date(CashRecord{std::move(*last)});
      }
      set_latest_date(account_, latest);
    }
    // Closes the file again after the read-back above. A failed close counts as a failed change,
    // before the account and cash.inf are touched.
    if (r == MasterResult::ok && file_.close() < 0) r = MasterResult::file_error;
    if (r == MasterResult::ok) {
      RecordFile idx(s_, s_.settings.cash_idx_name, static_cast<int>(account_layout::length));
      if (idx.write(account_.bytes, record_number(account_)) < 0 || idx.close() < 0)
        r = MasterResult::file_error;
    }
    if (r == MasterResult::ok) {
      put_i16(header_, cash_header_layout::cash_count.offset, static_cast<std::int16_t>(free_.count));
      put_i16(header_, cash_header_layout::cash_free_head.offset, static_cast<std::int16_t>(free_.free_head));
      if (master::write_list_header(s_, master::account_list_files(s_), header_) < 0)
        r = MasterResult::file_error;
    }
    if (r == MasterResult::ok) {
      if (unit_->commit() < 0) r = MasterResult::file_error;
    }
    if (r != MasterResult::ok) {
      fail();
      return r;
    }
    // Memory follows only after the commit, so the header and the account in the list match what
    // the files hold.
    s_.portfolio.master.cash_header.bytes = header_;
    const int index = master::index_of_record(s_.portfolio.master.accounts, record_number(account_));
    if (index >= 0) s_.portfolio.master.accounts[static_cast<std::size_t>(index)] = account_;
    return r;
  }

 private:
  // Undoes the change: lets go of cash.tr, abandons the unit and reloads the accounts, so that
  // memory is no further ahead than the files.
  void fail() {
    file_.release();
    if (!damage.empty()) s_.portfolio.master.damage = damage;
    if (unit_) unit_->abandon();
    // The message is saved and put back after the reload, so that loading the accounts cannot
    // replace the reason for this failure.
    const std::string kept = s_.portfolio.master.damage;
    // The current account is remembered by record number, because the reload may put it at another
    // index.
    const int current = master::record_at(s_.portfolio.master.accounts, s_.portfolio.current_account);
    master::reread(load_accounts(s_));
    s_.portfolio.current_account = master::index_of_record(s_.portfolio.master.accounts, current);
    s_.portfolio.master.damage = kept;
  }

  System& s_;
  RecordFile file_;
  Bytes header_;
  AccountRecord account_;
  chain::FreeList free_;
  int bound_ = 0;
  // Stays empty until begin has found the account; the destructor relies on this to tell whether
  // there is anything to abandon.
  std::optional<WriteUnit> unit_;  // the change's unit, from begin()
};

// Record n of cash.tr for a change: inside the file, its own number.
MasterResult read_own(Change& c, int n, CashRecord& out) {
  return chain::read_own_record(c.file(), chain::cash_chain(), c.bound(), n, out.bytes, c.damage);
}

// The account code a record of cash.tr carries, read outside a change.
std::optional<std::string> account_of(System& s, int record) {
  std::optional<CashRecord> r = read_cash_record(s, record);
  if (!r) return std::nullopt;
  return account_code(*r);
}

}  // namespace

// Gives nothing both for a number outside the file and for a failed read; callers cannot tell the
// two apart.
std::optional<CashRecord> read_cash_record(System& s, int record) {
  RecordFile f = cash_file(s);
  if (record < 0 || record >= f.record_total()) return std::nullopt;
  std::optional<Bytes> b = f.read(record);
  if (!b) return std::nullopt;
  return CashRecord{std::move(*b)};
}

// Stores the record under the number it carries, leaving links and balances as given. A failed
// close gives -1 even if the write itself went through.
int write_cash_record(System& s, const CashRecord& r) {
  RecordFile f = cash_file(s);
  const int w = f.write(r.bytes, record_number(r));
  return f.close() < 0 ? -1 : w;
}

MasterResult load_cash_records(System& s, const AccountRecord& account, std::vector<CashRecord>& out,
                               int capacity) {
  out.clear();
  // A copy: reading the header afresh for the walk leaves the one in memory as it was.
  Bytes header = s.portfolio.master.cash_header.bytes;
  if (const MasterResult r = master::read_list_header(s, master::account_list_files(s), header);
      r != MasterResult::ok)
    return r;
  RecordFile f = cash_file(s);
  const int bound = chain::chain_bound(f, get_i16(header, cash_header_layout::cash_count.offset));
  // A negative capacity stands for the configured limit of cash records per account.
  if (capacity < 0) capacity = s.portfolio.master.capacity.cash_per_account;
  chain::ChainWalk w = chain::walk_chain(f, chain::cash_chain(), bound, cash_ends(account), capacity);
  // The records the walk collected are handed over even when its result is not ok, so a caller has
  // to look at the result as well as the list.
  for (Bytes& b : w.records) out.push_back(CashRecord{std::move(b)});
  if (!w.damage.empty()) s.portfolio.master.damage = w.damage;
  return w.result;
}

// Each record carries the balance up to and including itself, so the account's balance is that of
// its last record and no walk is needed. An account without records has 0.
MasterResult account_balance(System& s, const AccountRecord& account, double& result) {
  result = 0.0;
  if (last_cash(account) == no_record) return MasterResult::ok;
  std::optional<CashRecord> last = read_cash_record(s, last_cash(account));
  if (!last) return MasterResult::file_error;
  // The last record must carry its own number and have no successor. If the account names 12 as
  // its last and record 12 links on to 7, its balance is not the final one and the chain is
  // reported as damaged.
  if (record_number(*last) != last_cash(account) || next(*last) != no_record) {
    s.portfolio.master.damage = "cash.tr, " + cash_ends(account).owner + ": record " +
                                std::to_string(last_cash(account)) + ", the chain's last, does not end it";
    return MasterResult::damaged;
  }
  result = balance(*last);
  return MasterResult::ok;
}

MasterResult insert_cash_record(System& s, CashRecord& rec) {
  if (rec.bytes.size() != cash_layout::length) return MasterResult::not_found;
  Change c(s);
  MasterResult r = c.begin(account_code(rec));
  if (r == MasterResult::not_found) return r;
  const chain::ChainLayout l = chain::cash_chain();
  if (r == MasterResult::ok) r = chain::check_ends(c.file(), l, c.bound(), c.ends, c.damage);
  // Both stay no_record for an empty chain. For a record added at the end only prev_no is set.
  int prev_no = no_record;
  int next_no = no_record;
  // A record dated on or after the account's latest goes at the end (its
  // end was checked above): the register is kept in date order, so that is
  // where the walk would put it.  Any other finds its place in the walked
  // chain.
  const std::string latest = latest_date(c.account());
  // With a latest date of 10 March, a record of 10 March goes straight to the end, behind the
  // others of that day, while one of 9 March is placed by the walk. A blank latest date also leads
  // to the walk.
  if (r == MasterResult::ok && c.ends.tail != no_record && latest.find_first_not_of(' ') != std::string::npos &&
      date_key(date(rec)) >= date_key(latest))
    prev_no = c.ends.tail;
  else if (r == MasterResult::ok)
    r = chain::find_date_place(c.file(), l, c.bound(), c.ends, cash_layout::date, date(rec), -1,
                               prev_no, next_no, c.damage);
  // The work is done on a copy, so the caller's record gets its number and balance only if the
  // whole change was committed.
  CashRecord out = rec;
  int n = -1;
  if (r == MasterResult::ok) n = c.take(r);
  double before = 0.0;
  if (r == MasterResult::ok) r = c.balance_of(prev_no, before);
  if (r == MasterResult::ok) {
    // The number and the balance go in before the linking, because link_record is given these
    // bytes as the new record.
    set_record_number(out, static_cast<std::int16_t>(n));
    set_balance(out, balance_after(before, out));
    r = chain::link_record(c.file(), l, c.ends, out.bytes, prev_no, next_no);
    c.tail_written = {n, date(out)};
  }
  // Only records behind the new one can have a different balance now. At the end of the chain
  // next_no is no_record and the walk does nothing.
  if (r == MasterResult::ok) r = c.rebalance(next_no, balance(out));
  r = c.finish(r);
  if (r == MasterResult::ok) rec = out;
  return r;
}

// For callers that need just the record number; every kind of failure becomes -1.
int post_cash_record(System& s, CashRecord rec) {
  if (insert_cash_record(s, rec) != MasterResult::ok) return -1;
  return record_number(rec);
}

MasterResult change_cash_record(System& s, int record, CashRecord edited) {
  if (edited.bytes.size() != cash_layout::length) return MasterResult::not_found;
  // The account comes from the stored record, not from the edited one, because the chain to change
  // is the one the record is in now.
  const std::optional<std::string> account = account_of(s, record);
  if (!account) return MasterResult::not_found;
  Change c(s);
  MasterResult r = c.begin(*account);
  if (r == MasterResult::not_found) return r;
  const chain::ChainLayout l = chain::cash_chain();
  CashRecord old;
  if (r == MasterResult::ok) r = read_own(c, record, old);
  // Taken out of the chain first, then placed again by its new date. The record keeps its number,
  // so the free list is not involved.
  if (r == MasterResult::ok) r = chain::unlink_record(c.file(), l, c.bound(), c.ends, old.bytes, c.damage);
  int prev_no = no_record;
  int next_no = no_record;
  if (r == MasterResult::ok)
    r = chain::find_date_place(c.file(), l, c.bound(), c.ends, cash_layout::date, date(edited), record,
                               prev_no, next_no, c.damage);
  if (r == MasterResult::ok) {
    // The account and the number are forced back to the stored ones: an edit cannot move a record
    // to another account's chain or to another place in the file.
    set_account_code(edited, *account);
    set_record_number(edited, static_cast<std::int16_t>(record));
    r = chain::link_record(c.file(), l, c.ends, edited.bytes, prev_no, next_no);
  }
  // A new date can move the record either way, so the first balance affected may be at its old
  // place or its new one. Starting at the head with 0 covers both.
  if (r == MasterResult::ok) r = c.rebalance(c.ends.head, 0.0);
  return c.finish(r);
}

MasterResult delete_cash_record(System& s, int record) {
  const std::optional<std::string> account = account_of(s, record);
  if (!account) return MasterResult::not_found;
  Change c(s);
  MasterResult r = c.begin(*account);
  if (r == MasterResult::not_found) return r;
  const chain::ChainLayout l = chain::cash_chain();
  CashRecord old;
  if (r == MasterResult::ok) r = read_own(c, record, old);
  // Noted before the unlinking, which moves the chain's head when the first record goes.
  const bool first = c.ends.head == record;
  if (r == MasterResult::ok) r = chain::unlink_record(c.file(), l, c.bound(), c.ends, old.bytes, c.damage);
  // The neighbours are read from old before free() is handed its bytes. In a chain 3, 8, 5
  // deleting 8 takes the balance of 3 and rebalances from 5; deleting 3 starts at 8 with 0.
  const int successor = next(old);
  double before = 0.0;
  if (r == MasterResult::ok && !first) r = c.balance_of(prev(old), before);
  if (r == MasterResult::ok) r = c.free(old.bytes);
  if (r == MasterResult::ok) r = c.rebalance(successor, before);
  return c.finish(r);
}

}  // namespace orx
