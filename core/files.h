// The file layer: every data file and the printer, with disk prompts,
// error recovery and write units.
//
// All data-file and printer input and output goes through here.  A file is
// a DataFile: its full DOS name (data-disk directory + fixed name), the
// open stream, the record length of a fixed-record file, the cached byte
// position and the kind of the last operation.  Files are opened per
// operation and closed again.
//
// Every operation takes `quiet`: quiet fails at once; otherwise, when the
// call fails, the disk prompt or disk-error dialog asks the user and the
// operation is retried until it succeeds or the user cancels.  A failed or
// cancelled operation returns -1 (reads: std::nullopt or LineStatus::error).
//
// Write units: a posting runs between begin_write_unit() and
// end_write_unit() (or inside a WriteUnit guard); its changes reach the
// disk all together or not at all (platform/journal.h).  A failure the user
// cancels inside a unit rolls the unit back and marks it failed; the
// unit's later writes then fail quietly and end_write_unit() returns -1,
// so a chain of records is never left half-linked.
//
// The dialog itself belongs to the user interface (ui/file_dialog.h); the
// layer calls it through FileLayer::dialog, which the UiState fills.
// Without it (tests of the core alone) the answers come from
// FileLayer::scripted_answers, and 'C' when those are used up.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/record.h"

namespace orx {

struct CoreState;
class DosFs;
class DosStream;
class Journal;

// What the file was last used for.  It decides whether the next record
// operation must seek and which text a failure with no DOS error gets.
enum class LastOperation : char {
  none = 0,
  read = 'r',          // opened for update, or a text line read
  write = 'w',         // created, or a text write
  record_read = 'R',
  record_write = 'W',
  exists = 'f',        // existence check
};

struct DataFile {
  DataFile() = default;
  explicit DataFile(int record_len) : record_length(record_len) {}
  DataFile(DataFile&&) noexcept;
  DataFile& operator=(DataFile&&) noexcept;
  ~DataFile();

  std::string name;                   // full DOS name, set by set_file_name
  std::unique_ptr<DosStream> stream;  // null when closed
  int record_length = 0;              // bytes per record (fixed-record files)
  std::int32_t position = -1;         // just after the last record read or written; -1 unknown
  LastOperation last_operation = LastOperation::none;
  bool read_only = false;             // opened by open_read
};

enum class LineStatus { line, end_of_file, error };
struct LineResult {
  LineStatus status = LineStatus::error;
  std::string text;  // the line without its newline
};

// The longest line read_line returns; a longer line comes in pieces.
inline constexpr int max_line_chars = 254;

// One time the dialog was asked (kept for the screens' callers and tests).
struct DialogRequest {
  bool printer = false;
  std::string name;
  std::string message;
  int dos_error = 0;
};

using FileDialogHook =
    std::function<char(bool printer, std::string_view name, std::string_view message)>;

// The file layer's state (CoreState::files).
struct FileLayer {
  FileLayer();
  FileLayer(const FileLayer&) = delete;
  FileLayer& operator=(const FileLayer&) = delete;
  ~FileLayer();

  // The DOS error code of the last failed call as the layer reads it (an
  // existence check reports "no more files" as 2); the dialog decides
  // between the disk prompt and the error report on it.
  int dos_error = 0;
  // The last failed call found the disk full (DOS error 0 after a write:
  // no space, a quota, the file-size limit).
  bool disk_full = false;
  // The last failed call failed in the write unit's journal, not in the
  // file it was changing: the dialog names the journal.
  bool journal_failed = false;

  FileDialogHook dialog;               // set by the UiState
  std::deque<char> scripted_answers;   // without a hook: the answers, then 'C'
  int dialogs_shown = 0;
  DialogRequest last_dialog;

  // The write unit.
  std::unique_ptr<Journal> journal;  // made at start-up (recover_write_units) or on first use
  DosFs* observed = nullptr;         // the DosFs the journal is hooked into
  int unit_depth = 0;                // nested begin_write_unit calls
  bool unit_failed = false;          // rolled back; later writes fail quietly
  // Units undone so far (rolled back, or failed at the commit): what was
  // read inside one may no longer be on the disk.
  std::uint64_t units_undone = 0;
};

// ------------------------------------------------------------ files

// What keeps a name the user typed from naming one file of the directory
// its screen writes to: a drive ("C:ZQ"), a path or a root ("\\ZQ", "/ZQ",
// "A\\B"), a way up ("..", "..\\ZQ") or a pattern ("ZQ*", "ZQ?").
enum class TypedNameProblem { none, drive, path, parent, wildcard };
TypedNameProblem typed_name_problem(std::string_view name);

// Makes directory + name the file's name.
void set_file_name(DataFile& f, std::string_view directory, std::string_view name);

// Opens with "r+" (open_update), "r" (open_read) or "w" (open_create:
// creates or truncates); a file with a record length opens in binary
// mode.  On success, when the name has a drive, that drive becomes the
// current DOS drive and the directory before the name's last backslash its
// current directory.  0 or -1.
//
// open_read is for a file that is only read: it opens on a read-only
// medium (a write-protected disk, files the user may only read).  A write
// to a file opened so reopens it for update first, where it stood, so a
// change on such a medium gets the write-protected (or access denied)
// message and changes nothing.
[[nodiscard]] int open_update(CoreState& s, DataFile& f, bool quiet);
[[nodiscard]] int open_read(CoreState& s, DataFile& f, bool quiet);
[[nodiscard]] int open_create(CoreState& s, DataFile& f, bool quiet);
// 0 (also when the file was not open) or -1.  The stream is gone either way.
[[nodiscard]] int close_file(CoreState& s, DataFile& f, bool quiet);
// Closes a file whose close can change nothing: every write was flushed as
// it was made, so after reading, or after a failure the caller reports
// already, a failed close loses nothing and leaves nothing to check.
void release_file(CoreState& s, DataFile& f, bool quiet = true);

// The next text line, without its newline.  LineStatus::end_of_file at
// the end (no dialog).  A line longer than max_line_chars comes in pieces;
// a last line without a newline comes whole.
[[nodiscard]] LineResult read_line(CoreState& s, DataFile& f, bool quiet);
// The text and a newline in one write, then a flush.  0 or -1.
[[nodiscard]] int write_line(CoreState& s, DataFile& f, std::string_view text, bool quiet);
// A full name (as the data directories build them) as the directory up to
// its last backslash or drive colon, and the name after it.
std::pair<std::string, std::string> split_file_name(std::string_view full_name);
// Every text line of a file, read through read_line; nothing when it cannot
// be opened or read (after the disk dialog).
[[nodiscard]] std::optional<std::vector<std::string>> read_text_lines(CoreState& s, std::string_view full_name);
// Every save of a whole file goes through here: the file is created (or
// truncated) and written in one write unit, so a crash or a kill at any
// instant leaves the old file or the new one, never a part, and a failure
// the user cancels puts the old file back.  quiet_open: a name that cannot
// be created fails without the dialog (the write itself still asks).
// 0 or -1.
[[nodiscard]] int write_whole_file(CoreState& s, std::string_view full_name, std::string_view content,
                     bool quiet_open = false);
// The lines, each ended by a newline, as one whole file.  0 or -1.
[[nodiscard]] int write_text_lines(CoreState& s, std::string_view full_name, std::span<const std::string> lines,
                     bool quiet_open = false);
// Formatted text (printf rules), then a flush; always with the dialog.
[[nodiscard]] int write_printf(CoreState& s, DataFile& f, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The same for text formatted by the caller.
[[nodiscard]] int write_text(CoreState& s, DataFile& f, std::string_view text);

// Record `record` (record_length bytes at record * record_length), or a
// part of it (length bytes from offset within the record).  Consecutive
// reads do not seek.  std::nullopt on failure.
[[nodiscard]] std::optional<Bytes> read_record(CoreState& s, DataFile& f, std::int32_t record, bool quiet);
[[nodiscard]] std::optional<Bytes> read_record_part(CoreState& s, DataFile& f, std::int32_t record,
                                      int offset, int length, bool quiet);
// Writes record_length bytes of rec (or length bytes as a part) and
// flushes; consecutive writes do not seek.  0 or -1.
[[nodiscard]] int write_record(CoreState& s, DataFile& f, ByteView rec, std::int32_t record, bool quiet);
[[nodiscard]] int write_record_part(CoreState& s, DataFile& f, ByteView bytes, std::int32_t record,
                      int offset, int length, bool quiet);

// 0 when the file exists, -1 otherwise (quiet), or after the dialog
// was cancelled.
[[nodiscard]] int wait_for_file(CoreState& s, DataFile& f, bool quiet);

// Puts the stream at byte `position` (the next read or write starts
// there).  0 or -1.
[[nodiscard]] int seek_file(CoreState& s, DataFile& f, std::int32_t position, bool quiet);

// Whole files, by f.name; an open stream of f is closed first.  Inside a
// write unit the journal keeps what they change, and a failure (quiet, or
// cancelled in the dialog) rolls the unit back, as a failed write does.
// 0 or -1.
[[nodiscard]] int remove_file(CoreState& s, DataFile& f, bool quiet);
// Renames f to new_name (a full DOS name, which f then carries).  A target
// that exists already is refused ("Access denied"), never overwritten.
[[nodiscard]] int rename_file(CoreState& s, DataFile& f, std::string_view new_name, bool quiet);
// 1 when the file (or a directory of that name) is there, 0 when it is
// not ("file not found", which asks nothing), -1 when the disk could not
// tell: a missing directory, a drive error, the dialog cancelled.  A file
// that cannot be looked at is never taken for a missing one.
[[nodiscard]] int file_exists(CoreState& s, DataFile& f, bool quiet);
// The length of the file in bytes, or -1 (a missing file is an error).
[[nodiscard]] std::int64_t file_length(CoreState& s, DataFile& f, bool quiet);

// Asks the user through the hook (or the scripted answers): 'C' or 'R'.
// (The UI's own file_error_dialog(UiState&, ...) is the dialog itself.)
char file_error_dialog(CoreState& s, bool printer, std::string_view name,
                       std::string_view message);

// Sends text to printer port 0..2 (LPT1..LPT3), newlines as CR LF,
// through a 256-byte buffer: a longer text goes in pieces of 255.  On a
// time-out the dialog names "Printer Port n"; Retry sends the current piece
// again from its first character.  0, or -1 when cancelled.
[[nodiscard]] int print_text(CoreState& s, int port, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[nodiscard]] int print_string(CoreState& s, int port, std::string_view text);

// The message the dialog shows for a failed call (clears a recorded
// critical error).
std::string file_error_message(CoreState& s, const DataFile& f);
// The texts by code.  critical: the DOS critical-error code; other: the
// DOS error code, where 0 reads as a full disk after a text write.  A call
// that found the disk full says so ("Insufficient disk space") whatever it
// was; the journal's own failures name the journal (ORMELUX.JNL).
std::string_view critical_error_text(int code);
std::string_view dos_error_text(int code, bool after_text_write);

// ------------------------------------------------------- write units

// Start-up: rolls back a unit a crash left unfinished.  0 or -1.
[[nodiscard]] int recover_write_units(CoreState& s);
// Begins a unit (or a nested part of the open one).  0 or -1.
[[nodiscard]] int begin_write_unit(CoreState& s);
// Ends the unit: the outermost end commits.  0, or -1 when the unit
// failed or could not be committed (its changes are then undone).
[[nodiscard]] int end_write_unit(CoreState& s);
// Undoes the whole unit now; later writes of it fail quietly until the
// outermost end_write_unit.
void cancel_write_unit(CoreState& s);
bool in_write_unit(const CoreState& s);
bool write_unit_failed(const CoreState& s);

// A unit for a scope: commit() ends it; leaving the scope without commit()
// cancels it.
class WriteUnit {
 public:
  explicit WriteUnit(CoreState& s);
  ~WriteUnit();
  WriteUnit(const WriteUnit&) = delete;
  WriteUnit& operator=(const WriteUnit&) = delete;
  // Whether the unit began: without it nothing the scope writes is
  // guarded, so a caller checks this before its first write.
  bool began() const { return began_; }
  // Whether the unit is still open: begun, and neither committed nor abandoned.
  bool is_open() const { return open_; }
  // 0, or -1 (the unit failed or was not begun).
  [[nodiscard]] int commit();
  // Undoes the unit now and ends it, as leaving the scope would.
  void abandon();

 private:
  CoreState& s_;
  bool began_ = false;
  bool open_ = false;
};

}  // namespace orx
