// Inside the master files: record files opened once per operation, and the
// doubly linked lists with free chains that symbol.dat and cash.idx share.
//
// A list is described by a ListFiles: its data file, its header file and
// where the links and counts sit.  The walks here never trust a link: a
// link outside the file, a record met twice, a prev that does not point
// back or a record whose own number is not its position stops the walk
// with MasterResult::damaged and a description.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "portfolio/master_files.h"

namespace orx::master {

// Whether a file is there.  `unknown`: the question itself failed (a disk
// error), which must never be taken for a missing file.
enum class Presence { present, missing, unknown };
Presence presence_of(CoreState& s, const std::string& dos_name);

// A fixed-record file for the length of one operation.  It opens on first
// use (a write creates a missing file) and closes when it goes.
class RecordFile {
 public:
  RecordFile(CoreState& s, std::string dos_name, int record_length);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  const std::string& name() const { return file_.name; }
  Presence presence();
  // Whole records in the file: 0 when it is missing, -1 when the disk
  // cannot tell.
  [[nodiscard]] int record_total();
  [[nodiscard]] std::optional<Bytes> read(int record);
  [[nodiscard]] int write(ByteView rec, int record);
  int write_i16(int record, RecordField field, std::int16_t value);
  [[nodiscard]] int write_part(int record, RecordField field, ByteView bytes);
  // Creates (or empties) the file now.  0 or -1.
  [[nodiscard]] int create();
  [[nodiscard]] int close();
  // Closes without a status, as release_file does: after reading, or after
  // a failure the caller reports already.
  void release() { release_file(s_, file_); }

 private:
  [[nodiscard]] int open(bool create_missing);
  CoreState& s_;
  DataFile file_;
};

// Full DOS names of the master files.
std::string portfolio_path(const System& s, std::string_view name);

// The layout of one linked list and its header.
struct ListFiles {
  std::string header_name;  // full DOS names
  std::string data_name;
  int header_length = 0;
  int record_length = 0;
  RecordField key;
  RecordField prev;
  RecordField next;
  RecordField record_number;
  RecordField count;      // in the header: records ever allocated
  RecordField head;
  RecordField tail;
  RecordField free_head;
  std::string what;       // "symbol.dat", for the damage texts
};

ListFiles security_list_files(const System& s);
ListFiles account_list_files(const System& s);

// Reads the header (a missing header file is an empty list).  ok,
// file_error or damaged (a short or impossible header).
[[nodiscard]] MasterResult read_list_header(System& s, const ListFiles& l, Bytes& header);
[[nodiscard]] int write_list_header(System& s, const ListFiles& l, const Bytes& header);

// The records a walk reached.
struct Walk {
  MasterResult result = MasterResult::ok;
  std::vector<Bytes> records;
  bool complete = true;  // reached the end of the list
  std::string damage;
  int bound = 0;         // the list_bound the links were checked against
};

// Records the list's links may name: below the header count and inside
// the file; -1 when the file's size cannot be read.
[[nodiscard]] int list_bound(RecordFile& f, const ListFiles& l, ByteView header);

// Walks the list from its head, at most `capacity` records.
Walk walk_list(RecordFile& f, const ListFiles& l, ByteView header, int capacity);

// The record number for a new record: the free head (which must not be a
// live record: `live` marks the live record numbers) or the count, which
// then grows.  Updates the header in memory.  -1 with `result` set when
// the free chain is damaged.
[[nodiscard]] int take_record(RecordFile& f, const ListFiles& l, Bytes& header,
                const std::vector<bool>& live, MasterResult& result, std::string& damage);

// Links rec (with its record number set) between prev_no and next_no (-1:
// the list's ends) and writes it; the header changes in memory.
[[nodiscard]] MasterResult link_record(RecordFile& f, const ListFiles& l, Bytes& header, Bytes& rec,
                         int prev_no, int next_no);
// Takes rec out of the list (its neighbours are checked to point at it).
[[nodiscard]] MasterResult unlink_record(RecordFile& f, const ListFiles& l, Bytes& header, const Bytes& rec,
                           std::string& damage);
// Puts an unlinked rec on the free chain and writes it.
[[nodiscard]] MasterResult free_record(RecordFile& f, const ListFiles& l, Bytes& header, Bytes& rec);

// Where a key goes in a list held on disk only: walks it (the tail first,
// so a key that sorts last costs one read).  prev_no / next_no of the new
// place; duplicate when a live record other than `skip` has the key.
[[nodiscard]] MasterResult find_place_on_disk(RecordFile& f, const ListFiles& l,
                                ByteView header, ByteView key, int skip, int& prev_no,
                                int& next_no, std::string& damage);

// The key of a record as a view.
inline ByteView key_of(ByteView rec, RecordField key) { return rec.subspan(key.offset, key.width); }
inline int compare_keys(ByteView a, ByteView b) {
  return std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
}

// A key given as text, blank-padded or cut to the field's width.
Bytes padded_key(std::string_view text, std::size_t width);

// Where a key goes in a sorted in-memory table of records (each with
// .bytes), the record at index `skip` left out.  Returns the index the key
// would take (upper bound) and sets prev_no / next_no to the record numbers
// of its neighbours; `duplicate` when another record has the key.
template <class Rec>
int place_in_table(const std::vector<Rec>& table, const ListFiles& l, ByteView key, int skip,
                   int& prev_no, int& next_no, bool& duplicate) {
  auto greater = std::upper_bound(table.begin(), table.end(), key,
                                  [&](ByteView k, const Rec& r) {
                                    return compare_keys(k, key_of(r.bytes, l.key)) < 0;
                                  });
  int pos = static_cast<int>(greater - table.begin());
  duplicate = false;
  for (int i = pos - 1; i >= 0 && compare_keys(key_of(table[i].bytes, l.key), key) == 0; --i)
    if (i != skip) duplicate = true;
  int next_i = pos == skip ? pos + 1 : pos;
  int prev_i = pos - 1 == skip ? pos - 2 : pos - 1;
  const int size = static_cast<int>(table.size());
  prev_no = prev_i >= 0 ? get_i16(table[prev_i].bytes, l.record_number.offset) : no_record;
  next_no = next_i < size ? get_i16(table[next_i].bytes, l.record_number.offset) : no_record;
  return pos;
}

// Marks of the live record numbers of a table (below bound).
template <class Rec>
std::vector<bool> live_marks(const std::vector<Rec>& table, const ListFiles& l, int bound) {
  std::vector<bool> live(static_cast<std::size_t>(std::max(bound, 0)), false);
  for (const Rec& r : table) {
    const int n = get_i16(r.bytes, l.record_number.offset);
    if (n >= 0 && n < bound) live[static_cast<std::size_t>(n)] = true;
  }
  return live;
}

// New holdings for the security records first .. last - 1: of the
// securities of the table that have those numbers, an empty one (with its
// number) for a free number.
std::vector<HoldingRecord> fresh_holdings(const System& s, int first, int last);

// Ends a failed unit: undoes its writes (when anything was written) and
// closes it.
void abandon_unit(System& s);

// A table read again to follow the disk after a unit ended, committed or
// rolled back: what the read finds stays in the completeness flags and
// master.damage, which guard every later change and are what the screens
// report, so the read's own result is not needed.
inline void reread(MasterResult) {}

// Fails the open unit (if any) with `r` and puts the tables back as the
// disk has them.
[[nodiscard]] MasterResult fail(System& s, MasterResult r);
// The same for the caller's own unit.
[[nodiscard]] MasterResult fail(System& s, WriteUnit& unit, MasterResult r);

// A table whose last load failed or stopped at damage is read again first;
// true when it is still incomplete: it is then not changed, since a change
// could cut off the part of the list behind the damage.
bool refuse_incomplete_portfolios(System& s);
bool refuse_damaged_securities(System& s);
bool refuse_damaged_accounts(System& s);

// Index of the table's record with this record number, or -1.
template <class Rec>
int index_of_record(const std::vector<Rec>& table, int record) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (record_number(table[i]) == record) return static_cast<int>(i);
  return -1;
}

// The record number of the table's entry at index, or -1 (no entry).
template <class Rec>
int record_at(const std::vector<Rec>& table, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return -1;
  return record_number(table[static_cast<std::size_t>(index)]);
}

// The live record numbers of a list the table holds whole (a change is
// made only then), below the list's bound.
template <class Rec>
[[nodiscard]] MasterResult live_records(RecordFile& f, const ListFiles& l, ByteView header,
                          const std::vector<Rec>& table, std::vector<bool>& live) {
  const int bound = list_bound(f, l, header);
  if (bound < 0) return MasterResult::file_error;
  live = live_marks(table, l, bound);
  return MasterResult::ok;
}

// After a failed change: the tables again from disk, the selections kept
// where their records still are.
void reload_after_failure(System& s);
// The security table and the current portfolio's holdings again from disk;
// the current security stays current by its record number.
[[nodiscard]] MasterResult reload_securities(System& s);

}  // namespace orx::master
