// Write units: all of a posting reaches the disk, or none of it.
//
// A posting (one transaction, one security added, one cash record
// inserted, one flush of the totals) changes several records of several
// files.  Between begin_unit() and commit_unit() every change is preceded
// by its before-image, appended to a journal file beside the data; the
// journal is synced once before any of the changes reaches a data file
// (before_apply), which the file layer arranges by holding the unit's
// writes in memory until the commit (platform/held_writes.h):
//
//   - the first change of a file records whether it existed and its size;
//   - a write of [offset, offset + length) records the old bytes of the
//     part of that range that lay inside the file and was not saved before;
//   - a truncation records the bytes it cuts off;
//   - a removal records the whole content, a rename the target's content.
//
// commit_unit() syncs the journal, lays the held writes on the files,
// syncs the data files and removes the journal: a fixed number of syncs
// however many records the unit wrote.
// rollback_unit() (and recover(), run at start-up when a journal was left
// by a crash) undoes the entries newest first, syncs, and removes the
// journal.  An entry is a length, a checksum and its payload; a torn last
// entry (the crash came while it was being written) is ignored, because the
// change it announced was never made.  Outside a unit the before_* calls do
// nothing and changes go straight to disk.
//
// Journal layout: an 8-byte header "ORXJNL1\n", then entries
//   u32 payload length, u32 CRC-32 of the payload, payload:
//   u8 kind, u16 path length, path, [u16 second path length, second path],
//   u64 a, u64 b, data...
// Kinds: State (a = existed, b = size), Range (a = offset, data = old
// bytes), Rename (path = from, second = to), Remove, Progress (a = entries
// at and after this index were undone; written around a rename undo so a
// crash during a rollback can be rolled back again).
//
// A path in an entry names a file below the journal's own directory by its
// path from there ("buy.tr", "PRICES/price.cur"), so a data directory
// copied, moved or restored from a backup with its journal is recovered
// where it now is; a file elsewhere (another data disk) is named by its
// full path, as every file was in the journals of the first releases,
// which recover() still reads.
//
// Paths given to the calls are Linux paths; DosFs calls in through its
// write observer interface (platform/dosfs.h), which the journal implements.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dosfs.h"

namespace orx {

class Journal final : public WriteObserver {
 public:
  // `journal_path`: the Linux path of the journal file (ORMELUX.JNL in the
  // program directory).
  explicit Journal(std::string journal_path) : path_(std::move(journal_path)) {}
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  ~Journal() override;

  const std::string& path() const { return path_; }

  // 0, or -1 when a unit is already open.  A journal still on disk (a
  // rollback that failed) is undone first, and -1 when it still cannot be.
  int begin_unit();
  // Syncs the changed files and removes the journal.  0 or -1 (a sync
  // failed; the journal then stays and the unit is rolled back).
  int commit_unit();
  // Undoes the unit's changes.  0 or -1.  Ends the unit either way.
  int rollback_unit();
  bool in_unit() const { return in_unit_; }

  // Start-up: when a journal was left behind, undoes it and removes it.
  // 0 when there was none or it was rolled back, -1 when the undo failed
  // (the journal is kept for the next start).
  int recover();

  // The observer side.  Each returns 0 when the change may go ahead, -1
  // when its before-image could not be saved (the change must not be made).
  // Outside a unit they return 0 at once.
  int before_write(const std::string& file, std::uint64_t offset, std::uint64_t length) override;
  // The file will be cut (or extended) to new_size bytes; an open that
  // truncates is before_resize(file, 0).
  int before_resize(const std::string& file, std::uint64_t new_size) override;
  // The file may be created (an open that creates when missing).
  int before_create(const std::string& file) override;
  int before_remove(const std::string& file) override;
  int before_rename(const std::string& from, const std::string& to) override;
  // Inside a unit (and when apply_held is set, i.e. a DosFs holds the
  // writes): stream writes are held until the commit.
  bool holds_writes() const override { return in_unit_ && !undoing_ && bool(apply_held); }
  // Syncs what was appended since the last sync (and the journal's name
  // in its directory).  0 or -1.
  int before_apply() override;
  // Journal syncs made so far (fdatasync of the journal and fsync of its
  // directory), for the tests that count what a unit costs.
  int journal_syncs() const { return syncs_; }
  // Why the last before_* call failed: the Linux errno, and whether it
  // was the journal itself (it could not be created or appended to: a
  // full disk, a directory the user may not write) or the data file whose
  // before-image was being read.
  int failure_errno() const override { return error_; }
  bool own_file_failed() const override { return own_failed_; }

  // The fault seam (may be null): the journal's own creation and appends
  // are reported to it as fault_ops::open or fault_ops::write together
  // with fault_ops::journal, so a test can fill the disk under it.
  Faults* faults = nullptr;

  // How the commit syncs a data file (0 or -1); empty: fsync directly.
  // The file layer routes it through DosFs so that the fault seam sees it.
  std::function<int(const std::string& linux_path)> sync_data;
  // The writes the DosFs holds for the unit: laid on the files at the
  // commit (after before_apply), dropped at a rollback.  Empty: writes are
  // made at once by whoever makes them, after before_apply.
  std::function<int()> apply_held;
  std::function<void()> drop_held;

  // Test hook: called with the journal's descriptor and the bytes of the
  // next entry before they are written; a crash test may write part of
  // them and die.  Empty normally.
  std::function<void(int fd, const std::vector<std::uint8_t>& entry)> before_append;

 private:
  enum class Kind : std::uint8_t { State = 1, Range = 2, Rename = 3, Remove = 4, Progress = 5 };
  struct Entry {
    Kind kind = Kind::State;
    std::string path;
    std::string path2;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::vector<std::uint8_t> data;
  };
  // What the unit knows of the file now at a path.
  struct Tracked {
    std::uint64_t limit = 0;                             // bytes at or after it need no saving
    std::map<std::uint64_t, std::uint64_t> saved;        // saved ranges: start -> end
  };

  int open_journal();
  int append(Entry e);  // written, not synced (dirty_)
  int sync_journal();          // flush_pending, fdatasync when dirty_, and the directory once
  int flush_pending();         // writes the entries waiting in pending_
  Tracked* track(const std::string& file);  // records State on first touch; null on failure
  int save_range(const std::string& file, Tracked& t, std::uint64_t from, std::uint64_t to);
  // The unit keeps each data file it reads before-images from open: fd, or
  // -1 when the file does not exist.  False (errno set) when it cannot be
  // opened.
  bool reader(const std::string& file, int& fd);
  void forget_reader(const std::string& file);  // before it is removed or renamed
  void close_readers();
  int undo(const std::vector<Entry>& entries, std::size_t undo_below);
  int undo_entries(const std::vector<Entry>& entries, std::size_t undo_below);
  void close_journal();
  int remove_journal();
  bool injected(std::uint32_t op);           // asks the fault seam; true: failed
  void fail_own(int err);                    // the journal's own file failed

  std::string path_;
  int fd_ = -1;
  std::uint64_t good_end_ = 0;  // end of the last whole entry; 0: no journal of ours on disk
  bool in_unit_ = false;
  bool failed_ = false;  // a torn entry could not be cut off: the unit can only be rolled back
  int error_ = 0;            // errno of the last failure (failure_errno)
  bool own_failed_ = false;  // it was the journal's own file
  bool undoing_ = false;     // in undo(): the fault seam is not asked
  bool dirty_ = false;       // appended since the last sync
  std::vector<std::uint8_t> pending_;  // whole entries not yet written to the journal
  static constexpr std::size_t max_pending_bytes = std::size_t{1} << 20;
  bool dir_synced_ = true;   // the journal's name is on disk
  int syncs_ = 0;
  std::map<std::string, Tracked> tracked_;
  std::set<std::string> touched_;  // paths to sync at commit
  std::map<std::string, int> readers_;  // open descriptors for before-images
  std::vector<Entry> entries_;     // this unit's entries, in order
};

}  // namespace orx
