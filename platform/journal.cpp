// Write units: the journal of before-images and its undo.
//
// Invariant: every entry in entries_ has been written to the journal; a
// change reaches a data file only after before_apply() has synced them
// (dirty_ false).  DosFs holds the unit's stream writes meanwhile, so a unit
// costs one journal sync at its commit, and one more before each change
// that cannot be held (a file created, cut, removed or renamed).  Undo runs
// newest first, so the oldest image of a byte (its content before the
// unit) is the one that stays.
//
// States of a journal object:
//
//   idle ──begin_unit──▶ in unit, no journal file ──first before_*──▶ in unit, journal
//     ▲                        │ commit_unit / rollback_unit            │ (dirty_ until
//     │                        ▼                                        │  before_apply)
//     └────────────────── idle ◀──commit_unit: apply, sync data, remove journal
//                              ◀──rollback_unit: drop held, undo, remove journal
//   in unit, journal ──a torn append that cannot be cut off──▶ failed_ (only
//     rollback_unit ends it)
//   a rollback or recover() whose undo fails keeps the journal file
//     (good_end_ > 0, in_unit_ false): begin_unit() and the next start
//     run recover() on it before anything else is written.
#include "platform/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace orx {
namespace {

constexpr char header[] = "ORXJNL1\n";
constexpr std::size_t header_size = 8;
constexpr std::size_t entry_head_size = 8;  // u32 length, u32 CRC
constexpr std::size_t max_payload = std::size_t{1} << 30;

// CRC-32 (the reflected 0xEDB88320 polynomial), eight bytes a step: a
// unit's before-images run to hundreds of kilobytes.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
  static const auto table = [] {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    // t[k][i]: the CRC of byte i followed by k zero bytes.
    for (std::size_t k = 1; k < 8; ++k)
      for (std::uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (; n >= 8; n -= 8, p += 8) {
    const std::uint32_t lo = c ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                  std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
    c = table[7][lo & 0xFF] ^ table[6][(lo >> 8) & 0xFF] ^ table[5][(lo >> 16) & 0xFF] ^
        table[4][lo >> 24] ^ table[3][p[4]] ^ table[2][p[5]] ^ table[1][p[6]] ^ table[0][p[7]];
  }
  for (; n > 0; --n, ++p) c = table[0][(c ^ *p) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void put_u(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
  std::uint8_t b[8] = {};
  for (int i = 0; i < bytes; ++i, v >>= 8) b[i] = static_cast<std::uint8_t>(v & 0xFF);
  out.insert(out.end(), b, b + bytes);
}
std::uint64_t get_u(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

std::string parent_dir(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The directory a journal lives in, with its slash.
std::string journal_dir(const std::string& journal_path) {
  const auto slash = journal_path.rfind('/');
  return slash == std::string::npos ? std::string() : journal_path.substr(0, slash + 1);
}

// A file as the journal names it: below the journal's directory, by its
// path from there (the directory may be copied, moved or restored and
// recovers where it is); elsewhere (another data disk), by its full path.
std::string stored_name(const std::string& dir, const std::string& path) {
  if (dir.empty() || path.size() <= dir.size() || path.compare(0, dir.size(), dir) != 0)
    return path;
  std::string rel = path.substr(dir.size());
  // ".." would climb out again: such a name keeps its full form.
  for (std::size_t at = 0; at <= rel.size();) {
    const std::size_t end = std::min(rel.find('/', at), rel.size());
    if (rel.compare(at, end - at, "..") == 0 && end - at == 2) return path;
    at = end + 1;
  }
  if (rel.empty() || rel[0] == '/') return path;
  return rel;
}

// And back: a name without a leading slash is below the journal's
// directory; a full path (every name of a journal of the first releases)
// stands as it is.
std::string resolved_name(const std::string& dir, std::string name) {
  if (name.empty() || name[0] == '/') return name;
  return (dir.empty() ? std::string("./") : dir) + name;
}

bool write_all(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool pwrite_all(int fd, const std::uint8_t* p, std::size_t n, std::uint64_t off) {
  while (n > 0) {
    const ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(off));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    off += static_cast<std::uint64_t>(w);
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Size of a file; false when it does not exist (or cannot be seen).
bool file_size(const std::string& path, std::uint64_t& size) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Up to `len` bytes from `off` of the open file fd (-1: the file does not
// exist: nothing); fewer when the file is shorter.  False with errno set
// on a failure.
bool read_range(int fd, std::uint64_t off, std::uint64_t len, std::vector<std::uint8_t>& out) {
  if (fd < 0) {
    out.clear();
    return true;
  }
  out.assign(len, 0);
  std::size_t got = 0;
  while (got < len) {
    const ssize_t r = ::pread(fd, out.data() + got, len - got, static_cast<off_t>(off + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  out.resize(got);
  return true;
}

bool sync_path(const std::string& path, bool directory) {
  const int fd = ::open(path.c_str(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;  // gone: nothing to sync
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return ok;
}

// Syncs each file once (through `sync_file` when given, else directly) and
// then the directories they are in.  A file that is gone needs no sync.
bool sync_all(const std::set<std::string>& files,
              const std::function<int(const std::string&)>& sync_file = {}) {
  bool ok = true;
  std::set<std::string> dirs;
  for (const auto& f : files) {
    if (sync_file) ok = (!exists(f) || sync_file(f) == 0) && ok;
    else ok = sync_path(f, false) && ok;
    dirs.insert(parent_dir(f));
  }
  for (const auto& d : dirs) ok = sync_path(d, true) && ok;
  return ok;
}

// The Linux error an injected fault stands for.
int fault_errno(FaultKind k) {
  switch (k) {
    case FaultKind::DiskFull: return ENOSPC;
    case FaultKind::NotFound: return ENOENT;
    case FaultKind::PathNotFound: return ENOTDIR;
    case FaultKind::AccessDenied: return EACCES;
    case FaultKind::WriteProtected: return EROFS;
    case FaultKind::DriveNotReady: return ENXIO;
    case FaultKind::None:
    case FaultKind::IoError: break;
  }
  return EIO;
}

}  // namespace

void Journal::fail_own(int err) {
  error_ = err;
  own_failed_ = true;
}

bool Journal::injected(std::uint32_t op) {
  // An undo is the way out of a fault, not a place for another one.
  if (faults == nullptr || undoing_) return false;
  const FaultKind k = faults->check(op | fault_ops::journal, path_);
  if (k == FaultKind::None) return false;
  fail_own(fault_errno(k));
  return true;
}

Journal::~Journal() {
  if (in_unit_) rollback_unit();
  close_journal();
}

int Journal::begin_unit() {
  if (in_unit_) return -1;
  // A journal still on disk holds before-images a rollback could not put
  // back: they are undone first, and no unit starts over them.
  if (exists(path_) && recover() != 0) return -1;
  in_unit_ = true;
  failed_ = false;
  pending_.clear();
  tracked_.clear();
  close_readers();
  touched_.clear();
  entries_.clear();
  return 0;
}

int Journal::open_journal() {
  if (good_end_ > 0) {
    // This unit's journal, closed after a failure: it holds the unit's
    // before-images, so it is reopened where its last whole entry ends and
    // never made anew.
    if (injected(fault_ops::open)) return -1;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(good_end_)) != 0 ||
        ::lseek(fd_, 0, SEEK_END) < 0) {
      fail_own(errno);
      close_journal();
      return -1;
    }
    return 0;
  }
  // A new journal; one already there is someone's before-images and stays.
  if (injected(fault_ops::open)) return -1;
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    fail_own(errno);
    return -1;
  }
  const auto* h = reinterpret_cast<const std::uint8_t*>(header);
  if (!write_all(fd_, h, header_size)) {
    fail_own(errno);
    close_journal();
    ::unlink(path_.c_str());
    return -1;
  }
  good_end_ = header_size;
  dirty_ = true;
  dir_synced_ = false;  // the new name reaches the disk with the first sync
  return 0;
}

void Journal::close_journal() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int Journal::remove_journal() {
  close_journal();
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) return -1;
  good_end_ = 0;
  dirty_ = false;
  dir_synced_ = true;
  return sync_path(parent_dir(path_), true) ? 0 : -1;
}

int Journal::append(Entry e) {
  if (failed_) {
    fail_own(EIO);
    return -1;
  }
  if (fd_ < 0 && open_journal() != 0) return -1;  // nothing changed yet: a retry may work
  // The entry's head (length and CRC, filled in below), then its payload.
  std::vector<std::uint8_t> out(entry_head_size);
  out.reserve(entry_head_size + 64 + e.path.size() + e.path2.size() + e.data.size());
  out.push_back(static_cast<std::uint8_t>(e.kind));
  const std::string dir = journal_dir(path_);
  const std::string name = e.path.empty() ? std::string() : stored_name(dir, e.path);
  put_u(out, name.size(), 2);
  out.insert(out.end(), name.begin(), name.end());
  if (e.kind == Kind::Rename) {
    const std::string name2 = stored_name(dir, e.path2);
    put_u(out, name2.size(), 2);
    out.insert(out.end(), name2.begin(), name2.end());
  }
  put_u(out, e.a, 8);
  put_u(out, e.b, 8);
  out.insert(out.end(), e.data.begin(), e.data.end());
  const std::size_t payload_size = out.size() - entry_head_size;
  const std::uint32_t crc = crc32(out.data() + entry_head_size, payload_size);
  for (std::size_t i = 0; i < 4; ++i) {
    out[i] = static_cast<std::uint8_t>(payload_size >> (8 * i));
    out[4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  }
  if (before_append) {
    // A crash test may write part of this entry and die: what is waiting
    // goes first, so the torn entry ends the journal as it would.
    if (flush_pending() != 0) return -1;
    before_append(fd_, out);
  }
  if (injected(fault_ops::write)) return -1;  // nothing of it written
  // Entries wait in memory and reach the journal together, before its sync
  // (nothing they protect reaches a data file before that).
  pending_.insert(pending_.end(), out.begin(), out.end());
  dirty_ = true;
  if (pending_.size() >= max_pending_bytes && flush_pending() != 0) return -1;
  if (e.kind != Kind::Progress) entries_.push_back(std::move(e));
  return 0;
}

Journal::Tracked* Journal::track(const std::string& file) {
  if (auto it = tracked_.find(file); it != tracked_.end()) return &it->second;
  std::uint64_t size = 0;
  const bool existed = file_size(file, size);
  Entry e;
  e.kind = Kind::State;
  e.path = file;
  e.a = existed ? 1 : 0;
  e.b = existed ? size : 0;
  if (append(e) != 0) return nullptr;
  touched_.insert(file);
  Tracked& t = tracked_[file];
  t.limit = e.b;
  return &t;
}

bool Journal::reader(const std::string& file, int& fd) {
  if (const auto it = readers_.find(file); it != readers_.end()) {
    fd = it->second;
    return true;
  }
  fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) return false;
    return true;  // no file: no bytes to save, and nothing kept open
  }
  readers_[file] = fd;
  return true;
}

void Journal::forget_reader(const std::string& file) {
  if (const auto it = readers_.find(file); it != readers_.end()) {
    ::close(it->second);
    readers_.erase(it);
  }
}

void Journal::close_readers() {
  for (const auto& [path, fd] : readers_) ::close(fd);
  readers_.clear();
}

int Journal::save_range(const std::string& file, Tracked& t, std::uint64_t from, std::uint64_t to) {
  if (to > t.limit) to = t.limit;
  // The parts of [from, to) not saved yet, in order.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> gaps;
  std::uint64_t at = from;
  // From the last saved range that starts at or before `from` (the ranges
  // are kept apart, so none before it reaches `from`).
  auto first = t.saved.upper_bound(from);
  if (first != t.saved.begin()) --first;
  for (auto it = first; it != t.saved.end() && at < to; ++it) {
    if (it->second <= at) continue;
    if (it->first >= to) break;
    if (it->first > at) gaps.emplace_back(at, it->first);
    at = std::max(at, it->second);
  }
  if (at < to) gaps.emplace_back(at, to);

  for (const auto& [lo, hi] : gaps) {
    Entry e;
    e.kind = Kind::Range;
    e.path = file;
    e.a = lo;
    int fd = -1;
    if (!reader(file, fd) || !read_range(fd, lo, hi - lo, e.data)) {
      error_ = errno;  // the data file could not be read
      own_failed_ = false;
      return -1;
    }
    if (append(std::move(e)) != 0) return -1;
    // Merge [lo, hi) into the saved ranges.
    std::uint64_t nlo = lo, nhi = hi;
    auto it = t.saved.lower_bound(lo);
    if (it != t.saved.begin()) {
      auto prev = std::prev(it);
      if (prev->second >= lo) it = prev;
    }
    while (it != t.saved.end() && it->first <= nhi) {
      nlo = std::min(nlo, it->first);
      nhi = std::max(nhi, it->second);
      it = t.saved.erase(it);
    }
    t.saved[nlo] = nhi;
  }
  return 0;
}

int Journal::before_write(const std::string& file, std::uint64_t offset, std::uint64_t length) {
  if (!in_unit_) return 0;
  Tracked* t = track(file);
  if (t == nullptr) return -1;
  return save_range(file, *t, offset, offset + length);
}

int Journal::before_resize(const std::string& file, std::uint64_t new_size) {
  if (!in_unit_) return 0;
  Tracked* t = track(file);
  if (t == nullptr) return -1;
  std::uint64_t cur = 0;
  if (!file_size(file, cur) || new_size >= cur) return 0;
  return save_range(file, *t, new_size, cur);
}

int Journal::before_create(const std::string& file) {
  if (!in_unit_) return 0;
  return track(file) == nullptr ? -1 : 0;
}

int Journal::before_remove(const std::string& file) {
  if (!in_unit_) return 0;
  Tracked* t = track(file);
  if (t == nullptr) return -1;
  std::uint64_t cur = 0;
  if (file_size(file, cur) && save_range(file, *t, 0, cur) != 0) return -1;
  Entry e;
  e.kind = Kind::Remove;
  e.path = file;
  if (append(e) != 0) return -1;
  tracked_.erase(file);  // a new file there starts from "did not exist"
  forget_reader(file);
  return 0;
}

int Journal::before_rename(const std::string& from, const std::string& to) {
  if (!in_unit_) return 0;
  if (track(from) == nullptr) return -1;
  Tracked* tt = track(to);
  if (tt == nullptr) return -1;
  std::uint64_t cur = 0;
  if (file_size(to, cur) && save_range(to, *tt, 0, cur) != 0) return -1;
  touched_.insert(to);
  Entry e;
  e.kind = Kind::Rename;
  e.path = from;
  e.path2 = to;
  if (append(e) != 0) return -1;
  // The file keeps what the unit knows of it under its new name.
  tracked_[to] = tracked_[from];
  tracked_.erase(from);
  forget_reader(from);
  forget_reader(to);
  return 0;
}

int Journal::flush_pending() {
  if (pending_.empty()) return 0;
  if (fd_ < 0 && open_journal() != 0) return -1;
  if (!write_all(fd_, pending_.data(), pending_.size())) {
    fail_own(errno);
    // The entries that did not reach the journal protect writes that are
    // still held: the unit can only be rolled back.  The torn tail is cut
    // off so that the progress entries of that rollback land where
    // recovery reads.
    pending_.clear();
    if (::ftruncate(fd_, static_cast<off_t>(good_end_)) != 0 || ::lseek(fd_, 0, SEEK_END) < 0)
      close_journal();
    failed_ = true;
    return -1;
  }
  good_end_ += pending_.size();
  pending_.clear();
  return 0;
}

int Journal::sync_journal() {
  if (flush_pending() != 0) return -1;
  if (fd_ < 0 || (!dirty_ && dir_synced_)) return 0;
  if (dirty_) {
    if (injected(fault_ops::sync)) return -1;
    if (::fdatasync(fd_) != 0) {
      fail_own(errno);
      return -1;
    }
    dirty_ = false;
    ++syncs_;
  }
  if (!dir_synced_) {
    if (!sync_path(parent_dir(path_), true)) {
      fail_own(errno);
      dirty_ = true;  // the name may not be on disk yet: sync again next time
      return -1;
    }
    dir_synced_ = true;
    ++syncs_;
  }
  return 0;
}

int Journal::before_apply() {
  if (!in_unit_ || undoing_) return 0;
  if (failed_) {
    fail_own(EIO);
    return -1;
  }
  return sync_journal();
}

int Journal::undo(const std::vector<Entry>& entries, std::size_t undo_below) {
  undoing_ = true;
  const int rc = undo_entries(entries, undo_below);
  undoing_ = false;
  return rc;
}

int Journal::undo_entries(const std::vector<Entry>& entries, std::size_t undo_below) {
  std::set<std::string> restored;
  auto progress = [&](std::size_t n) {
    if (!sync_all(restored)) return false;
    Entry p;
    p.kind = Kind::Progress;
    p.a = n;
    return append(p) == 0 && sync_journal() == 0;
  };
  for (std::size_t i = undo_below; i-- > 0;) {
    const Entry& e = entries[i];
    restored.insert(e.path);
    switch (e.kind) {
      case Kind::State:
        if (e.a == 0) {
          if (::unlink(e.path.c_str()) != 0 && errno != ENOENT) return -1;
        } else {
          const int fd = ::open(e.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
          if (fd < 0) return -1;
          const bool ok = ::ftruncate(fd, static_cast<off_t>(e.b)) == 0;
          ::close(fd);
          if (!ok) return -1;
        }
        break;
      case Kind::Range: {
        const int fd = ::open(e.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return -1;
        const bool ok = pwrite_all(fd, e.data.data(), e.data.size(), e.a);
        ::close(fd);
        if (!ok) return -1;
        break;
      }
      case Kind::Remove:
        if (!exists(e.path)) {
          const int fd = ::open(e.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
          if (fd < 0) return -1;
          ::close(fd);
        }
        break;
      case Kind::Rename:
        // Renaming back is the one step that cannot be repeated safely, so
        // the progress around it is recorded: a second rollback after a
        // crash starts where this one stood.
        restored.insert(e.path2);
        if (!progress(i + 1)) return -1;
        if (exists(e.path2) && ::rename(e.path2.c_str(), e.path.c_str()) != 0) return -1;
        if (!progress(i)) return -1;
        break;
      case Kind::Progress:
        break;
    }
  }
  return sync_all(restored) ? 0 : -1;
}

int Journal::commit_unit() {
  if (!in_unit_) return -1;
  if (failed_) {
    rollback_unit();
    return -1;
  }
  if (!entries_.empty()) {
    // The held writes reach their files only once the journal is synced
    // (apply_held asks before_apply first); then the files are synced.
    if ((apply_held ? apply_held() : before_apply()) != 0 || !sync_all(touched_, sync_data)) {
      rollback_unit();
      return -1;
    }
    if (remove_journal() != 0) {
      // The data is on disk but the journal could not go: the next start
      // would undo a committed unit, so undo it now to say what happened.
      rollback_unit();
      return -1;
    }
  }
  in_unit_ = false;
  entries_.clear();
  tracked_.clear();
  close_readers();
  touched_.clear();
  return 0;
}

int Journal::rollback_unit() {
  if (!in_unit_) return -1;
  if (drop_held) drop_held();  // never written: nothing of them to undo
  pending_.clear();            // the entries of those writes alone
  int rc = 0;
  if (!entries_.empty() || fd_ >= 0) {
    failed_ = false;  // progress entries may be appended after a failed one
    // Drop a torn tail so progress entries land where recovery reads them.
    // When that fails the journal is closed, and a progress entry reopens
    // it (open_journal) with every before-image still in it.
    if (fd_ >= 0 && (::ftruncate(fd_, static_cast<off_t>(good_end_)) != 0 ||
                     ::lseek(fd_, 0, SEEK_END) < 0))
      close_journal();
    rc = undo(entries_, entries_.size());
    if (rc == 0) rc = remove_journal();
    else close_journal();  // kept: the next start tries again
  }
  in_unit_ = false;
  failed_ = false;
  entries_.clear();
  tracked_.clear();
  close_readers();
  touched_.clear();
  return rc;
}

int Journal::recover() {
  if (in_unit_) return -1;
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : -1;
  std::vector<std::uint8_t> all;
  {
    std::uint8_t buf[65536];
    for (;;) {
      const ssize_t r = ::read(fd, buf, sizeof buf);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        ::close(fd);
        return -1;
      }
      if (r == 0) break;
      all.insert(all.end(), buf, buf + r);
    }
  }
  ::close(fd);

  // A journal whose header is torn was left before any data changed.
  if (all.size() < header_size || std::memcmp(all.data(), header, header_size) != 0)
    return remove_journal();

  const std::string dir = journal_dir(path_);
  std::vector<Entry> entries;
  std::size_t undo_below = SIZE_MAX;
  std::size_t at = header_size;
  while (all.size() - at >= entry_head_size) {
    const std::size_t len = get_u(&all[at], 4);
    const auto crc = static_cast<std::uint32_t>(get_u(&all[at + 4], 4));
    if (len > max_payload || len > all.size() - at - entry_head_size) break;
    const std::uint8_t* p = &all[at + entry_head_size];
    if (crc32(p, len) != crc) break;
    // Parse; a payload that does not parse counts as torn.
    std::size_t k = 0;
    auto need = [&](std::size_t n) { return len - k >= n; };
    Entry e;
    if (!need(3)) break;
    e.kind = static_cast<Kind>(p[k++]);
    std::size_t n = get_u(p + k, 2);
    k += 2;
    if (!need(n)) break;
    e.path.assign(reinterpret_cast<const char*>(p + k), n);
    k += n;
    if (e.kind == Kind::Rename) {
      if (!need(2)) break;
      n = get_u(p + k, 2);
      k += 2;
      if (!need(n)) break;
      e.path2.assign(reinterpret_cast<const char*>(p + k), n);
      k += n;
    }
    if (!need(16)) break;
    e.a = get_u(p + k, 8);
    e.b = get_u(p + k + 8, 8);
    k += 16;
    e.data.assign(p + k, p + len);
    at += entry_head_size + len;
    if (!e.path.empty()) e.path = resolved_name(dir, std::move(e.path));
    if (!e.path2.empty()) e.path2 = resolved_name(dir, std::move(e.path2));
    if (e.kind == Kind::Progress) {
      undo_below = std::min<std::size_t>(undo_below, e.a);
    } else if (e.kind >= Kind::State && e.kind <= Kind::Remove) {
      entries.push_back(std::move(e));
    } else {
      at -= entry_head_size + len;
      break;
    }
  }
  if (undo_below > entries.size()) undo_below = entries.size();

  // Reopen for the progress entries, dropping a torn tail first.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(at)) != 0 ||
      ::lseek(fd_, 0, SEEK_END) < 0) {
    close_journal();
    return -1;
  }
  good_end_ = at;
  failed_ = false;
  const int rc = undo(entries, undo_below);
  entries_.clear();
  failed_ = false;
  if (rc != 0) {
    close_journal();
    return -1;
  }
  return remove_journal();
}

}  // namespace orx
