// DosFs: DOS names to Linux paths, drives and current directories, the
// error state, and the whole-file operations.  Streams are in
// dosfs_stream.cpp, the directory search in dosfs_find.cpp.
#include "platform/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ascii.h"

namespace orx {
namespace {

// Only ASCII letters fold; bytes outside a to z must be identical for two names to match.
bool same_blind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

bool is_sep(char c) { return c == '\\' || c == '/'; }

// No slash is doubled when the root is "/": parts home and u give "/home/u". Without parts the
// root comes back as it is.
std::string join(const std::string& root, const std::vector<std::string>& parts) {
  std::string out = root;
  for (const std::string& p : parts) {
    if (out.empty() || out.back() != '/') out += '/';
    out += p;
  }
  return out;
}

// A DOS component as DOS stores it: blanks at its end and before the dot of
// its extension are padding.
std::string strip_padding(std::string_view c) {
  // "NAME  .TXT " becomes "NAME.TXT". A dot in first place is left alone, and ".." passes
  // unchanged, which the folding in resolve_name() depends on.
  std::string out(c);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  const std::size_t dot = out.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    std::size_t end = dot;
    while (end > 0 && out[end - 1] == ' ') --end;
    out.erase(end, dot - end);
  }
  return out;
}

}  // namespace

DosFs::DosFs(const Devices& devices, Faults* faults, std::string start_dir)
    : devices_(devices), faults_(faults), start_dir_(std::move(start_dir)) {}

void DosFs::reset() {
  // Drive 2 is C:.
  drive_ = 2;
  for (DriveState& d : drives_) d = DriveState{};
}

// --- Error state ---

void DosFs::set_critical(int code) {
  critical_.flag = true;
  critical_.code = code;
  critical_.device_info = 0;
  // A critical error also sets the ordinary DOS error, so code that looks only at dos_error_ still
  // sees a failure.
  dos_error_ = dos_err::fail_on_critical;
}

void DosFs::set_errno(int err) {
  // Cleared first, so that a full disk reported by an earlier call is not taken for the cause of
  // this one.
  disk_full_ = false;
  switch (err) {
    case ENOENT: dos_error_ = dos_err::file_not_found; break;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: dos_error_ = dos_err::path_not_found; break;
    case EMFILE:
    case ENFILE: dos_error_ = dos_err::too_many_open_files; break;
    case EBADF: dos_error_ = dos_err::bad_handle; break;
    case ENOMEM: dos_error_ = dos_err::no_memory; break;
    case EEXIST: dos_error_ = dos_err::file_exists; break;
    case EXDEV: dos_error_ = dos_err::not_same_device; break;
    case EINVAL: dos_error_ = dos_err::invalid_function; break;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:  // a full disk
      // A full disk is no DOS error: the code stays none and only the flag tells, so a caller must
      // look at both.
      dos_error_ = dos_err::none;
      disk_full_ = true;
      break;
    case EROFS: set_critical(crit_err::write_protected); break;
    case EIO: set_critical(crit_err::not_readable); break;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV: set_critical(crit_err::drive_not_ready); break;
    default: dos_error_ = dos_err::access_denied; break;  // EACCES, EPERM, EISDIR, ...
  }
}

// Leaves the same state as set_errno() would for the matching real failure: DiskFull, for example,
// acts like ENOSPC. The two mappings have to be changed together.
void DosFs::set_fault(FaultKind kind) {
  disk_full_ = false;
  switch (kind) {
    case FaultKind::None: break;
    case FaultKind::IoError: set_critical(crit_err::not_readable); break;
    case FaultKind::DiskFull:
      dos_error_ = dos_err::none;
      disk_full_ = true;
      break;
    case FaultKind::NotFound: dos_error_ = dos_err::file_not_found; break;
    case FaultKind::PathNotFound: dos_error_ = dos_err::path_not_found; break;
    case FaultKind::AccessDenied: dos_error_ = dos_err::access_denied; break;
    case FaultKind::WriteProtected: set_critical(crit_err::write_protected); break;
    case FaultKind::DriveNotReady: set_critical(crit_err::drive_not_ready); break;
  }
}

bool DosFs::inject(std::uint32_t op, const std::string& linux_path) {
  // Without a fault source nothing is injected. A true result means that the error state is
  // already set and that the caller must return its failure value without doing the operation.
  if (faults_ == nullptr) return false;
  const FaultKind k = faults_->check(op, linux_path);
  if (k == FaultKind::None) return false;
  set_fault(k);
  return true;
}

bool DosFs::observed(int rc) {
  // Turns an observer's return code into "go on" or "stop". On stop the error state is set, so
  // callers only have to return.
  if (rc == 0) return true;
  if (observer_ == nullptr) {
    set_critical(crit_err::not_readable);
    return false;
  }
  const int err = observer_->failure_errno();
  // An error that names no DOS failure of its own reads as unreadable data.
  set_errno(err == 0 || err == EBADF || err == EINVAL ? EIO : err);
  observer_file_failed_ = observer_->own_file_failed();
  return false;
}

// --- Drives and names ---

bool DosFs::drive_root(int drive, std::string& root) {
  // Two failures are kept apart: a drive with no mapping is a path error, while a mapped directory
  // that is absent or not a directory is a critical "drive not ready" error.
  const std::optional<std::string> dir = devices_.drive_dir(drive);
  if (!dir) {
    dos_error_ = dos_err::path_not_found;
    return false;
  }
  struct stat st {};
  if (::stat(dir->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    set_critical(crit_err::drive_not_ready);
    return false;
  }
  root = *dir;
  return true;
}

DosFs::DriveState& DosFs::drive_state(int drive) {
  DriveState& d = drives_[drive];
  // The starting directory is worked out once per drive. After that the entry belongs to
  // change_dir(), and computing it again would undo its changes.
  if (d.known) return d;
  d.known = true;
  d.dir.clear();
  // C: starts in the start-up directory when that lies below its root.
  const std::optional<std::string> root = devices_.drive_dir(drive);
  if (drive != 2 || !root) return d;
  std::string prefix = *root;
  // The closing slash makes the comparison stop at a whole name: root "/home" must not match the
  // start-up directory "/home2/u". With root "/" and "/home/u" the parts become home and u.
  if (prefix.back() != '/') prefix += '/';
  if (start_dir_.compare(0, prefix.size(), prefix) != 0) return d;
  std::string_view rest = std::string_view(start_dir_).substr(prefix.size());
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (!part.empty() && part != ".") d.dir.emplace_back(part);
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
  }
  return d;
}

// Finds `name` in the directory `dir`: the exact spelling, else the first
// case-blind match in byte order.  0 (found, spelling in *found), 1 (not
// there), or -1 with the error state set.
int DosFs::lookup(const std::string& dir, const std::string& name, std::string* found,
                  bool* is_dir) {
  struct stat st {};
  const std::string exact = join(dir, {name});
  if (::stat(exact.c_str(), &st) == 0) {
    *found = name;
    *is_dir = S_ISDIR(st.st_mode);
    return 0;
  }
  // Only "not there" leads on to the case-blind search; any other error would hit the search as
  // well and is reported now.
  if (errno != ENOENT) {
    set_errno(errno == ENOTDIR ? ENOTDIR : errno);
    return -1;
  }
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) {
    // If the directory itself is missing, the fault lies in the path and not in the file, so
    // ENOENT is changed to the error that maps to path_not_found.
    set_errno(errno == ENOENT ? ENOTDIR : errno);
    return -1;
  }
  std::string best;
  while (const dirent* e = ::readdir(d)) {
    // readdir() has no fixed order, so taking the smallest match makes the same name lead to the
    // same file each time.
    if (same_blind(e->d_name, name) && (best.empty() || e->d_name < best)) best = e->d_name;
  }
  ::closedir(d);
  if (best.empty()) return 1;
  *found = best;
  *is_dir = ::stat(join(dir, {best}).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return 0;
}

// Works in three steps: choose the drive and starting directory, fold the components as text, then
// look each one up on disk. A missing last component still succeeds, with `exists` false and the
// path where it would be created; a missing earlier one fails.
int DosFs::resolve_name(std::string_view dos_name, Resolved& r) {
  r = Resolved{};
  std::string_view rest = dos_name;
  r.drive = drive_;
  if (rest.size() >= 2 && rest[1] == ':') {
    const char letter = ascii_upper(rest[0]);
    if (letter < 'A' || letter > 'Z') {
      dos_error_ = dos_err::path_not_found;
      return -1;
    }
    // The drive letter counts for this name only; the current drive stays as it is.
    r.drive = letter - 'A';
    rest.remove_prefix(2);
  }
  if (!drive_root(r.drive, r.root)) return -1;
  if (!rest.empty() && is_sep(rest.front())) {
    rest.remove_prefix(1);
  } else {
    // Each drive has its own current directory, so "B:FILE" starts in that of B:, whereas
    // "B:\FILE" starts at its root.
    r.parts = drive_state(r.drive).dir;
  }
  // The components, "." and ".." folded (never above the root).
  std::vector<std::string> names;
  while (!rest.empty()) {
    const std::size_t sep = rest.find_first_of("\\/");
    std::string part = strip_padding(rest.substr(0, sep));
    rest.remove_prefix(sep == std::string_view::npos ? rest.size() : sep + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Names from the argument are taken back first, then the current directory's. In \A\B,
      // "..\..\..\C" gives \C, as the third ".." finds nothing left. In "X\..\F", X is never
      // looked up and need not exist.
      if (!names.empty()) {
        names.pop_back();
      } else if (!r.parts.empty()) {
        r.parts.pop_back();
      }
      continue;
    }
    names.push_back(std::move(part));
  }
  // The current directory must still be there.
  if (!r.parts.empty()) {
    // The directory may have been deleted outside the program since change_dir() accepted it.
    struct stat st {};
    if (::stat(join(r.root, r.parts).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      dos_error_ = dos_err::path_not_found;
      return -1;
    }
  }
  // These values stand when no name is left to look up, as for "\" or "..": the result is then the
  // directory itself, with given_last empty.
  r.exists = true;
  r.is_dir = true;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    std::string found;
    bool is_dir = false;
    const int rc = lookup(join(r.root, r.parts), names[i], &found, &is_dir);
    if (rc < 0) {
      if (dos_error_ == dos_err::file_not_found) dos_error_ = dos_err::path_not_found;
      return -1;
    }
    if (!last && (rc == 1 || !is_dir)) {
      dos_error_ = dos_err::path_not_found;
      return -1;
    }
    if (last) {
      // Keeps the spelling the caller gave, since `parts` receives the one found on disk. rename()
      // needs it to change only the case of a name.
      r.given_last = names[i];
      r.exists = rc == 0;
      r.is_dir = rc == 0 && is_dir;
    }
    // Each level is searched under the real spelling of the one above, so "\docs\a.txt" can lead
    // to "Docs/A.TXT". A missing last name is added as given.
    r.parts.push_back(rc == 0 ? found : names[i]);
  }
  r.path = join(r.root, r.parts);
  return 0;
}

// A missing file is not a failure here; `out` tells through its flag. When the name cannot be
// resolved, `out` is left untouched.
int DosFs::resolve(std::string_view dos_name, ResolvedName& out) {
  Resolved r;
  if (resolve_name(dos_name, r) != 0) return -1;
  out.linux_path = r.path;
  out.drive = r.drive;
  out.exists = r.exists;
  return 0;
}

int DosFs::set_drive(int drive) {
  // Only the mapping is checked. A mapped directory that is absent shows up as "drive not ready"
  // when a name on it is resolved.
  if (drive < 0 || drive >= 26 || !devices_.drive_dir(drive)) {
    dos_error_ = dos_err::invalid_drive;
    return -1;
  }
  drive_ = drive;
  return 0;
}

int DosFs::change_dir(std::string_view dos_path) {
  Resolved r;
  if (resolve_name(dos_path, r) != 0) return -1;
  if (inject(fault_ops::stat, r.path)) return -1;
  if (!r.exists || !r.is_dir) {
    dos_error_ = dos_err::path_not_found;
    return -1;
  }
  // This sets the directory of the drive named in the path and does not switch to that drive. It
  // comes after all the checks, so a failed change keeps the old directory.
  DriveState& d = drive_state(r.drive);
  d.dir = r.parts;
  return 0;
}

std::string DosFs::current_dir(int drive) {
  // An empty text means no such drive, while the root is "\".
  if (drive < 0 || drive >= 26 || !devices_.drive_dir(drive)) return "";
  std::string out;
  for (const std::string& p : drive_state(drive).dir) out += "\\" + p;
  return out.empty() ? "\\" : out;
}

// --- Whole files ---

int DosFs::rename(std::string_view from, std::string_view to) {
  Resolved a;
  Resolved b;
  if (resolve_name(from, a) != 0) return -1;
  if (!a.exists) {
    dos_error_ = dos_err::file_not_found;
    return -1;
  }
  if (resolve_name(to, b) != 0) return -1;
  if (a.drive != b.drive || a.root != b.root) {
    dos_error_ = dos_err::not_same_device;
    return -1;
  }
  std::string target = b.path;
  if (b.exists) {
    struct stat sa {};
    struct stat sb {};
    // Changing "a.txt" to "A.TXT" finds the old file as its own target, because names are matched
    // case-blind. Comparing device and inode tells this from a different file, which must not be
    // overwritten.
    const bool same = ::stat(a.path.c_str(), &sa) == 0 && ::stat(b.path.c_str(), &sb) == 0 &&
                      sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // A non-empty given_last also means that `parts` has a last entry, which the code below
    // replaces.
    if (!same || b.given_last.empty()) {
      dos_error_ = dos_err::access_denied;
      return -1;
    }
    // The same file in another spelling: the new spelling is the one given.
    b.parts.back() = b.given_last;
    target = join(b.root, b.parts);
    if (target == a.path) return 0;
  }
  if (inject(fault_ops::rename, a.path)) return -1;
  // The order matters: the observer hears of the change first, held writes then go to disk, and
  // only then is the file renamed. Held writes are filed by path and would miss the file under its
  // new name. If either step fails, nothing is renamed.
  if (observer_ != nullptr &&
      (!observed(observer_->before_rename(a.path, target)) || !apply_before_change()))
    return -1;
  // Counted before the call, so a failed attempt counts too.
  ++changes_;
  if (::rename(a.path.c_str(), target.c_str()) != 0) {
    set_errno(errno);
    return -1;
  }
  return 0;
}

int DosFs::remove(std::string_view dos_name) {
  Resolved r;
  if (resolve_name(dos_name, r) != 0) return -1;
  // Directories are refused with access_denied, while a missing name gives file_not_found.
  if (!r.exists || r.is_dir) {
    dos_error_ = r.exists ? dos_err::access_denied : dos_err::file_not_found;
    return -1;
  }
  if (inject(fault_ops::remove, r.path)) return -1;
  if (observer_ != nullptr && (!observed(observer_->before_remove(r.path)) || !apply_before_change()))
    return -1;
  ++changes_;
  if (::unlink(r.path.c_str()) != 0) {
    set_errno(errno);
    return -1;
  }
  return 0;
}

int DosFs::make_dir(std::string_view dos_name) {
  Resolved r;
  if (resolve_name(dos_name, r) != 0) return -1;
  if (inject(fault_ops::make_dir, r.path)) return -1;
  // A missing parent never gets this far, because resolve_name() has already failed with
  // path_not_found; only one level is created.
  if (r.exists) {
    dos_error_ = dos_err::file_exists;
    return -1;
  }
  if (::mkdir(r.path.c_str(), 0777) != 0) {
    set_errno(errno);
    return -1;
  }
  return 0;
}

// Directories count as existing. False can also mean that the name could not be resolved;
// dos_error_ tells the cases apart.
bool DosFs::exists(std::string_view dos_name) {
  Resolved r;
  if (resolve_name(dos_name, r) != 0) return false;
  if (inject(fault_ops::stat, r.path)) return false;
  if (!r.exists) dos_error_ = dos_err::file_not_found;
  return r.exists;
}

std::int64_t DosFs::file_size(std::string_view dos_name) {
  Resolved r;
  if (resolve_name(dos_name, r) != 0) return -1;
  if (inject(fault_ops::stat, r.path)) return -1;
  struct stat st {};
  if (!r.exists || ::stat(r.path.c_str(), &st) != 0) {
    dos_error_ = dos_err::file_not_found;
    return -1;
  }
  if (S_ISDIR(st.st_mode)) {
    dos_error_ = dos_err::access_denied;
    return -1;
  }
  // The size on disk goes through held_ because writes may still be waiting there for
  // apply_held().
  return static_cast<std::int64_t>(held_.size(r.path, static_cast<std::uint64_t>(st.st_size)));
}

std::int64_t DosFs::seen_size(int fd, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  return static_cast<std::int64_t>(held_.size(path, static_cast<std::uint64_t>(st.st_size)));
}

bool DosFs::apply_before_change() { return apply_held() == 0; }

// Writes the waiting extents file by file and drops each one only when it is fully on disk. After
// a failure the rest stays held, so a later call resumes. An extent that broke off midway is
// written again from its start, to the same offsets.
int DosFs::apply_held() {
  if (observer_ != nullptr && !observed(observer_->before_apply())) return -1;
  auto& files = held_.files();
  while (!files.empty()) {
    // A copy, not a reference: written() may erase the map entry that owns the key while the path
    // is still in use.
    const std::string path = files.begin()->first;
    int fd;
    do {
      // Without O_CREAT, a file that has disappeared is reported as an error instead of being
      // created anew with only the held parts.
      fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      set_errno(errno);
      return -1;
    }
    HeldWrites::Extents& ext = files.begin()->second;
    while (!ext.empty()) {
      const auto it = ext.begin();
      if (inject(fault_ops::apply, path)) {
        ::close(fd);
        return -1;
      }
      const std::uint8_t* p = it->second.data();
      std::size_t left = it->second.size();
      std::uint64_t at = it->first;
      while (left > 0) {
        const ssize_t w = ::pwrite(fd, p, left, static_cast<off_t>(at));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          // A write of 0 bytes is treated as a full disk; repeating it could loop forever.
          set_errno(w < 0 ? errno : ENOSPC);
          ::close(fd);
          return -1;
        }
        // pwrite() may take only part: of 4096 bytes at offset 0 it may write 1000, leaving 3096
        // to go at offset 1000.
        p += w;
        at += static_cast<std::uint64_t>(w);
        left -= static_cast<std::size_t>(w);
      }
      // Must be read before written(), because `ext` may be gone afterwards and the loop condition
      // could no longer look at it.
      const bool last = ext.size() == 1;
      held_.written(path, it);  // may erase the file's entry with its last extent
      if (last) break;
    }
    ::close(fd);
  }
  return 0;
}

int DosFs::disk_space(int drive, DiskSpace& out) {
  std::string root;
  if (drive < 0 || drive >= 26) {
    dos_error_ = dos_err::invalid_drive;
    return -1;
  }
  if (!drive_root(drive, root)) return -1;
  if (inject(fault_ops::space, root)) return -1;
  struct statvfs vfs {};
  if (::statvfs(root.c_str(), &vfs) != 0) {
    set_errno(errno);
    return -1;
  }
  out.total_bytes = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  // f_bavail counts the blocks open to ordinary users, without the reserve for the superuser.
  // Widening before the product avoids overflow: 2,000,000 blocks of 4096 bytes exceed 32 bits.
  out.free_bytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  return 0;
}

int DosFs::sync_file(const std::string& linux_path) {
  if (inject(fault_ops::sync, linux_path)) return -1;
  // Read access is enough for fsync(), which flushes the file's data whichever descriptor wrote
  // it.
  const int fd = ::open(linux_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    set_errno(errno);
    return -1;
  }
  const int rc = ::fsync(fd);
  // Saved because close() may overwrite errno before the error is translated.
  const int err = errno;
  ::close(fd);
  if (rc != 0) {
    set_errno(err);
    return -1;
  }
  return 0;
}

}  // namespace orx
