// buy.inf, buy.tr, the lot chains and the closing chains (see
// transactions.h).  Every change reads buy.inf afresh, runs in its own
// write unit and writes buy.inf at the end; the caller's records and the
// header in memory change only once the unit has committed.
#include "portfolio/transactions.h"

#include "core/text.h"
#include "portfolio/chains.h"
#include "portfolio/master_io.h"

namespace orx {

using chain::ChainEnds;
using master::RecordFile;

namespace {

std::string header_name(const System& s) { return master::portfolio_path(s, "buy.inf"); }

RecordFile buy_file(System& s) {
  return RecordFile(s, s.settings.buy_tr_name, static_cast<int>(transaction_layout::length));
}

// buy.inf as the disk has it.
MasterResult read_header(System& s, TransactionHeader& out) {
  // A missing buy.inf counts as an empty file, count 0 and no free record, so the first change can
  // start from nothing. A negative total is a failure to read and must not pass for that empty
  // state, or record numbers would start again from 0.
  RecordFile f(s, header_name(s), static_cast<int>(transaction_header_layout::length));
  const int total = f.record_total();
  if (total < 0) return MasterResult::file_error;
  if (f.presence() == master::Presence::missing) {
    out = TransactionHeader{};
    return MasterResult::ok;
  }
  // A file that exists but holds no whole record is damage, not an empty file: its count is
  // unknown, while buy.tr may hold lots.
  if (total < 1) {
    s.portfolio.master.damage = "buy.inf: the header file is too short";
    return MasterResult::damaged;
  }
  std::optional<Bytes> rec = f.read(0);
  if (!rec) return MasterResult::file_error;
  TransactionHeader h;
  h.bytes = std::move(*rec);
  // The count is a signed 16-bit number, so the stored bytes FF FF read as -1 and are refused
  // here, before the count can bound a chain walk.
  if (record_count(h) < 0) {
    s.portfolio.master.damage = "buy.inf: the header counts " + std::to_string(record_count(h)) + " records";
    return MasterResult::damaged;
  }
  // Set only on success: after a failure the caller's header is as it was.
  out = std::move(h);
  return MasterResult::ok;
}

// A failed close outweighs a good write, as the header may then not have reached the disk.
int write_header(System& s, const TransactionHeader& h) {
  RecordFile f(s, header_name(s), static_cast<int>(transaction_header_layout::length));
  const int r = f.write(h.bytes, 0);
  return f.close() < 0 ? -1 : r;
}

bool valid_portfolio(const System& s, int portfolio) {
  return portfolio >= 0 && static_cast<std::size_t>(portfolio) < s.portfolio.master.portfolios.size();
}

// Indexes the portfolio list without a test, so callers check valid_portfolio first. The owner
// text names the chain for a damage message.
ChainEnds lot_ends(const System& s, int portfolio, const HoldingRecord& h) {
  ChainEnds e;
  e.head = first_lot(h);
  e.tail = last_lot(h);
  e.owner = "the lots of " + trimmed_right(symbol(h)) + " in " +
            trimmed_right(code(s.portfolio.master.portfolios[static_cast<std::size_t>(portfolio)]));
  return e;
}


// The ends are ints in the chain code and 16-bit links in the record; -1, no record, survives the
// cast.
void set_lot_ends(HoldingRecord& h, const ChainEnds& e) {
  set_first_lot(h, static_cast<std::int16_t>(e.head));
  set_last_lot(h, static_cast<std::int16_t>(e.tail));
}

// A change of the holding's chain: the kept count of its lots goes.
void forget_count(System& s, int portfolio, const HoldingRecord& h) {
  s.portfolio.forget_count(code(s.portfolio.master.portfolios[static_cast<std::size_t>(portfolio)]),
                           security_number(h));
}

// The current portfolio's holding table follows a written holding.
void follow_holding(System& s, int portfolio, const HoldingRecord& h) {
  // Only the current portfolio's holdings are in memory, so a holding of another portfolio has
  // nothing to update. Called after the commit, so the table does not show a change that was
  // undone.
  if (portfolio != s.portfolio.current_portfolio) return;
  for (HoldingRecord& held : s.portfolio.master.holdings)
    if (security_number(held) == security_number(h)) held = h;
}

// One change of buy.tr: the unit, the fresh header, the file.
class Change {
 public:
  explicit Change(System& s) : s_(s), file_(buy_file(s)) {}

  // Begins the unit and reads the header.  ok or the failure.
  MasterResult begin() {
    // The unit starts here and not in the constructor, so that a failure to begin can be returned
    // as a result.
    unit_.emplace(s_);
    if (!unit_->began()) return MasterResult::file_error;
    const MasterResult r = read_header(s_, header_);
    if (r != MasterResult::ok) return r;
    // The free list works on its own copy of the count and free head. Taking and freeing records
    // moves these, and finish() puts them back into the header.
    free_.count = record_count(header_);
    free_.free_head = free_head(header_);
    free_.limit = s_.portfolio.master.capacity.lots;
    bound_ = chain::chain_bound(file_, free_.count);
    return bound_ < 0 ? MasterResult::file_error : MasterResult::ok;
  }
  RecordFile& file() { return file_; }
  int bound() const { return bound_; }
  chain::FreeList& free_list() { return free_; }
  // What the change found damaged. It stays here until fail() hands it to the master lists, where
  // the screens read it.
  std::string damage;

  // A new record number, or -1 with `r` set.
  int take(MasterResult& r) { return chain::take_record(file_, chain::lot_chain(), bound_, free_, r, damage); }

  // Writes buy.inf and commits.  ok, or the failure (the unit undone).
  MasterResult finish(MasterResult r) {
    // buy.tr is closed before buy.inf is written, so a failed close still turns the whole change
    // into a failure. Callers pass their result in even when it is already a failure: the unit is
    // then undone here.
    if (r == MasterResult::ok && file_.close() < 0) r = MasterResult::file_error;
    if (r == MasterResult::ok) {
      set_record_count(header_, static_cast<std::int16_t>(free_.count));
      set_free_head(header_, static_cast<std::int16_t>(free_.free_head));
      if (write_header(s_, header_) < 0) r = MasterResult::file_error;
    }
    if (r == MasterResult::ok) {
      // The header in memory follows only a commit that succeeded, so it does not count records
      // that the disk lacks.
      if (unit_->commit() < 0) r = MasterResult::file_error;
      else s_.portfolio.transaction_header = header_;
    }
    if (r != MasterResult::ok) fail(r);
    return r;
  }

  // A change left without finish() is undone here. After finish() the unit is no longer open and
  // nothing happens.
  ~Change() {
    if (unit_ && unit_->is_open()) fail(MasterResult::file_error);
  }

 private:
  // Undoes the unit (when the commit has not already) and reads the header
  // again; the damage found stays the one to show.
  void fail(MasterResult) {
    file_.release();
    // Replaced only when this change has a text of its own: read_header puts its damage straight
    // into the master lists, and an empty text would wipe it out.
    if (!damage.empty()) s_.portfolio.master.damage = damage;
    if (unit_) unit_->abandon();
    // Reading the header again can set a damage text itself, so the first one is kept aside and
    // put back.
    const std::string kept = s_.portfolio.master.damage;
    master::reread(load_transaction_header(s_));
    s_.portfolio.master.damage = kept;
  }

  System& s_;
  RecordFile file_;
  TransactionHeader header_;
  chain::FreeList free_;
  int bound_ = 0;
  // Declared last and so destroyed first, while the file and the system reference still exist.
  // Empty until begin(), which is why the destructor and fail() test it.
  std::optional<WriteUnit> unit_;  // the change's unit, from begin()
};

// Reads lot `n` of buy.tr for a change: inside the file, carrying its own
// number.
MasterResult read_lot(Change& c, int n, TransactionRecord& out) {
  return chain::read_own_record(c.file(), chain::lot_chain(), c.bound(), n, out.bytes, c.damage);
}

}  // namespace

// The lot itself stands before its first closing. Lot 12 with closings 40 and 57 gives head 40,
// tail 57 and head_prev 12, the number record 40 must hold as its previous closing.
ChainEnds closing_ends(const TransactionRecord& lot) {
  ChainEnds e;
  e.head = first_closing(lot);
  e.tail = last_closing(lot);
  e.head_prev = record_number(lot);
  e.owner = "the closings of lot " + std::to_string(record_number(lot));
  return e;
}

// ------------------------------------------------------- buy.inf, buy.tr

MasterResult load_transaction_header(System& s) {
  // Read into a local header, so a failed load leaves the one in memory as it was.
  TransactionHeader h;
  const MasterResult r = read_header(s, h);
  if (r == MasterResult::ok) s.portfolio.transaction_header = std::move(h);
  return r;
}

int write_transaction_header(System& s) { return write_header(s, s.portfolio.transaction_header); }

std::optional<TransactionRecord> read_transaction(System& s, int record) {
  RecordFile f = buy_file(s);
  // A failed total is negative, so the second test refuses every record then as well. The caller
  // gets nullopt alike for a number outside the file and for a failed read.
  if (record < 0 || record >= f.record_total()) return std::nullopt;
  std::optional<Bytes> b = f.read(record);
  if (!b) return std::nullopt;
  return TransactionRecord{std::move(*b)};
}

int write_transaction(System& s, const TransactionRecord& r) {
  s.portfolio.counted.clear();  // whose lot it is is not known here
  RecordFile f = buy_file(s);
  // The record goes to the place its own number field names, so that number must be set before the
  // call.
  const int w = f.write(r.bytes, record_number(r));
  return f.close() < 0 ? -1 : w;
}

bool transaction_file_full(const System& s) {
  // Judged by the header in memory, without reading the disk. With capacity 500, count 500 and
  // free head -1 the file is full; with free head 37 it is not, as a freed record can be used
  // again. The limit 32767 is the largest count the 16-bit field can hold.
  const TransactionHeader& h = s.portfolio.transaction_header;
  if (free_head(h) != no_record) return false;
  return record_count(h) >= s.portfolio.master.capacity.lots || record_count(h) >= 32767;
}

// ------------------------------------------------------------ the chains

namespace {

MasterResult walk_into(System& s, const chain::ChainLayout& l, const ChainEnds& ends, int capacity,
                       std::vector<TransactionRecord>& out) {
  // Cleared before the header is read, so a failure there leaves an empty list and not the
  // previous chain's records.
  out.clear();
  TransactionHeader h;
  if (const MasterResult r = read_header(s, h); r != MasterResult::ok) return r;
  RecordFile f = buy_file(s);
  chain::ChainWalk w = chain::walk_chain(f, l, chain::chain_bound(f, record_count(h)), ends, capacity);
  out.reserve(w.records.size());
  // The records are handed over before the result is looked at, so on damage the list may hold
  // part of a chain: callers must test the result. With no Change here to carry it, the damage
  // text goes straight to the master lists.
  for (Bytes& b : w.records) out.push_back(TransactionRecord{std::move(b)});
  if (!w.damage.empty()) s.portfolio.master.damage = w.damage;
  return w.result;
}

}  // namespace

MasterResult load_lots(System& s, const HoldingRecord& holding, std::vector<TransactionRecord>& out) {
  ChainEnds e;
  e.head = first_lot(holding);
  e.tail = last_lot(holding);
  // No portfolio is passed in, so a damage message can name only the symbol.
  e.owner = "the lots of " + trimmed_right(symbol(holding));
  return walk_into(s, chain::lot_chain(), e, std::max(s.portfolio.master.capacity.lots, 0), out);
}

MasterResult load_closings(System& s, const TransactionRecord& lot,
                           std::vector<TransactionRecord>& out) {
  // Not held to memory.inf's lot capacity: 32767 is the largest number a 16-bit link can hold.
  return walk_into(s, chain::closing_chain(), closing_ends(lot), 32767, out);
}

MasterResult load_closings_of(System& s, const std::vector<TransactionRecord>& lots,
                              std::vector<std::vector<TransactionRecord>>& out) {
  // One list for each lot from the start, so out[i] belongs to lots[i]; after a stop, the lots not
  // reached keep empty lists.
  out.assign(lots.size(), {});
  TransactionHeader h;
  if (const MasterResult r = read_header(s, h); r != MasterResult::ok) return r;
  RecordFile f = buy_file(s);
  // One header read and one open file serve all the lots, where calling load_closings for each
  // would repeat both.
  const int bound = chain::chain_bound(f, record_count(h));
  for (std::size_t i = 0; i < lots.size(); ++i) {
    chain::ChainWalk w = chain::walk_chain(f, chain::closing_chain(), bound, closing_ends(lots[i]), 32767);
    out[i].reserve(w.records.size());
    for (Bytes& b : w.records) out[i].push_back(TransactionRecord{std::move(b)});
    if (!w.damage.empty()) s.portfolio.master.damage = w.damage;
    if (w.result != MasterResult::ok) return w.result;
  }
  return MasterResult::ok;
}

// Works on copies of the lot and the holding. The caller's own take the new number, links and
// chain ends only after the commit, so after a failure the caller still holds records that match
// the disk.
MasterResult insert_lot(System& s, int portfolio, HoldingRecord& holding, TransactionRecord& lot) {
  if (!valid_portfolio(s, portfolio) || lot.bytes.size() != transaction_layout::length)
    return MasterResult::not_found;
  forget_count(s, portfolio, holding);
  Change c(s);
  MasterResult r = c.begin();
  ChainEnds ends = lot_ends(s, portfolio, holding);
  TransactionRecord rec = lot;
  if (r == MasterResult::ok) r = chain::check_ends(c.file(), chain::lot_chain(), c.bound(), ends, c.damage);
  int prev_no = no_record;
  int next_no = no_record;
  // A lot dated on or after the holding's last lot date goes at the
  // chain's end (its end was checked above): the lots are kept in date
  // order and no lot is dated after that date, so that is where the walk
  // would put it.  Any other finds its place in the walked chain.
  const bool later = ends.tail != no_record &&
                     !field_is_blank(holding.bytes, holding_layout::last_lot_date.offset,
                                     holding_layout::last_lot_date.width) &&
                     date_key(date_a(rec)) >= date_key(last_lot_date(holding));
  // With a last lot date of 03/15/95, a lot dated 03/15/95 or later goes after the tail and
  // next_no stays -1; one dated 02/01/95 is placed by the walk.
  if (r == MasterResult::ok && later)
    prev_no = ends.tail;
  else if (r == MasterResult::ok)
    r = chain::find_date_place(c.file(), chain::lot_chain(), c.bound(), ends, transaction_layout::date_a,
                               date_a(rec), -1, prev_no, next_no, c.damage);
  int n = -1;
  // Taken only once the place is known. If no number can be had, r carries the reason and the
  // steps below are skipped.
  if (r == MasterResult::ok) n = c.take(r);
  HoldingRecord h = holding;
  if (r == MasterResult::ok) {
    // The number must be set before linking, since the neighbours' links and the chain ends name
    // the lot by it. The closing links are cleared because a new lot has no closings, whatever the
    // caller's record held.
    set_record_number(rec, static_cast<std::int16_t>(n));
    set_prev_closing(rec, no_record);
    set_first_closing(rec, no_record);
    set_last_closing(rec, no_record);
    r = chain::link_record(c.file(), chain::lot_chain(), ends, rec.bytes, prev_no, next_no);
  }
  if (r == MasterResult::ok) {
    set_lot_ends(h, ends);
    // The last lot date only moves forward; a lot placed earlier leaves it alone. It is compared
    // through date_key because mm/dd/yy does not sort as text: 12/31/94 would come after 01/02/95.
    if (field_is_blank(h.bytes, holding_layout::last_lot_date.offset, holding_layout::last_lot_date.width) ||
        date_key(date_a(rec)) > date_key(last_lot_date(h)))
      set_last_lot_date(h, date_a(rec));
    // Written inside the unit, so the chain in buy.tr and the ends in the holding change together
    // or not at all.
    if (write_holding(s, portfolio, h) < 0) r = MasterResult::file_error;
  }
  r = c.finish(r);
  if (r != MasterResult::ok) return r;
  holding = h;
  lot = rec;
  follow_holding(s, portfolio, h);
  return r;
}

// Unlinks the lot from one holding and appends it to the other. The lot keeps its record number,
// so its closing records, which refer to it by number, need no change.
MasterResult move_lot(System& s, int from_portfolio, HoldingRecord& from, int to_portfolio,
                      HoldingRecord& to, int lot) {
  if (!valid_portfolio(s, from_portfolio) || !valid_portfolio(s, to_portfolio))
    return MasterResult::not_found;
  const bool same = from_portfolio == to_portfolio && security_number(from) == security_number(to);
  forget_count(s, from_portfolio, from);
  forget_count(s, to_portfolio, to);
  Change c(s);
  MasterResult r = c.begin();
  TransactionRecord rec;
  if (r == MasterResult::ok) r = read_lot(c, lot, rec);
  ChainEnds source = lot_ends(s, from_portfolio, from);
  if (r == MasterResult::ok)
    r = chain::unlink_record(c.file(), chain::lot_chain(), c.bound(), source, rec.bytes, c.damage);
  // Within one holding the append must start from the ends the unlink left. Moving lot 5 in the
  // chain 5, 8, 9 leaves head 8 and tail 9, and the append then gives 8, 9, 5; the ends in the
  // caller's record would still name 5 as the head.
  ChainEnds target = same ? source : lot_ends(s, to_portfolio, to);
  if (same) target.owner = source.owner;
  if (r == MasterResult::ok)
    r = chain::check_ends(c.file(), chain::lot_chain(), c.bound(), target, c.damage);
  if (r == MasterResult::ok) r = chain::append_record(c.file(), chain::lot_chain(), target, rec.bytes);
  HoldingRecord f = from;
  HoldingRecord t = to;
  if (r == MasterResult::ok) {
    // Within one holding both copies must end up equal, with the new ends and the last lot date,
    // and one write is enough.
    set_lot_ends(f, same ? target : source);
    set_lot_ends(t, target);
    if (date_key(date_a(rec)) > date_key(last_lot_date(t))) set_last_lot_date(t, date_a(rec));
    if (same) f = t;
    if (write_holding(s, from_portfolio, f) < 0 || (!same && write_holding(s, to_portfolio, t) < 0))
      r = MasterResult::file_error;
  }
  r = c.finish(r);
  if (r != MasterResult::ok) return r;
  from = f;
  to = t;
  follow_holding(s, from_portfolio, f);
  follow_holding(s, to_portfolio, t);
  return r;
}

namespace {

// Unlinks lot n from the holding's chain; with `free_it`, frees it and its
// closing records too.
MasterResult take_out_lot(System& s, int portfolio, HoldingRecord& holding, int lot, bool free_it) {
  if (!valid_portfolio(s, portfolio)) return MasterResult::not_found;
  forget_count(s, portfolio, holding);
  Change c(s);
  MasterResult r = c.begin();
  TransactionRecord rec;
  // Only the number comes from the caller; the links to undo are read from the disk.
  if (r == MasterResult::ok) r = read_lot(c, lot, rec);
  ChainEnds ends = lot_ends(s, portfolio, holding);
  if (r == MasterResult::ok)
    r = chain::unlink_record(c.file(), chain::lot_chain(), c.bound(), ends, rec.bytes, c.damage);
  if (r == MasterResult::ok && free_it) {
    // The closings are reached through the lot's own links, so they are walked and freed before
    // the lot is. They go back through the lot chain's layout because the free chain runs through
    // the next lot field, not the next closing.
    chain::ChainWalk w = chain::walk_chain(c.file(), chain::closing_chain(), c.bound(),
                                           closing_ends(rec), c.bound());
    r = w.result;
    if (!w.damage.empty()) c.damage = w.damage;
    for (std::size_t i = 0; r == MasterResult::ok && i < w.records.size(); ++i)
      r = chain::free_record(c.file(), chain::lot_chain(), c.free_list(), w.records[i]);
    if (r == MasterResult::ok) r = chain::free_record(c.file(), chain::lot_chain(), c.free_list(), rec.bytes);
  }
  HoldingRecord h = holding;
  if (r == MasterResult::ok) {
    // Only the ends change. The last lot date may now be later than any lot left, which still
    // suits insert_lot: it needs only that no lot is dated after it.
    set_lot_ends(h, ends);
    if (write_holding(s, portfolio, h) < 0) r = MasterResult::file_error;
  }
  r = c.finish(r);
  if (r != MasterResult::ok) return r;
  holding = h;
  follow_holding(s, portfolio, h);
  return r;
}

}  // namespace

// The lot and its closings are not put on the free chain, so their record numbers stay in use.
MasterResult unlink_lot(System& s, int portfolio, HoldingRecord& holding, int lot) {
  return take_out_lot(s, portfolio, holding, lot, false);
}

MasterResult delete_lot(System& s, int portfolio, HoldingRecord& holding, int lot) {
  return take_out_lot(s, portfolio, holding, lot, true);
}

// The caller passes the lot with its quantities already changed. The closing is added at the end
// of the lot's closing chain, and the lot is written in the same unit, so neither reaches the disk
// alone.
MasterResult append_closing(System& s, TransactionRecord& lot, TransactionRecord& closing) {
  if (lot.bytes.size() != transaction_layout::length ||
      closing.bytes.size() != transaction_layout::length)
    return MasterResult::not_found;
  s.portfolio.counted.clear();  // the lot's quantities change; whose lot it is is not known here
  Change c(s);
  MasterResult r = c.begin();
  TransactionRecord on_disk;
  if (r == MasterResult::ok) r = read_lot(c, record_number(lot), on_disk);
  TransactionRecord l = lot;
  TransactionRecord rec = closing;
  ChainEnds ends = closing_ends(l);
  // The caller's lot is written whole below, links included, so its closing ends must still be
  // those on disk. If the disk had last closing 57 and the caller's older copy 40, the write would
  // cut record 57 off the chain.
  if (r == MasterResult::ok &&
      (first_closing(on_disk) != ends.head || last_closing(on_disk) != ends.tail)) {
    c.damage = "buy.tr: lot " + std::to_string(record_number(lot)) +
               " heads other closing records than the disk's";
    r = MasterResult::damaged;
  }
  if (r == MasterResult::ok)
    r = chain::check_ends(c.file(), chain::closing_chain(), c.bound(), ends, c.damage);
  int n = -1;
  if (r == MasterResult::ok) n = c.take(r);
  if (r == MasterResult::ok) {
    set_record_number(rec, static_cast<std::int16_t>(n));
    // A closing record is in no lot chain, and last closing has a meaning only in a lot, so
    // whatever the caller's record held there is cleared.
    set_prev_lot(rec, no_record);
    set_next_lot(rec, no_record);
    set_last_closing(rec, no_record);
    r = chain::append_record(c.file(), chain::closing_chain(), ends, rec.bytes);
  }
  if (r == MasterResult::ok) {
    // For a lot without closings both ends were -1; after record 40 is appended both are 40.
    set_first_closing(l, static_cast<std::int16_t>(ends.head));
    set_last_closing(l, static_cast<std::int16_t>(ends.tail));
    if (c.file().write(l.bytes, record_number(l)) < 0) r = MasterResult::file_error;
  }
  r = c.finish(r);
  if (r != MasterResult::ok) return r;
  lot = l;
  closing = rec;
  return r;
}

}  // namespace orx
