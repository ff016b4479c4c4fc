// Chains of records headed in another record: a holding's lots in buy.tr
// (the HoldingRecord's first and last lot), a lot's closing records (the
// lot's first and last closing), an account's cash records in cash.tr (the
// AccountRecord's first and last cash record), and the free chains of
// buy.tr and cash.tr headed in buy.inf and cash.inf.
//
// The owner's two ends are held in a ChainEnds while a change runs; the
// caller writes them back into the owner record (and writes the owner)
// when the change succeeded.  Every routine here reads and writes through
// a master::RecordFile and never trusts a link: a link outside the file, a
// record met twice, a prev that does not point back, a record whose own
// number is not its position or an end the owner does not name stops it
// with MasterResult::damaged and a text in `damage` of the form
//   "buy.tr, the lots of AAA in P1: record 5 comes back, the chain loops".
// A walk ends after at most `bound` records: damaged files never hang.
#pragma once

#include <string>
#include <vector>

#include "portfolio/master_files.h"
#include "portfolio/master_io.h"

namespace orx::chain {

using master::RecordFile;

// Where a chain's links sit in its records.
struct ChainLayout {
  RecordField prev;
  RecordField next;            // also the link of the file's free chain
  RecordField record_number;   // the record's own position
  std::string what;            // the file, for the damage texts: "buy.tr"
};

ChainLayout lot_chain();      // buy.tr: prev lot / next lot
ChainLayout closing_chain();  // buy.tr: previous closing / next closing
ChainLayout cash_chain();     // cash.tr: prev / next

// The ends of one chain as its owner holds them.
struct ChainEnds {
  int head = no_record;
  int tail = no_record;
  // What the first record's prev names: -1, or for a lot's closing records
  // the lot itself.
  int head_prev = no_record;
  std::string owner;  // "the lots of AAA in P1", for the damage texts
};

// The record numbers a chain's links may name: below the header's count
// and inside the file.  -1 when the file's size cannot be read.
[[nodiscard]] int chain_bound(RecordFile& f, int count);

struct ChainWalk {
  MasterResult result = MasterResult::ok;
  std::vector<Bytes> records;  // in chain order, as far as the walk went
  bool complete = true;        // reached the owner's tail
  std::string damage;
};

// Record n of a chained file for a change: inside the file (0 to bound -
// 1) and carrying its own number in l.record_number.  ok; file_error;
// damaged with `damage` saying why ("buy.tr: record 7 is outside the file").
[[nodiscard]] MasterResult read_own_record(RecordFile& f, const ChainLayout& l, int bound, int n, Bytes& out,
                             std::string& damage);

// Walks the chain from its head, at most `capacity` records (more is
// damage: the first `capacity` are kept).
ChainWalk walk_chain(RecordFile& f, const ChainLayout& l, int bound, const ChainEnds& ends,
                     int capacity);

// Links rec (its record number set) between prev_no and next_no (-1: the
// chain's ends): the neighbours' links are written, rec's links set and rec
// written; `ends` follows.
[[nodiscard]] MasterResult link_record(RecordFile& f, const ChainLayout& l, ChainEnds& ends, Bytes& rec,
                         int prev_no, int next_no);
// Whether the owner's ends can take a new record: both -1, or both inside
// the file with the tail's own number right and its next -1.  ok,
// file_error or damaged.
[[nodiscard]] MasterResult check_ends(RecordFile& f, const ChainLayout& l, int bound, const ChainEnds& ends,
                        std::string& damage);
// Links rec at the end of the chain.
inline MasterResult append_record(RecordFile& f, const ChainLayout& l, ChainEnds& ends,
                                  Bytes& rec) {
  return link_record(f, l, ends, rec, ends.tail, no_record);
}
// Takes rec out of the chain: the chain must be sound, rec on it, and its
// neighbours (or the owner's ends) must name it.  rec's own links are left as they were; `ends` follows.
[[nodiscard]] MasterResult unlink_record(RecordFile& f, const ChainLayout& l, int bound, ChainEnds& ends,
                           const Bytes& rec, std::string& damage);

// Where a record dated `date_text` goes in a chain in date order (the date
// in `date` of each record, compared by date_key): in front of the first
// record dated later, so equal dates keep the older record first.  The
// whole chain is walked (and must be sound) before a place is given.
// `skip`: a record of the chain to pass over (-1 none).
[[nodiscard]] MasterResult find_date_place(RecordFile& f, const ChainLayout& l, int bound,
                             const ChainEnds& ends, RecordField date, std::string_view date_text,
                             int skip, int& prev_no, int& next_no, std::string& damage);

// A file's record count and free head as its header holds them.
struct FreeList {
  int count = 0;
  int free_head = no_record;
  int limit = 32767;  // no record number at or above it is handed out
};

// The record number for a new record: the free head (free head := its
// next) or else the count, which grows.  -1 with `result` set: the file is
// full (MasterResult::transaction_file_full) or its free chain is damaged.
[[nodiscard]] int take_record(RecordFile& f, const ChainLayout& l, int bound, FreeList& free_list,
                MasterResult& result, std::string& damage);
// Puts an unlinked rec on the free chain (next := the old free head, prev
// := -1) and writes it.  `l` is the layout whose next is the free link:
// lot_chain() for buy.tr, cash_chain() for cash.tr.
[[nodiscard]] MasterResult free_record(RecordFile& f, const ChainLayout& l, FreeList& free_list, Bytes& rec);

}  // namespace orx::chain
