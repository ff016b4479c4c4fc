// Chains headed in an owner record, and the free chains of buy.tr and
// cash.tr (see chains.h).
#include "portfolio/chains.h"

#include <cstdio>

#include "core/numbers.h"

namespace orx::chain {
namespace {

// The signed 16-bit read matters: the -1 of no_record is stored in two bytes and must come back as
// -1, not as 65535.
int field16(ByteView b, RecordField f) { return get_i16(b, f.offset); }
void set16(ByteSpan b, RecordField f, int v) { put_i16(b, f.offset, static_cast<std::int16_t>(v)); }

// Lets no_record through as a valid end mark, so a caller that needs a real record has to test for
// it as well. With a bound of 0 nothing but no_record passes.
bool link_ok(int link, int bound) { return link == no_record || (link >= 0 && link < bound); }

std::string where(const ChainLayout& l, const ChainEnds& e) {
  return e.owner.empty() ? l.what : l.what + ", " + e.owner;
}

// A format with one %d leaves b unused, which printf allows; a text longer than the buffer is cut,
// not overrun.
std::string say(const std::string& where, const char* format, int a, int b = 0) {
  char buf[200];
  std::snprintf(buf, sizeof buf, format, a, b);
  return where + ": " + buf;
}

}  // namespace

ChainLayout lot_chain() {
  return {transaction_layout::prev_lot, transaction_layout::next_lot,
          transaction_layout::record_number, "buy.tr"};
}
ChainLayout closing_chain() {
  return {transaction_layout::prev_closing, transaction_layout::next_closing,
          transaction_layout::record_number, "buy.tr"};
}
ChainLayout cash_chain() {
  return {cash_layout::prev, cash_layout::next, cash_layout::record_number, "cash.tr"};
}

// The smaller of the two counts wins: a header count of 12 over a file of 10 records gives 10, so
// no accepted link leads past the end of the file. A negative header count becomes 0, which keeps
// -1 free to mean that the size could not be read.
int chain_bound(RecordFile& f, int count) {
  const int total = f.record_total();
  return total < 0 ? -1 : std::max(0, std::min(count, total));
}

// `out` is assigned only on success; after any other result it still holds what the caller had in
// it.
MasterResult read_own_record(RecordFile& f, const ChainLayout& l, int bound, int n, Bytes& out,
                             std::string& damage) {
  if (n < 0 || n >= bound) {
    damage = l.what + ": record " + std::to_string(n) + " is outside the file";
    return MasterResult::damaged;
  }
  std::optional<Bytes> rec = f.read(n);
  if (!rec) return MasterResult::file_error;
  if (field_i16(*rec, l.record_number) != n) {
    damage = l.what + ": record " + std::to_string(n) + " carries the number " +
             std::to_string(field_i16(*rec, l.record_number));
    return MasterResult::damaged;
  }
  out = std::move(*rec);
  return MasterResult::ok;
}

// Follows next from the head and compares each record's prev with the record just left. The first
// prev is compared with head_prev: for the closings of lot 3 the first closing must name 3, for a
// cash chain -1.
ChainWalk walk_chain(RecordFile& f, const ChainLayout& l, int bound, const ChainEnds& ends,
                     int capacity) {
  ChainWalk w;
  const std::string at = where(l, ends);
  // Returns a copy of the walk, so the records read before the damage go back to the caller with
  // the text.
  auto damaged = [&](std::string text) {
    w.result = MasterResult::damaged;
    w.complete = false;
    w.damage = std::move(text);
    return w;
  };
  if (bound < 0) {
    w.result = MasterResult::file_error;
    w.complete = false;
    return w;
  }
  // One flag per possible record number. Meeting a flagged number again ends the walk, which
  // therefore finishes even when the links form a ring.
  std::vector<bool> seen(static_cast<std::size_t>(bound), false);
  int previous = ends.head_prev;
  int last = no_record;
  for (int n = ends.head; n != no_record;) {
    // Must come before the look into `seen`, which has just `bound` entries. The loop condition
    // has already dealt with no_record.
    if (!link_ok(n, bound))
      return damaged(say(at, "a link names record %d, outside the file", n));
    if (seen[static_cast<std::size_t>(n)])
      return damaged(say(at, "record %d comes back, the chain loops", n));
    // Tested only when there is one more record to read: with a capacity of 3, a chain of exactly
    // 3 passes and the link to a fourth stops the walk.
    if (static_cast<int>(w.records.size()) >= capacity)
      return damaged(say(at, "more than %d records in the chain; the first %d are loaded", capacity,
                         capacity));
    std::optional<Bytes> rec = f.read(n);
    if (!rec) {
      w.result = MasterResult::file_error;
      w.complete = false;
      return w;
    }
    if (field16(*rec, l.record_number) != n)
      return damaged(say(at, "record %d carries the number %d", n, field16(*rec, l.record_number)));
    if (field16(*rec, l.prev) != previous)
      return damaged(say(at, "record %d does not link back to record %d", n, previous));
    seen[static_cast<std::size_t>(n)] = true;
    previous = last = n;
    // The next link has to be read before the following line moves the record's bytes away.
    n = field16(*rec, l.next);
    w.records.push_back(std::move(*rec));
  }
  // Catches a chain that ends early or runs past its owner's tail. With an empty chain `last` is
  // still no_record, so the tail must be -1 too.
  if (ends.tail != last)
    return damaged(say(at, "the chain ends at record %d, its owner says %d", last, ends.tail));
  return w;
}

// Putting 6 between 4 and 9 sets 6's prev to 4 and next to 9, then 4's next and 9's prev to 6.
// Only the link field of a neighbour is written, so a copy of it held by the caller is out of date
// afterwards. A write that fails midway can leave a neighbour already changed; nothing here undoes
// it, so the call belongs inside a write unit.
MasterResult link_record(RecordFile& f, const ChainLayout& l, ChainEnds& ends, Bytes& rec,
                         int prev_no, int next_no) {
  const int me = field16(rec, l.record_number);
  // A new head takes head_prev, not simply -1, because walk_chain expects the first record to name
  // it.
  set16(rec, l.prev, prev_no == no_record ? ends.head_prev : prev_no);
  set16(rec, l.next, next_no);
  if (prev_no == no_record) ends.head = me;
  else if (f.write_i16(prev_no, l.next, static_cast<std::int16_t>(me)) < 0)
    return MasterResult::file_error;
  if (next_no == no_record) ends.tail = me;
  else if (f.write_i16(next_no, l.prev, static_cast<std::int16_t>(me)) < 0)
    return MasterResult::file_error;
  return f.write(rec, me) < 0 ? MasterResult::file_error : MasterResult::ok;
}

// Reads the tail record alone and not the chain, which is enough for an append. One end at -1 with
// the other set is a contradiction, so past the first test a tail of -1 means that the chain is
// empty.
MasterResult check_ends(RecordFile& f, const ChainLayout& l, int bound, const ChainEnds& ends,
                        std::string& damage) {
  if (bound < 0) return MasterResult::file_error;
  const std::string at = where(l, ends);
  if ((ends.head == no_record) != (ends.tail == no_record) || !link_ok(ends.head, bound) ||
      !link_ok(ends.tail, bound)) {
    damage = say(at, "the owner names records %d and %d as the chain's ends", ends.head, ends.tail);
    return MasterResult::damaged;
  }
  if (ends.tail == no_record) return MasterResult::ok;
  std::optional<Bytes> last = f.read(ends.tail);
  if (!last) return MasterResult::file_error;
  if (field16(*last, l.record_number) != ends.tail || field16(*last, l.next) != no_record) {
    damage = say(at, "record %d, the chain's last, does not end it", ends.tail);
    return MasterResult::damaged;
  }
  return MasterResult::ok;
}

// The links are taken from the caller's copy of rec, so that copy must match the disk. All tests
// come before the first write: a damaged result leaves the file and `ends` as they were.
MasterResult unlink_record(RecordFile& f, const ChainLayout& l, int bound, ChainEnds& ends,
                           const Bytes& rec, std::string& damage) {
  if (bound < 0) return MasterResult::file_error;
  const std::string at = where(l, ends);
  const int me = field16(rec, l.record_number);
  // With `bound` as the capacity the limit cannot trip on its own, since a chain without repeats
  // has no more than `bound` records.
  const ChainWalk w = walk_chain(f, l, bound, ends, bound);
  if (w.result != MasterResult::ok) {
    damage = w.damage;
    return w.result;
  }
  bool on_chain = false;
  for (const Bytes& r : w.records) on_chain = on_chain || field16(r, l.record_number) == me;
  if (!on_chain) {
    damage = say(at, "record %d is not on the chain", me);
    return MasterResult::damaged;
  }
  // The owner's head decides whether rec is first, not a prev of -1: the first closing of a lot
  // has the lot's number there.
  const bool first = ends.head == me;
  const int p = first ? no_record : field16(rec, l.prev);
  const int n = field16(rec, l.next);
  if ((first && field16(rec, l.prev) != ends.head_prev) || !link_ok(p, bound) ||
      !link_ok(n, bound) || p == me || n == me || (!first && p == no_record)) {
    damage = say(at, "record %d links outside its chain", me);
    return MasterResult::damaged;
  }
  // The neighbours must point at the record, or the unlink would cut the chain.
  auto points_at_me = [&](int other, RecordField field) -> std::optional<bool> {
    std::optional<Bytes> r = f.read(other);
    if (!r) return std::nullopt;
    return field16(*r, field) == me;
  };
  bool ok = true;
  if (!first) {
    const std::optional<bool> back = points_at_me(p, l.next);
    if (!back) return MasterResult::file_error;
    ok = *back;
  }
  // A last record has no later neighbour to ask, so the owner's tail must name it instead.
  if (ok && n == no_record) {
    ok = ends.tail == me;
  } else if (ok) {
    const std::optional<bool> back = points_at_me(n, l.prev);
    if (!back) return MasterResult::file_error;
    ok = *back;
  }
  if (!ok) {
    damage = say(at, "the neighbours of record %d do not link to it", me);
    return MasterResult::damaged;
  }
  if (first) ends.head = n;
  else if (f.write_i16(p, l.next, static_cast<std::int16_t>(n)) < 0)
    return MasterResult::file_error;
  // When the head goes, its successor inherits head_prev: taking closing 5 away from lot 2 with 8
  // behind it makes 8 the head with prev 2. If rec was alone, n and p are both -1 and so are both
  // ends.
  if (n == no_record) ends.tail = p;
  else if (f.write_i16(n, l.prev, static_cast<std::int16_t>(first ? ends.head_prev : p)) < 0)
    return MasterResult::file_error;
  return MasterResult::ok;
}

MasterResult find_date_place(RecordFile& f, const ChainLayout& l, int bound,
                             const ChainEnds& ends, RecordField date, std::string_view date_text,
                             int skip, int& prev_no, int& next_no, std::string& damage) {
  prev_no = next_no = no_record;
  // The whole chain is walked first: a change is never made to a chain
  // that is damaged anywhere.
  ChainWalk w = walk_chain(f, l, bound, ends, std::max(bound, 0));
  if (w.result != MasterResult::ok) {
    damage = w.damage;
    return w.result;
  }
  const double key = date_key(date_text);
  for (const Bytes& rec : w.records) {
    const int n = field16(rec, l.record_number);
    // A record being moved to a new date must not be named as its own neighbour; the places given
    // are those left once it has been unlinked.
    if (n == skip) continue;
    // Strictly later, so with dates 10, 20, 20, 30 a new 20 goes between the second 20 and the 30.
    // If no date is later, next_no stays -1 and the record goes to the end.
    if (date_key(std::string_view(reinterpret_cast<const char*>(rec.data() + date.offset), date.width)) > key) {
      next_no = n;
      return MasterResult::ok;
    }
    prev_no = n;
  }
  return MasterResult::ok;
}

// Changes only the FreeList in memory; the caller has to store it in the header. With a free head
// of 7 whose next is 3 it returns 7 and the head becomes 3; with no free record and a count of 12
// it returns 12 and the count becomes 13. `result` is set only on failure.
int take_record(RecordFile& f, const ChainLayout& l, int bound, FreeList& free_list,
                MasterResult& result, std::string& damage) {
  if (bound < 0) {
    result = MasterResult::file_error;
    return -1;
  }
  const int free = free_list.free_head;
  if (free == no_record) {
    // Record numbers are signed 16-bit fields, so the second test holds even if a caller sets a
    // higher limit: the last number given is 32766 and the count stops at 32767.
    if (free_list.count >= free_list.limit || free_list.count >= 32767) {
      result = MasterResult::transaction_file_full;
      return -1;
    }
    return free_list.count++;
  }
  if (!link_ok(free, bound)) {
    result = MasterResult::damaged;
    damage = say(l.what, "the free chain names record %d, outside the file", free);
    return -1;
  }
  std::optional<Bytes> rec = f.read(free);
  if (!rec) {
    result = MasterResult::file_error;
    return -1;
  }
  const int after = field16(*rec, l.next);
  // A free record whose next is itself would be handed out again and again, so it counts as a
  // break.
  if (!link_ok(after, bound) || after == free) {
    result = MasterResult::damaged;
    damage = say(l.what, "the free chain breaks after record %d", free);
    return -1;
  }
  free_list.free_head = after;
  return free;
}

// The record is written before the head moves, so a failed write leaves the free list as it was.
// rec must already be off its own chain, because both its links are overwritten here.
MasterResult free_record(RecordFile& f, const ChainLayout& l, FreeList& free_list, Bytes& rec) {
  const int me = field16(rec, l.record_number);
  set16(rec, l.next, free_list.free_head);
  set16(rec, l.prev, no_record);
  if (f.write(rec, me) < 0) return MasterResult::file_error;
  free_list.free_head = me;
  return MasterResult::ok;
}

}  // namespace orx::chain
