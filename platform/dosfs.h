// DOS files and drives on Linux.
//
// A DOS file name ("A:\PRICE.CUR", "C:KVCONFIG.DAT", "\DATA\X", "buy.tr")
// is resolved to a Linux path:
//   - the drive letter (or the current drive) maps to a Linux directory
//     through DEVICES.DAT; by default C: is "/", the current drive at
//     start-up is C: and C:'s current directory is the start-up directory;
//   - an unmapped drive is DOS error 3 "path not found"; a mapped drive
//     whose directory is absent is critical error 2 "drive door open";
//   - "\" and "/" separate components; "." stays, ".." goes up but never
//     above the drive's mapped directory;
//   - each component is matched case-blind against the directory: the
//     exact spelling first, then a scan (the first match in byte order);
//     a missing last component keeps the spelling given, so a new file is
//     created as the system spelled it.  A missing directory on the way
//     is error 3.
// Each drive has its own current directory (DOS functions 0Eh and 3Bh);
// it is state of DosFs: the process never changes its own directory.
//
// Errors are kept as DOS keeps them.  After a failing call dos_error() is
// the DOS error code (2 file not found, 3 path not found, 4 too many open
// files, 5 access denied, 6 bad handle, 8 insufficient memory, 17 not same
// device, 18 no more files, 19 file exists, 83 fail on critical error), and
// a critical error also sets critical() as the handler of interrupt 24h
// would (code 0 write-protected, 1 no longer readable, 2 drive door open).
// A write that fails on a full disk (ENOSPC, a quota, or EFBIG past the
// file-size limit) leaves the DOS error code 0 and sets disk_full().  A call
// that succeeds leaves both as they were; the file layer clears them.
//
// Every disk operation first asks the fault seam (platform/faults.h), and
// every change to a file is first announced to the write observer (the
// write-unit journal saves its before-image there).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices.h"
#include "platform/faults.h"
#include "platform/held_writes.h"

namespace orx {

// DOS error codes used here (the file layer has the texts).
namespace dos_err {
inline constexpr int none = 0;
inline constexpr int invalid_function = 1;
inline constexpr int file_not_found = 2;
inline constexpr int path_not_found = 3;
inline constexpr int too_many_open_files = 4;
inline constexpr int access_denied = 5;
inline constexpr int bad_handle = 6;
inline constexpr int no_memory = 8;
inline constexpr int invalid_access = 12;
inline constexpr int invalid_drive = 15;
inline constexpr int not_same_device = 17;
inline constexpr int no_more_files = 18;
inline constexpr int file_exists = 19;
inline constexpr int fail_on_critical = 83;  // the call failed after interrupt 24h
}  // namespace dos_err

// Critical-error codes (the low byte DOS hands the interrupt 24h handler).
namespace crit_err {
inline constexpr int write_protected = 0;
inline constexpr int not_readable = 1;
inline constexpr int drive_not_ready = 2;  // drive door open or no disk
}  // namespace crit_err

// What interrupt 24h recorded.
struct CriticalRecord {
  bool flag = false;
  int code = 0;
  std::uint16_t device_info = 0;  // recorded, not used (bit 7 clear: a disk)
};

// DOS file attributes.
namespace dos_attr {
inline constexpr std::uint8_t read_only = 0x01;
inline constexpr std::uint8_t hidden = 0x02;  // Linux dot-files
inline constexpr std::uint8_t system = 0x04;
inline constexpr std::uint8_t volume = 0x08;
inline constexpr std::uint8_t directory = 0x10;
inline constexpr std::uint8_t archive = 0x20;
}  // namespace dos_attr

// The write-unit hook.  DosFs calls these before it changes a file; each
// returns 0 when the change may go ahead, or -1 when it must not (the
// operation then fails, untouched, with the error failure_errno() names,
// as if the change itself had failed: ENOSPC a full disk, EACCES access
// denied, EIO critical error 1...).  Paths are the resolved Linux paths.
struct WriteObserver {
  virtual ~WriteObserver() = default;
  // Why the last call that returned -1 failed: a Linux errno.
  virtual int failure_errno() const { return EIO; }
  // Whether it was the observer's own file (the journal) that failed,
  // rather than the file being changed.
  virtual bool own_file_failed() const { return false; }
  // Before bytes [offset, offset + length) of an existing file are written.
  virtual int before_write(const std::string& linux_path, std::uint64_t offset,
                           std::uint64_t length) = 0;
  // Before an existing file is cut (or grown) to new_size bytes; an open
  // with "w" of an existing file is before_resize(path, 0).
  virtual int before_resize(const std::string& linux_path, std::uint64_t new_size) = 0;
  // Before an open that creates the missing file ("w", "a").
  virtual int before_create(const std::string& linux_path) = 0;
  virtual int before_remove(const std::string& linux_path) = 0;
  // Before a rename (the target does not exist, or is the same file).
  virtual int before_rename(const std::string& from, const std::string& to) = 0;
  // Whether stream writes are to be held back (DosFs keeps them in memory,
  // see platform/held_writes.h) rather than written at once.
  virtual bool holds_writes() const { return false; }
  // Just before anything the observer was told of reaches a data file:
  // a held write laid on the disk, or a create, cut, removal or rename.
  // The observer makes its own record of them durable.  0, or -1 (the
  // change must not be made).
  virtual int before_apply() { return 0; }
};

class DosFs;

// An open file, as a C stream of the DOS C library.  Created by
// DosFs::open; it must not outlive its DosFs.  Failing calls set the
// stream's error flag and the DosFs error state.
//
// Modes "r", "r+", "w", "w+", "a", "a+", each with an optional "b"
// (binary) or "t" (text, the default).  A text stream reads LF and CR LF
// line ends alike (the CR before an LF is dropped) and writes as given
// (LF).  Outside a write unit writes reach the file at once (no
// write-behind), so a failed write is reported by the call that made it;
// inside one they are held until the unit's journal is on disk
// (DosFs::apply_held).  flush() still asks the fault seam, so a failing
// flush can be simulated.
class DosStream {
 public:
  DosStream(const DosStream&) = delete;
  DosStream& operator=(const DosStream&) = delete;
  ~DosStream();  // closes the file, reporting nothing

  // fgets: reads up to n - 1 bytes, stopping after a newline, and ends
  // them with a NUL.  buf on success; nullptr at end of file (eof() set,
  // no DOS error) or on an error (error() set).
  char* gets(char* buf, int n);
  // fread of bytes: the count read; fewer than size at end of file or on
  // an error (see eof() and error()).
  std::size_t read(void* buf, std::size_t size);
  // fwrite of bytes: the count written; fewer than size on a failure.
  // In append mode every write goes to the end of the file.
  std::size_t write(const void* buf, std::size_t size);
  // fputs: 0 or -1.
  int puts(std::string_view text);
  // fseek with SEEK_SET, SEEK_CUR or SEEK_END: 0 or -1.  Clears eof().
  int seek(std::int64_t offset, int whence);
  // ftell: the byte position in the file, or -1.
  std::int64_t tell() const;
  // fflush: 0 or -1.
  int flush();
  // fclose: 0 or -1.  The stream is closed either way; later calls fail
  // with error 6.
  int close();

  bool error() const { return error_; }
  bool eof() const { return eof_; }
  void clearerr() { error_ = false; eof_ = false; }
  bool is_open() const { return fd_ >= 0; }
  bool text() const { return text_; }
  // The resolved Linux path of the file.
  const std::string& linux_path() const { return path_; }
  // The DOS name the stream was opened with.
  const std::string& dos_name() const { return dos_name_; }

 private:
  friend class DosFs;
  DosStream(DosFs& fs, int fd, std::string path, std::string dos_name, bool readable,
            bool writable, bool append, bool text);
  int fill();        // reads the buffer at pos_: bytes read, or -1
  std::int64_t disk_size();  // the file's size on disk; -1 with errno set
  int peek_byte();   // the byte at pos_; -1 at the end, -2 on an error
  int next_byte();   // takes it (CR LF as LF in text mode)
  bool fail(int err);                // records a Linux errno; false
  bool injected(std::uint32_t op);   // asks the fault seam; true when failed
  bool usable(bool for_write);       // open and in a mode that allows it

  DosFs* fs_ = nullptr;
  int fd_ = -1;
  std::string path_;
  std::string dos_name_;
  bool readable_ = false;
  bool writable_ = false;
  bool append_ = false;
  bool text_ = true;
  bool error_ = false;
  bool eof_ = false;
  std::int64_t pos_ = 0;        // the stream position (a byte offset)
  std::int64_t buf_start_ = 0;  // file offset of buf_[0]
  std::uint64_t buf_changes_ = 0;  // DosFs::changes_ when the buffer was filled
  std::size_t buf_len_ = 0;     // valid bytes in buf_
  std::vector<char> buf_;       // read buffer
};

// One entry of a directory search.
struct DosDirEntry {
  std::string name;      // as stored on Linux
  std::string dos_name;  // upper-case 8.3 display form (see fits_8_3)
  bool fits_8_3 = true;  // false: dos_name is a shortened form of name
  std::uint8_t attributes = 0;
  std::uint64_t size_bytes = 0;
  std::uint16_t date = 0;  // packed: (year - 1980) << 9 | month << 5 | day
  std::uint16_t time = 0;  // packed: hour << 11 | minute << 5 | second / 2
};

// The state of a find-first / find-next search (the DTA).
struct DosFind {
  DosDirEntry entry;                 // the entry found by the last call
  std::vector<DosDirEntry> pending;  // entries still to hand out (reversed)
  std::string dir_linux_path;        // the directory searched
};

struct DiskSpace {
  std::uint64_t total_bytes = 0;
  std::uint64_t free_bytes = 0;  // available to this user
};

// A resolved DOS name.
struct ResolvedName {
  std::string linux_path;
  int drive = 2;        // 0 = A:
  bool exists = false;  // the last component was found
};

class DosFs {
 public:
  // start_dir: the Linux directory Ormelux was started in (absolute).
  // devices gives the drive map; faults may be null (no injection).  Both
  // must outlive the DosFs.
  DosFs(const Devices& devices, Faults* faults, std::string start_dir);
  DosFs(const DosFs&) = delete;
  DosFs& operator=(const DosFs&) = delete;

  // Forgets the current drive and directories (back to start-up state),
  // e.g. after the device table changed.
  void reset();

  // --- Error state (interrupt 24h and the DOS error code) ---
  int dos_error() const { return dos_error_; }
  // The last failure was a full disk (DOS error 0 after a write).
  bool disk_full() const { return disk_full_; }
  // The last failure was the write observer's own file (the journal).
  bool observer_file_failed() const { return observer_file_failed_; }
  void clear_dos_error() {
    dos_error_ = 0;
    disk_full_ = false;
    observer_file_failed_ = false;
  }
  const CriticalRecord& critical() const { return critical_; }
  void clear_critical() { critical_ = CriticalRecord{}; }
  void clear_errors() {
    clear_dos_error();
    clear_critical();
  }

  // --- Hooks ---
  void set_observer(WriteObserver* observer) { observer_ = observer; }
  WriteObserver* observer() const { return observer_; }
  Faults* faults() const { return faults_; }

  // --- Names, drives and directories ---
  // 0, or -1 with the error state set (3 for an unmapped drive or a
  // missing directory on the way, critical 2 for an absent drive root).
  int resolve(std::string_view dos_name, ResolvedName& out);
  // DOS 19h / 0Eh.  set_drive: 0, or -1 (error 15) for an unmapped drive,
  // which stays unchanged.
  int current_drive() const { return drive_; }
  int set_drive(int drive);
  // DOS 3Bh: 0 or -1 (error 3).  Sets the current directory of the drive
  // named (or of the current drive); does not change the current drive.
  int change_dir(std::string_view dos_path);
  // DOS 47h: the current directory of a drive, "\" or "\DATA\X", in the
  // spelling on disk; "" for an unmapped drive.
  std::string current_dir(int drive);
  const std::string& start_dir() const { return start_dir_; }

  // --- Streams ---
  // fopen.  The stream, or nullptr with the error state set.
  std::unique_ptr<DosStream> open(std::string_view dos_name, std::string_view mode);

  // --- Whole files and directories ---
  // 0 or -1.  DOS rename: fails with 5 when the target exists (unless it
  // is the same file, spelled differently), with 17 across drives.
  int rename(std::string_view from, std::string_view to);
  int remove(std::string_view dos_name);
  int make_dir(std::string_view dos_name);
  // Whether an ordinary file or a directory of that name exists.  Sets the
  // error state when it does not (2, 3 or a critical error).
  bool exists(std::string_view dos_name);
  // The size of a file in bytes, or -1.
  std::int64_t file_size(std::string_view dos_name);

  // --- Directory search (DOS 4Eh / 4Fh) ---
  // pattern: a DOS name whose last component may hold "*" and "?" (8.3
  // matching, case-blind; "*.*" matches every name).  Ordinary files are
  // always listed; hidden and directory entries only when attr_mask has
  // those bits ("." and ".." too, below the drive's root).  0 with the
  // first entry in f.entry, or -1 (18 when nothing matches, 3 for a bad
  // path, or a critical error).
  int find_first(std::string_view pattern, std::uint8_t attr_mask, DosFind& f);
  // 0 with the next entry, or -1 with error 18.
  int find_next(DosFind& f);

  // --- Disk ---
  // Free space of a drive (0 = A:): 0 or -1.
  int disk_space(int drive, DiskSpace& out);
  // fsync of a file (or a directory) given by its Linux path, for the
  // journal's commit: 0 or -1.
  int sync_file(const std::string& linux_path);

  // --- Held writes of a write unit (platform/held_writes.h) ---
  // Lays every held write on its file, after the observer's before_apply:
  // each run of held bytes is one write.  0, or -1 with the error state
  // set (what was not written stays held).
  int apply_held();
  // Forgets what is held (the unit is rolled back).
  void drop_held() {
    held_.clear();
    ++changes_;
  }
  std::size_t held_bytes() const { return held_.bytes(); }

 private:
  friend class DosStream;
  // More than this held makes a write lay everything held on the disk first.
  static constexpr std::size_t max_held_bytes = std::size_t{32} << 20;
  // A change that cannot be held (create, cut, remove, rename): what is held
  // goes to the disk first, after the observer's record of the change.
  bool apply_before_change();
  // The size of an open file as the unit sees it; -1 with errno set.
  std::int64_t seen_size(int fd, const std::string& path);
  struct DriveState {
    bool known = false;            // set up from the device table
    std::vector<std::string> dir;  // current directory below the root
  };
  struct Resolved {
    int drive = 2;
    std::string root;                // the drive's Linux directory
    std::vector<std::string> parts;  // components below it, as on disk
    std::string given_last;          // the last component as given ("" for none)
    bool exists = false;
    bool is_dir = false;
    std::string path;                // root + parts
  };

  bool drive_root(int drive, std::string& root);  // sets the error state on failure
  DriveState& drive_state(int drive);
  int lookup(const std::string& dir, const std::string& name, std::string* found, bool* is_dir);
  int resolve_name(std::string_view dos_name, Resolved& r);
  void set_errno(int err);  // maps a Linux errno onto the DOS error state
  void set_fault(FaultKind kind);
  void set_critical(int code);
  bool inject(std::uint32_t op, const std::string& linux_path);  // true: failed
  bool observed(int rc);  // an observer's answer; false (I/O error) for -1

  const Devices& devices_;
  Faults* faults_ = nullptr;
  WriteObserver* observer_ = nullptr;
  HeldWrites held_;
  // Counts the changes made through this DosFs (writes, files cut, created,
  // removed or renamed, held writes dropped): a stream's read buffer is
  // good only while the count is what it was when the buffer was filled.
  std::uint64_t changes_ = 0;
  std::string start_dir_;
  int drive_ = 2;
  DriveState drives_[26];
  int dos_error_ = 0;
  bool disk_full_ = false;
  bool observer_file_failed_ = false;
  CriticalRecord critical_;
};

// DOS 8.3 wildcard match of a name against a pattern, case-blind.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);
// The upper-case 8.3 display form of a Linux name; fits is set to whether
// the name is a valid 8.3 name already.
std::string dos_display_name(std::string_view name, bool& fits);
// Packed DOS date and time words of a Unix time (local time; before 1980
// gives 1980-01-01 00:00:00).
std::uint16_t dos_pack_date(std::int64_t unix_time_s);
std::uint16_t dos_pack_time(std::int64_t unix_time_s);

}  // namespace orx
