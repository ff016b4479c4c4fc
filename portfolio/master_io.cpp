// Record files and the linked lists of the master files (see master_io.h).
#include "portfolio/master_io.h"

#include <cstdio>

namespace orx::master {

// ------------------------------------------------------------ RecordFile

RecordFile::RecordFile(CoreState& s, std::string dos_name, int record_length)
    : s_(s), file_(record_length) {
  set_file_name(file_, "", dos_name);
}

RecordFile::~RecordFile() { release(); }

// Keeps three answers apart, so that a disk that could not reply is not taken for a missing file:
// a missing header is read as an empty list, and a missing data file may be created.
Presence presence_of(CoreState& s, const std::string& dos_name) {
  DataFile f;
  set_file_name(f, "", dos_name);
  switch (file_exists(s, f, false)) {
    case 1: return Presence::present;
    case 0: return Presence::missing;
    default: return Presence::unknown;  // the dialog has been shown
  }
}

Presence RecordFile::presence() {
  // An open stream already proves that the file is there, so the disk is asked only while the file
  // is closed.
  return file_.stream ? Presence::present : presence_of(s_, file_.name);
}

// Only whole records count: 100 bytes at a record length of 36 give 2. A missing file counts as 0,
// and -1 means that the size could not be learned, so callers test for a negative result before
// they use the number.
int RecordFile::record_total() {
  const Presence p = presence();
  if (p == Presence::missing) return 0;
  if (p == Presence::unknown || file_.record_length <= 0) return -1;
  DataFile probe;  // the open file keeps its position
  set_file_name(probe, "", file_.name);
  const std::int64_t size = file_length(s_, probe, false);
  if (size < 0) return -1;
  // The cap of 1048576 keeps the 64-bit quotient inside an int and is far above any number a
  // 16-bit link can hold.
  return static_cast<int>(std::min<std::int64_t>(size / file_.record_length, 1 << 20));
}

int RecordFile::open(bool create_missing) {
  if (file_.stream) return 0;
  const Presence p = presence();
  if (p == Presence::missing) return create_missing ? open_create(s_, file_, false) : -1;
  // Present, or the disk could not say: the file layer's recovery decides.
  return create_missing ? open_update(s_, file_, false) : open_read(s_, file_, false);
}

// A read leaves a missing file missing and returns nullopt, while the write methods below open
// with create_missing and so make the file.
std::optional<Bytes> RecordFile::read(int record) {
  if (record < 0 || open(false) < 0) return std::nullopt;
  return read_record(s_, file_, record, false);
}

int RecordFile::write(ByteView rec, int record) {
  if (record < 0 || open(true) < 0) return -1;
  return write_record(s_, file_, rec, record, false);
}

// Changes one number of a record on disk and leaves its other bytes alone, which is how a
// neighbour's link is set without reading that neighbour first. The field must be two bytes wide,
// because write_part passes on the field's own width.
int RecordFile::write_i16(int record, RecordField field, std::int16_t value) {
  Bytes two(2);
  put_i16(two, 0, value);
  return write_part(record, field, two);
}

int RecordFile::write_part(int record, RecordField field, ByteView bytes) {
  if (record < 0 || open(true) < 0) return -1;
  return write_record_part(s_, file_, bytes, record, static_cast<int>(field.offset),
                           static_cast<int>(field.width), false);
}

// Unlike open(true), this calls open_create whether or not the file exists, and it first drops a
// stream that is still open.
int RecordFile::create() {
  file_.stream.reset();
  return open_create(s_, file_, false);
}

int RecordFile::close() { return close_file(s_, file_, true); }

// ------------------------------------------------------------------ names

std::string portfolio_path(const System& s, std::string_view name) {
  return s.settings.portfolio_dir + std::string(name);
}

// Describes the security list by names, lengths and field positions, so that the header, walk,
// link and free-chain functions below serve this list and the account list with the same code.
ListFiles security_list_files(const System& s) {
  ListFiles l;
  l.header_name = portfolio_path(s, "symbol.inf");
  l.data_name = portfolio_path(s, "symbol.dat");
  l.header_length = static_cast<int>(security_header_layout::length);
  l.record_length = static_cast<int>(security_layout::length);
  l.key = security_layout::symbol;
  l.prev = security_layout::prev;
  l.next = security_layout::next;
  l.record_number = security_layout::record_number;
  l.count = security_header_layout::record_count;
  l.head = security_header_layout::head;
  l.tail = security_header_layout::tail;
  l.free_head = security_header_layout::free_head;
  l.what = "symbol.dat";
  return l;
}

ListFiles account_list_files(const System& s) {
  ListFiles l;
  l.header_name = portfolio_path(s, "cash.inf");
  // This name is taken from the settings as it stands, whereas the other three list files are
  // joined to the portfolio directory.
  l.data_name = s.settings.cash_idx_name;
  l.header_length = static_cast<int>(cash_header_layout::length);
  l.record_length = static_cast<int>(account_layout::length);
  l.key = account_layout::code;
  l.prev = account_layout::prev;
  l.next = account_layout::next;
  l.record_number = account_layout::record_number;
  l.count = cash_header_layout::account_count;
  l.head = cash_header_layout::account_head;
  l.tail = cash_header_layout::account_tail;
  l.free_head = cash_header_layout::account_free_head;
  l.what = "cash.idx";
  return l;
}

Bytes padded_key(std::string_view text, std::size_t width) {
  Bytes key(width);
  put_text(key, 0, width, text);
  return key;
}

// ---------------------------------------------------------------- headers

namespace {

std::int16_t field16(ByteView b, RecordField f) { return get_i16(b, f.offset); }
void set16(ByteSpan b, RecordField f, int v) { put_i16(b, f.offset, static_cast<std::int16_t>(v)); }

// Formats without a second %d may be passed the same arguments, since snprintf ignores surplus
// ones. A text longer than 159 characters is cut to fit the buffer.
std::string text_printf(const char* format, const std::string& what, int a, int b = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, format, what.c_str(), a, b);
  return buf;
}

}  // namespace

// Replaces header only when a usable one was read; on damage, a file error or a missing file the
// caller's bytes stay as they were. The caller must therefore pass in a valid empty header.
MasterResult read_list_header(System& s, const ListFiles& l, Bytes& header) {
  RecordFile f(s, l.header_name, l.header_length);
  const int total = f.record_total();
  if (total < 0) return MasterResult::file_error;
  // This has to come before the test for a short file, because record_total gives 0 for a missing
  // file as well as for an empty one.
  if (f.presence() == Presence::missing) return MasterResult::ok;  // no file yet: the empty header stands
  if (total < 1) {
    s.portfolio.master.damage = text_printf("%s: the header file is too short", l.what, 0);
    return MasterResult::damaged;
  }
  std::optional<Bytes> rec = f.read(0);
  if (!rec) return MasterResult::file_error;
  const int count = field16(*rec, l.count);
  if (count < 0) {
    s.portfolio.master.damage = text_printf("%s: the header counts %d records", l.what, count);
    return MasterResult::damaged;
  }
  header = std::move(*rec);
  return MasterResult::ok;
}

// The file is closed even when the write failed, and a failure of either step gives -1.
int write_list_header(System& s, const ListFiles& l, const Bytes& header) {
  RecordFile f(s, l.header_name, l.header_length);
  const int r = f.write(header, 0);
  return f.close() < 0 ? -1 : r;
}

// ------------------------------------------------------------------ walks

int list_bound(RecordFile& f, const ListFiles& l, ByteView header) {
  const int total = f.record_total();
  // The smaller number wins, so a link is accepted only if both the header and the file cover it.
  // With a count of 10 and 8 records in the file, the valid links are 0 to 7.
  return total < 0 ? -1 : std::min<int>(field16(header, l.count), total);
}

namespace {

// A link is a record number inside the bound, or -1.
bool link_ok(int link, int bound) { return link == no_record || (link >= 0 && link < bound); }

}  // namespace

// Follows the next links from the head and returns the records in list order. Each one is checked
// before it is kept, so on damage or a file error w.records still holds the good part read so far,
// with complete set to false.
Walk walk_list(RecordFile& f, const ListFiles& l, ByteView header,
               int capacity) {
  Walk w;
  const int bound = list_bound(f, l, header);
  if (bound < 0) {
    w.result = MasterResult::file_error;
    w.complete = false;
    return w;
  }
  w.bound = bound;
  std::vector<bool> seen(static_cast<std::size_t>(std::max(bound, 0)), false);
  int n = field16(header, l.head);
  int previous = no_record;
  auto damaged = [&](std::string text) {
    w.result = MasterResult::damaged;
    w.complete = false;
    w.damage = std::move(text);
    return w;
  };
  while (n != no_record) {
    if (!link_ok(n, bound))
      return damaged(text_printf("%s: a link names record %d, outside the file", l.what, n));
    if (seen[static_cast<std::size_t>(n)])
      return damaged(text_printf("%s: record %d comes back, the list loops", l.what, n));
    // Tested before the next record is read, so a list of exactly capacity records ends normally
    // and only a further link counts as damage.
    if (static_cast<int>(w.records.size()) >= capacity)
      return damaged(text_printf("%s: more than %d records in the list; the first %d are loaded",
                                 l.what, capacity, capacity));
    std::optional<Bytes> rec = f.read(n);
    if (!rec) {
      w.result = MasterResult::file_error;
      w.complete = false;
      return w;
    }
    // The number stored in a record must match its position, because linking, unlinking and
    // freeing take the position to write to from that field.
    if (field16(*rec, l.record_number) != n)
      return damaged(text_printf("%s: record %d carries the number %d", l.what, n,
                                 field16(*rec, l.record_number)));
    if (field16(*rec, l.prev) != previous)
      return damaged(text_printf("%s: record %d does not link back to record %d", l.what, n,
                                 previous));
    seen[static_cast<std::size_t>(n)] = true;
    previous = n;
    n = field16(*rec, l.next);
    w.records.push_back(std::move(*rec));
  }
  // previous now holds the last record reached. For the chain 2, 0, 1 the header's tail must be 1;
  // for an empty list previous is still no_record, and the tail must be no_record too.
  if (field16(header, l.tail) != previous)
    return damaged(text_printf("%s: the list ends at record %d, the header says %d", l.what,
                               previous, field16(header, l.tail)));
  return w;
}

// Chooses the number for a new record and changes only the header in memory, so the caller has to
// write the header for the choice to last. With no free record and a count of 12 it returns 12 and
// sets the count to 13; with free head 4, whose next is 7, it returns 4 and makes 7 the free head.
int take_record(RecordFile& f, const ListFiles& l, Bytes& header,
                const std::vector<bool>& live, MasterResult& result, std::string& damage) {
  const int bound = list_bound(f, l, header);
  if (bound < 0) {
    result = MasterResult::file_error;
    return -1;
  }
  const int free = field16(header, l.free_head);
  if (free == no_record) {
    const int count = field16(header, l.count);
    // The count is a signed 16-bit number, so 32767 cannot be raised. The highest number handed
    // out this way is 32766.
    if (count >= 32767) {
      result = MasterResult::damaged;
      damage = text_printf("%s: no record number is left", l.what, 0);
      return -1;
    }
    set16(header, l.count, count + 1);
    return count;
  }
  // A free head that is also in the live list would let the new record overwrite one in use.
  // Numbers beyond the end of live are not checked against it.
  if (!link_ok(free, bound) ||
      (static_cast<std::size_t>(free) < live.size() && live[static_cast<std::size_t>(free)])) {
    result = MasterResult::damaged;
    damage = text_printf("%s: the free chain names record %d, which is not free", l.what, free);
    return -1;
  }
  std::optional<Bytes> rec = f.read(free);
  if (!rec) {
    result = MasterResult::file_error;
    return -1;
  }
  const int after = field16(*rec, l.next);
  // A link of the free record to itself would hand out the same number again next time. The header
  // is not touched until this test has passed.
  if (!link_ok(after, bound) || after == free) {
    result = MasterResult::damaged;
    damage = text_printf("%s: the free chain breaks after record %d", l.what, free);
    return -1;
  }
  set16(header, l.free_head, after);
  return free;
}

// Puts rec between prev_no and next_no, which must be neighbours in the list; no_record on a side
// makes rec the head or the tail. The neighbours and rec go to the file, but the header changes
// only in memory. A failure part way leaves some links set, so the calls belong inside a write
// unit.
MasterResult link_record(RecordFile& f, const ListFiles& l, Bytes& header, Bytes& rec,
                         int prev_no, int next_no) {
  const int me = field16(rec, l.record_number);
  set16(rec, l.prev, prev_no);
  set16(rec, l.next, next_no);
  if (prev_no == no_record) set16(header, l.head, me);
  else if (f.write_i16(prev_no, l.next, static_cast<std::int16_t>(me)) < 0)
    return MasterResult::file_error;
  if (next_no == no_record) set16(header, l.tail, me);
  else if (f.write_i16(next_no, l.prev, static_cast<std::int16_t>(me)) < 0)
    return MasterResult::file_error;
  return f.write(rec, me) < 0 ? MasterResult::file_error : MasterResult::ok;
}

// Joins the two neighbours to each other and leaves rec itself as it is; free_record then gives it
// new links. Both sides are checked before the first write, so a result of damaged means that
// nothing was changed.
MasterResult unlink_record(RecordFile& f, const ListFiles& l, Bytes& header, const Bytes& rec,
                           std::string& damage) {
  const int bound = list_bound(f, l, header);
  if (bound < 0) return MasterResult::file_error;
  const int me = field16(rec, l.record_number);
  const int p = field16(rec, l.prev);
  const int n = field16(rec, l.next);
  if (!link_ok(p, bound) || !link_ok(n, bound) || p == me || n == me) {
    damage = text_printf("%s: record %d links outside the list", l.what, me);
    return MasterResult::damaged;
  }
  // The neighbours must point at this record, or the unlink would cut the list.
  auto points_back = [&](int other, RecordField field) -> std::optional<bool> {
    std::optional<Bytes> r = f.read(other);
    if (!r) return std::nullopt;
    return field16(*r, field) == me;
  };
  // Each side is tested with the link that should lead to this record: the next of the one before
  // and the prev of the one after. Where there is no neighbour, the header's head or tail must
  // name the record instead.
  for (auto [other, field, end] : {std::tuple{p, l.next, l.head}, std::tuple{n, l.prev, l.tail}}) {
    bool ok = true;
    if (other == no_record) {
      ok = field16(header, end) == me;
    } else {
      const std::optional<bool> back = points_back(other, field);
      if (!back) return MasterResult::file_error;
      ok = *back;
    }
    if (!ok) {
      damage = text_printf("%s: the neighbours of record %d do not link to it", l.what, me);
      return MasterResult::damaged;
    }
  }
  if (p == no_record) set16(header, l.head, n);
  else if (f.write_i16(p, l.next, static_cast<std::int16_t>(n)) < 0)
    return MasterResult::file_error;
  if (n == no_record) set16(header, l.tail, p);
  else if (f.write_i16(n, l.prev, static_cast<std::int16_t>(p)) < 0)
    return MasterResult::file_error;
  return MasterResult::ok;
}

// Puts the record at the front of the free chain, so it is the first that take_record hands out
// again. Freeing 4 with free head 7 gives 4 the next link 7, gives 7 the prev link 4 and makes 4
// the free head. The record must be unlinked first, since its old links are overwritten here.
MasterResult free_record(RecordFile& f, const ListFiles& l, Bytes& header, Bytes& rec) {
  const int me = field16(rec, l.record_number);
  const int old_free = field16(header, l.free_head);
  set16(rec, l.next, old_free);
  if (old_free != no_record && f.write_i16(old_free, l.prev, static_cast<std::int16_t>(me)) < 0)
    return MasterResult::file_error;
  set16(rec, l.prev, no_record);
  if (f.write(rec, me) < 0) return MasterResult::file_error;
  set16(header, l.free_head, me);
  return MasterResult::ok;
}

// Finds the neighbours for a key in ascending order. With records 0, 1 and 2 holding A, C and E,
// the key D gives prev 1 and next 2. The record skip is passed over as if it were not in the list,
// so a record being re-sorted is neither its own neighbour nor its own duplicate.
MasterResult find_place_on_disk(RecordFile& f, const ListFiles& l,
                                ByteView header, ByteView key, int skip, int& prev_no,
                                int& next_no, std::string& damage) {
  const int bound = list_bound(f, l, header);
  if (bound < 0) return MasterResult::file_error;
  prev_no = next_no = no_record;
  // A key that sorts after the tail goes at the end without a walk.
  const int tail = field16(header, l.tail);
  // The shortcut is not used when the tail is the skipped record, which would otherwise be
  // returned as its own predecessor. An equal key fails the comparison and goes on to the walk,
  // which reports the duplicate.
  if (tail != no_record && tail != skip && link_ok(tail, bound)) {
    std::optional<Bytes> last = f.read(tail);
    if (!last) return MasterResult::file_error;
    if (compare_keys(key_of(*last, l.key), key) < 0) {
      prev_no = tail;
      return MasterResult::ok;
    }
  }
  std::vector<bool> seen(static_cast<std::size_t>(std::max(bound, 0)), false);
  int n = field16(header, l.head);
  int last_kept = no_record;
  while (n != no_record) {
    if (!link_ok(n, bound) || seen[static_cast<std::size_t>(n)]) {
      damage = text_printf("%s: the list breaks or loops at record %d", l.what, n);
      return MasterResult::damaged;
    }
    seen[static_cast<std::size_t>(n)] = true;
    std::optional<Bytes> rec = f.read(n);
    if (!rec) return MasterResult::file_error;
    if (n != skip) {
      const int c = compare_keys(key_of(*rec, l.key), key);
      if (c == 0) return MasterResult::duplicate_symbol;  // the caller names the kind
      if (c > 0) {
        prev_no = last_kept;
        next_no = n;
        return MasterResult::ok;
      }
      last_kept = n;
    }
    n = field16(*rec, l.next);
  }
  prev_no = last_kept;
  return MasterResult::ok;
}

// Makes one holding for each record number from first up to but not including last, in number
// order, to match the positions in symbol.dat. With 3 and 5 it returns holdings for 3 and 4. A
// number that no loaded security has gets a holding made from an empty security carrying that
// number.
std::vector<HoldingRecord> fresh_holdings(const System& s, int first, int last) {
  const int count = std::max(last - first, 0);
  std::vector<int> index_of(static_cast<std::size_t>(count), -1);
  for (std::size_t i = 0; i < s.portfolio.master.securities.size(); ++i) {
    const int n = record_number(s.portfolio.master.securities[i]);
    if (n >= first && n < last) index_of[static_cast<std::size_t>(n - first)] = static_cast<int>(i);
  }
  std::vector<HoldingRecord> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const int i = index_of[static_cast<std::size_t>(k)];
    SecurityRecord none;
    set_record_number(none, static_cast<std::int16_t>(first + k));
    out.push_back(new_holding_record(i >= 0 ? s.portfolio.master.securities[static_cast<std::size_t>(i)] : none));
  }
  return out;
}

// ----------------------------------------------------------------- units

void abandon_unit(System& s) {
  // Does nothing outside a unit, so a failure found before the unit began can take the same path.
  if (in_write_unit(s)) {
    cancel_write_unit(s);
    static_cast<void>(end_write_unit(s));  // a cancelled unit ends failed, as the caller knows
  }
}

// The selection is remembered by record number, because an index may mean another security once
// the list is read again. Holdings are loaded after the securities, since there is one for each
// loaded security, and an error from the first load is the one returned.
MasterResult reload_securities(System& s) {
  const int record = s.portfolio.current_security_record;
  MasterResult r = load_securities(s);
  const MasterResult h = load_holdings(s);
  if (r == MasterResult::ok) r = h;
  select_security(s, index_of_record(s.portfolio.master.securities, record));
  return r;
}

// The portfolios come first, because the current one decides which type table and holdings are
// read after it. The record numbers are saved before any load, while the old indexes still fit
// their tables.
void reload_after_failure(System& s) {
  const std::string damage = s.portfolio.master.damage;
  const int portfolio_record = record_at(s.portfolio.master.portfolios, s.portfolio.current_portfolio);
  const int account_record = record_at(s.portfolio.master.accounts, s.portfolio.current_account);
  reread(load_portfolios(s));
  s.portfolio.current_portfolio = index_of_record(s.portfolio.master.portfolios, portfolio_record);
  if (s.portfolio.current_portfolio < 0) {
    s.portfolio.master.types.clear();
  } else {
    static_cast<void>(load_type_table(s));  // an unreadable table stays empty
  }
  reread(reload_securities(s));
  reread(load_accounts(s));
  s.portfolio.current_account = index_of_record(s.portfolio.master.accounts, account_record);
  // What went wrong first is what the user needs to read.
  if (!damage.empty()) s.portfolio.master.damage = damage;
}

// Hands r back unchanged, so a caller can end with the original error in one statement. The unit
// is given up before the tables are reloaded, so that they are not read from half-made changes.
MasterResult fail(System& s, MasterResult r) {
  abandon_unit(s);
  reload_after_failure(s);
  return r;
}

MasterResult fail(System& s, WriteUnit& unit, MasterResult r) {
  unit.abandon();
  reload_after_failure(s);
  return r;
}

// True means that the change must not go on. An incomplete list gets one new read first, so a
// passing read error does not block changes for good; if that fails as well, no portfolio stays
// current.
bool refuse_incomplete_portfolios(System& s) {
  if (s.portfolio.master.portfolios_complete) return false;
  reread(load_portfolios(s));
  if (s.portfolio.master.portfolios_complete) return false;
  clear_current_portfolio(s);
  return true;
}

bool refuse_damaged_securities(System& s) {
  if (s.portfolio.master.securities_complete) return false;
  reread(reload_securities(s));
  if (s.portfolio.master.securities_complete) return false;
  // A load that ended in a file error may leave no description, so this text gives the user
  // something to read. A description that is already there is kept.
  if (s.portfolio.master.damage.empty()) s.portfolio.master.damage = "symbol.dat is damaged: the list is not changed";
  return true;
}

bool refuse_damaged_accounts(System& s) {
  if (s.portfolio.master.accounts_complete) return false;
  reread(load_accounts(s));
  if (s.portfolio.master.accounts_complete) return false;
  if (s.portfolio.master.damage.empty()) s.portfolio.master.damage = "cash.idx is damaged: the list is not changed";
  return true;
}

}  // namespace orx::master
