// The file layer: the recovery loop around every DOS call, the position
// cache of record files, the messages, printer output and write units.
//
// The recovery loop: clear the DOS error (and the critical-error record
// when opening), try the call; it worked when the call says so and no
// critical error was recorded.  Otherwise quiet fails, and the dialog
// decides between trying again and giving up.
#include "core/files.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "core/state.h"
#include "platform/journal.h"

namespace orx {
namespace {

constexpr const char* journal_name = "ORMELUX.JNL";
constexpr std::uint8_t all_but_volume =
    dos_attr::read_only | dos_attr::hidden | dos_attr::system | dos_attr::directory |
    dos_attr::archive;
constexpr std::size_t printer_piece = 255;  // a 256-byte buffer with its NUL

enum class Attempt { ok, failed, cancelled };

// Remembers the DOS error of a failed attempt as the layer reports it: an
// existence check that finds nothing ("no more files") is "file not found".
void note_failure(CoreState& s, const DataFile& f) {
  int code = s.pc.dos.dos_error();
  if (f.last_operation == LastOperation::exists && code == dos_err::no_more_files)
    code = dos_err::file_not_found;
  s.files.dos_error = code;
  s.files.disk_full = s.pc.dos.disk_full();
  s.files.journal_failed = s.pc.dos.observer_file_failed();
}

bool unit_blocks_writes(const CoreState& s) {
  return s.files.unit_depth > 0 && s.files.unit_failed;
}

// A write failed inside a unit (or the user gave up on a call): the unit's
// changes so far are undone.
void fail_unit(CoreState& s) {
  if (s.files.unit_depth == 0 || s.files.unit_failed) return;
  if (s.files.journal) s.files.journal->rollback_unit();
  s.files.unit_failed = true;
  ++s.files.units_undone;
}

// The loop itself.  `op` makes one attempt and returns whether the call
// reported success.  `opening`: a call that starts from a name (an open, a
// whole-file call), which a critical error left behind must not fail.
template <class Op>
Attempt recovery_loop(CoreState& s, DataFile& f, bool quiet, bool opening, Op op) {
  DosFs& dos = s.pc.dos;
  for (;;) {
    dos.clear_dos_error();
    if (opening) dos.clear_critical();
    const bool worked = op();
    if (worked && !dos.critical().flag) return Attempt::ok;
    note_failure(s, f);
    if (quiet) return Attempt::failed;
    const std::string message = file_error_message(s, f);
    const std::string_view name =
        s.files.journal_failed ? std::string_view(journal_name) : std::string_view(f.name);
    if (file_error_dialog(s, false, name, message) == 'C') {
      fail_unit(s);
      return Attempt::cancelled;
    }
  }
}

// The byte position of a part of a record, or -1 when it does not fit
// the 32-bit signed positions of the files.
std::int64_t record_position(const DataFile& f, std::int32_t record, int offset, int length) {
  if (record < 0 || offset < 0 || length < 0 || f.record_length < 0) return -1;
  const std::int64_t p = static_cast<std::int64_t>(record) * f.record_length + offset;
  if (p + length > std::numeric_limits<std::int32_t>::max()) return -1;
  return p;
}

int open_with(CoreState& s, DataFile& f, const char* mode, bool quiet) {
  if (mode[0] == 'w' && unit_blocks_writes(s)) return -1;
  int drive = -1;
  if (f.name.size() >= 2 && f.name[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(f.name[0])))
    drive = std::toupper(static_cast<unsigned char>(f.name[0])) - 'A';
  f.stream.reset();  // a stream left open is closed first
  f.read_only = mode[0] == 'r' && std::string_view(mode).find('+') == std::string_view::npos;
  f.last_operation = static_cast<LastOperation>(mode[0]);
  f.position = 0;
  s.pc.dos.clear_errors();

  const Attempt a = recovery_loop(s, f, quiet, true, [&] {
    f.stream = s.pc.dos.open(f.name, mode);
    if (f.stream && s.pc.dos.critical().flag) f.stream.reset();
    return f.stream != nullptr;
  });
  if (a != Attempt::ok) {
    if (mode[0] == 'w') fail_unit(s);
    return -1;
  }
  if (drive >= 0) {
    // The drive and directory of the file become current; failures here
    // are of no consequence and leave no error behind.
    s.pc.dos.set_drive(drive);
    const auto slash = f.name.rfind('\\');
    if (slash != std::string::npos)
      s.pc.dos.change_dir(slash == 2 ? f.name.substr(0, 3) : f.name.substr(0, slash));
    s.pc.dos.clear_errors();
  }
  return 0;
}

// A write to a file opened for reading: it is reopened for update where it
// stood (a read-only medium refuses here, with its message).  0 or -1.
int make_writable(CoreState& s, DataFile& f, bool quiet) {
  if (!f.read_only || !f.stream) return 0;
  const std::int64_t at = f.stream->tell();
  if (open_update(s, f, quiet) != 0) {
    fail_unit(s);
    return -1;
  }
  if (at > 0 && f.stream->seek(at, SEEK_SET) != 0) return -1;
  return 0;
}

// A text write: the bytes in one call, then a flush.  A retry starts again
// where the failed attempt started, so nothing is written twice.
int write_text_with(CoreState& s, DataFile& f, std::string_view text, bool quiet) {
  if (unit_blocks_writes(s) || !f.stream || make_writable(s, f, quiet) != 0) {
    f.last_operation = LastOperation::write;
    return -1;
  }
  f.last_operation = LastOperation::write;
  const std::int64_t start = f.stream->tell();
  bool first = true;
  const Attempt a = recovery_loop(s, f, quiet, false, [&] {
    if (!first && start >= 0 && f.stream->seek(start, SEEK_SET) != 0) return false;
    first = false;
    return f.stream->write(text.data(), text.size()) == text.size() && f.stream->flush() == 0;
  });
  if (a == Attempt::ok) return 0;
  fail_unit(s);
  return -1;
}

std::string vformat(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Makes the journal and hooks it into DosFs; the first time, a unit left
// by a crash is undone before anything else is written.  0, or -1 when
// that undo failed.
int ensure_journal(CoreState& s) {
  FileLayer& fl = s.files;
  if (fl.journal) return 0;
  std::string dir = s.pc.start_dir();
  if (!dir.ends_with('/')) dir += '/';
  fl.journal = std::make_unique<Journal>(dir + journal_name);
  DosFs& dos = s.pc.dos;
  fl.journal->sync_data = [&dos](const std::string& p) { return dos.sync_file(p); };
  fl.journal->apply_held = [&dos] { return dos.apply_held(); };
  fl.journal->drop_held = [&dos] { dos.drop_held(); };
  fl.journal->faults = dos.faults();
  if (fl.journal->recover() != 0) {
    fl.journal.reset();  // kept on disk for the next try; nothing may overwrite it
    return -1;
  }
  dos.set_observer(fl.journal.get());
  fl.observed = &dos;
  return 0;
}

}  // namespace

// --------------------------------------------------------------- state

DataFile::DataFile(DataFile&&) noexcept = default;
DataFile& DataFile::operator=(DataFile&&) noexcept = default;
DataFile::~DataFile() = default;

FileLayer::FileLayer() = default;
FileLayer::~FileLayer() {
  if (observed && observed->observer() == journal.get()) observed->set_observer(nullptr);
}

// ---------------------------------------------------------------- texts

std::string_view critical_error_text(int code) {
  static constexpr std::string_view texts[] = {
      "Write to write-protected disk failed",
      "Data on disk no longer readable",
      "Drive door open or no disk in drive",
      // Codes the DOS handler can pass beyond the three the system names.
      "Unknown unit",
      "Drive not ready",
      "Unknown command",
      "Data error",
      "Bad request structure length",
      "Seek error",
      "Unknown media type",
      "Sector not found",
      "Printer out of paper",
      "Write fault",
      "Read fault",
      "General failure",
  };
  if (code >= 0 && code < static_cast<int>(std::size(texts))) return texts[code];
  return "General failure";
}

std::string_view dos_error_text(int code, bool after_text_write) {
  static constexpr std::string_view texts[] = {
      "",  // 0: see below
      "Invalid function number",
      "File not found",
      "Path not found",
      "Too many open files",
      "Access denied",
      "Bad file handle",
      "Memory control blocks destroyed",
      "Insufficient memory",
      "Invalid memory block address",
      "Invalid environment",
      "Invalid format",
      "Invalid access code",
      "Invalid data",
      "",
      "Insufficient disk space",
      "Attempt to remove the current directory",
      "Not same device",
      "No more files",
      "File exists",
      "Not a console device",
      "Result too large",
      "Argument out of domain",
  };
  if (code == 0) return after_text_write ? "Insufficient disk space" : "Input past end of file";
  if (code > 0 && code < static_cast<int>(std::size(texts))) return texts[code];
  return "Disk error";
}

std::string file_error_message(CoreState& s, const DataFile& f) {
  DosFs& dos = s.pc.dos;
  if (dos.critical().flag) {
    const int code = dos.critical().code;
    dos.clear_critical();
    return std::string(critical_error_text(code));
  }
  if (f.stream) f.stream->clearerr();
  if (s.files.dos_error == 0 && s.files.disk_full) return std::string(dos_error_text(0, true));
  return std::string(dos_error_text(s.files.dos_error, f.last_operation == LastOperation::write));
}

// --------------------------------------------------------------- dialog

char file_error_dialog(CoreState& s, bool printer, std::string_view name,
                       std::string_view message) {
  FileLayer& fl = s.files;
  ++fl.dialogs_shown;
  fl.last_dialog = DialogRequest{printer, std::string(name), std::string(message), fl.dos_error};
  if (fl.dialog) return fl.dialog(printer, name, message) == 'C' ? 'C' : 'R';
  if (fl.scripted_answers.empty()) return 'C';
  const char answer = fl.scripted_answers.front();
  fl.scripted_answers.pop_front();
  return answer == 'C' ? 'C' : 'R';
}

// ---------------------------------------------------------------- files

void set_file_name(DataFile& f, std::string_view directory, std::string_view name) {
  f.name.assign(directory);
  f.name.append(name);
}

// A fixed-record file opens in binary mode: its numbers may hold any byte,
// a CR before an LF included, which a text stream would drop.
int open_update(CoreState& s, DataFile& f, bool quiet) {
  return open_with(s, f, f.record_length > 0 ? "r+b" : "r+", quiet);
}
int open_read(CoreState& s, DataFile& f, bool quiet) {
  return open_with(s, f, f.record_length > 0 ? "rb" : "r", quiet);
}
int open_create(CoreState& s, DataFile& f, bool quiet) {
  return open_with(s, f, f.record_length > 0 ? "wb" : "w", quiet);
}

int close_file(CoreState& s, DataFile& f, bool quiet) {
  if (!f.stream) return 0;
  const Attempt a = recovery_loop(s, f, quiet, false, [&] {
    // A failed close has closed the stream all the same (its writes were
    // flushed as they were made): trying again has nothing left to do.
    if (!f.stream->is_open()) return true;
    f.stream->clearerr();
    return f.stream->close() == 0;
  });
  f.stream.reset();
  return a == Attempt::ok ? 0 : -1;
}

void release_file(CoreState& s, DataFile& f, bool quiet) {
  static_cast<void>(close_file(s, f, quiet));
}

LineResult read_line(CoreState& s, DataFile& f, bool quiet) {
  f.last_operation = LastOperation::read;
  if (!f.stream) return {};
  LineResult result;
  bool at_end = false;
  const Attempt a = recovery_loop(s, f, quiet, false, [&] {
    char buf[max_line_chars + 2];  // the characters, the newline, the NUL
    if (f.stream->gets(buf, sizeof buf) == nullptr) {
      at_end = f.stream->eof() && !f.stream->error() && s.pc.dos.dos_error() == 0;
      return at_end;
    }
    result.text.assign(buf);
    if (!result.text.empty() && result.text.back() == '\n') {
      result.text.pop_back();
    } else if (result.text.size() > static_cast<std::size_t>(max_line_chars)) {
      // A longer line: its last character read here starts the next piece.
      if (f.stream->seek(-1, SEEK_CUR) != 0) return false;
      result.text.pop_back();
    }
    // A last line without a newline is kept whole.
    return true;
  });
  if (a != Attempt::ok) return {LineStatus::error, {}};
  if (at_end) return {LineStatus::end_of_file, {}};
  result.status = LineStatus::line;
  return result;
}

int write_line(CoreState& s, DataFile& f, std::string_view text, bool quiet) {
  std::string line(text);
  line += '\n';
  return write_text_with(s, f, line, quiet);
}

std::pair<std::string, std::string> split_file_name(std::string_view full_name) {
  const std::size_t cut = full_name.find_last_of("\\:");
  if (cut == std::string_view::npos) return {"", std::string(full_name)};
  return {std::string(full_name.substr(0, cut + 1)), std::string(full_name.substr(cut + 1))};
}

std::optional<std::vector<std::string>> read_text_lines(CoreState& s, std::string_view full_name) {
  const auto [dir, name] = split_file_name(full_name);
  DataFile f;
  set_file_name(f, dir, name);
  if (open_read(s, f, false) != 0) return std::nullopt;
  std::vector<std::string> lines;
  for (;;) {
    LineResult r = read_line(s, f, false);
    if (r.status == LineStatus::end_of_file) break;
    if (r.status == LineStatus::error) {
      release_file(s, f);
      return std::nullopt;
    }
    lines.push_back(std::move(r.text));
  }
  release_file(s, f);
  return lines;
}

TypedNameProblem typed_name_problem(std::string_view name) {
  if (name.find("..") != std::string_view::npos) return TypedNameProblem::parent;
  if (name.find(':') != std::string_view::npos) return TypedNameProblem::drive;
  if (name.find_first_of("\\/") != std::string_view::npos) return TypedNameProblem::path;
  if (name.find_first_of("*?") != std::string_view::npos) return TypedNameProblem::wildcard;
  return TypedNameProblem::none;
}

int write_whole_file(CoreState& s, std::string_view full_name, std::string_view content,
                     bool quiet_open) {
  WriteUnit unit(s);
  if (!unit.began()) return -1;
  const auto [dir, name] = split_file_name(full_name);
  DataFile f(1);  // binary: the bytes as given
  set_file_name(f, dir, name);
  if (open_create(s, f, quiet_open) != 0) return -1;
  if (!content.empty() && write_text_with(s, f, content, false) != 0) {
    release_file(s, f);
    return -1;
  }
  if (close_file(s, f, false) != 0) return -1;
  return unit.commit();
}

int write_text_lines(CoreState& s, std::string_view full_name, std::span<const std::string> lines,
                     bool quiet_open) {
  std::string content;
  for (const std::string& l : lines) {
    content += l;
    content += '\n';
  }
  return write_whole_file(s, full_name, content, quiet_open);
}

int write_text(CoreState& s, DataFile& f, std::string_view text) {
  return write_text_with(s, f, text, false);
}

int write_printf(CoreState& s, DataFile& f, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = vformat(format, args);
  va_end(args);
  return write_text_with(s, f, text, false);
}

std::optional<Bytes> read_record_part(CoreState& s, DataFile& f, std::int32_t record,
                                      int offset, int length, bool quiet) {
  const std::int64_t p = record_position(f, record, offset, length);
  if (f.last_operation != LastOperation::record_read) f.position = -1;
  f.last_operation = LastOperation::record_read;
  if (p < 0 || !f.stream) {
    f.position = -1;
    return std::nullopt;
  }
  Bytes buf(static_cast<std::size_t>(length));
  const Attempt a = recovery_loop(s, f, quiet, false, [&] {
    bool sought = true;
    if (f.position < 0) sought = f.stream->seek(p, SEEK_SET) == 0;
    else if (p != f.position) sought = f.stream->seek(p - f.position, SEEK_CUR) == 0;
    const bool ok = sought && f.stream->read(buf.data(), buf.size()) == buf.size();
    if (!ok) f.position = -1;  // the next attempt seeks from the start
    return ok;
  });
  if (a != Attempt::ok) {
    f.position = -1;
    return std::nullopt;
  }
  f.position = static_cast<std::int32_t>(p + length);
  return buf;
}

std::optional<Bytes> read_record(CoreState& s, DataFile& f, std::int32_t record, bool quiet) {
  return read_record_part(s, f, record, 0, f.record_length, quiet);
}

int write_record_part(CoreState& s, DataFile& f, ByteView bytes, std::int32_t record,
                      int offset, int length, bool quiet) {
  const std::int64_t p = record_position(f, record, offset, length);
  if (p < 0 || !f.stream || bytes.size() < static_cast<std::size_t>(length) ||
      unit_blocks_writes(s) || make_writable(s, f, quiet) != 0) {
    f.last_operation = LastOperation::record_write;
    f.position = -1;
    return -1;
  }
  bool need_seek = !(f.last_operation == LastOperation::record_write && f.position == p);
  f.last_operation = LastOperation::record_write;
  const Attempt a = recovery_loop(s, f, quiet, false, [&] {
    const bool ok = (!need_seek || f.stream->seek(p, SEEK_SET) == 0) &&
                    f.stream->write(bytes.data(), static_cast<std::size_t>(length)) ==
                        static_cast<std::size_t>(length) &&
                    f.stream->flush() == 0;
    if (!ok) need_seek = true;
    return ok;
  });
  if (a != Attempt::ok) {
    // Where the stream stands after a failed write is not known.
    f.position = -1;
    fail_unit(s);
    return -1;
  }
  f.position = static_cast<std::int32_t>(p + length);
  return 0;
}

int write_record(CoreState& s, DataFile& f, ByteView rec, std::int32_t record, bool quiet) {
  return write_record_part(s, f, rec, record, 0, f.record_length, quiet);
}

int wait_for_file(CoreState& s, DataFile& f, bool quiet) {
  f.last_operation = LastOperation::exists;
  const Attempt a = recovery_loop(s, f, quiet, false, [&] {
    DosFind find;
    const bool found = s.pc.dos.find_first(f.name, all_but_volume, find) == 0;
    return found;
  });
  return a == Attempt::ok ? 0 : -1;
}

int seek_file(CoreState& s, DataFile& f, std::int32_t position, bool quiet) {
  // A seek counts as a read: a failure with no DOS error is then not taken
  // for a full disk, and the next record operation seeks for itself.
  f.last_operation = LastOperation::read;
  f.position = -1;
  if (!f.stream || position < 0) return -1;
  const Attempt a = recovery_loop(s, f, quiet, false,
                                  [&] { return f.stream->seek(position, SEEK_SET) == 0; });
  return a == Attempt::ok ? 0 : -1;
}

namespace {

// A change of a whole file (remove, rename): it is refused in a failed
// unit, and its own failure fails the unit, as a failed write does.
template <class Op>
int change_whole_file(CoreState& s, DataFile& f, bool quiet, Op op) {
  f.stream.reset();
  f.position = -1;
  f.last_operation = LastOperation::write;
  if (unit_blocks_writes(s)) return -1;
  if (recovery_loop(s, f, quiet, true, op) == Attempt::ok) return 0;
  fail_unit(s);
  return -1;
}

}  // namespace

int remove_file(CoreState& s, DataFile& f, bool quiet) {
  return change_whole_file(s, f, quiet, [&] { return s.pc.dos.remove(f.name) == 0; });
}

int rename_file(CoreState& s, DataFile& f, std::string_view new_name, bool quiet) {
  const int r =
      change_whole_file(s, f, quiet, [&] { return s.pc.dos.rename(f.name, new_name) == 0; });
  if (r == 0) f.name.assign(new_name);
  return r;
}

int file_exists(CoreState& s, DataFile& f, bool quiet) {
  f.last_operation = LastOperation::exists;
  bool there = false;
  const Attempt a = recovery_loop(s, f, quiet, true, [&] {
    there = s.pc.dos.exists(f.name);
    // "File not found" is an answer; any other failure is not.
    return there || s.pc.dos.dos_error() == dos_err::file_not_found;
  });
  if (a != Attempt::ok) return -1;
  return there ? 1 : 0;
}

std::int64_t file_length(CoreState& s, DataFile& f, bool quiet) {
  f.last_operation = LastOperation::exists;
  std::int64_t length = -1;
  const Attempt a = recovery_loop(s, f, quiet, true, [&] {
    length = s.pc.dos.file_size(f.name);
    return length >= 0;
  });
  return a == Attempt::ok ? length : -1;
}

// -------------------------------------------------------------- printer

int print_string(CoreState& s, int port, std::string_view text) {
  if (port < 0 || port >= printer_port_count) return -1;
  std::string expanded;
  expanded.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') expanded += '\r';
    expanded += c;
  }
  std::string name = "Printer Port 0";
  name.back() = static_cast<char>('1' + port);
  for (std::size_t start = 0; start < expanded.size(); start += printer_piece) {
    const std::string_view piece =
        std::string_view(expanded).substr(start, printer_piece);
    for (std::size_t i = 0; i < piece.size();) {
      const std::uint8_t status =
          s.pc.printers.send(port, static_cast<std::uint8_t>(piece[i]));
      if ((status & printer_status::time_out) == 0) {
        ++i;
        continue;
      }
      s.files.dos_error = 0;
      if (file_error_dialog(s, true, name, "Printer not ready") == 'C') return -1;
      i = 0;  // the piece again from its first character
    }
  }
  return 0;
}

int print_text(CoreState& s, int port, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = vformat(format, args);
  va_end(args);
  return print_string(s, port, text);
}

// ---------------------------------------------------------- write units

int recover_write_units(CoreState& s) {
  if (s.files.journal) return s.files.unit_depth > 0 ? -1 : s.files.journal->recover();
  return ensure_journal(s);
}

int begin_write_unit(CoreState& s) {
  FileLayer& fl = s.files;
  if (fl.unit_depth > 0) {
    ++fl.unit_depth;
    return 0;
  }
  if (ensure_journal(s) != 0 || fl.journal->begin_unit() != 0) return -1;
  fl.unit_depth = 1;
  fl.unit_failed = false;
  return 0;
}

int end_write_unit(CoreState& s) {
  FileLayer& fl = s.files;
  if (fl.unit_depth == 0) return -1;
  if (--fl.unit_depth > 0) return fl.unit_failed ? -1 : 0;
  const bool failed = fl.unit_failed;
  fl.unit_failed = false;
  if (failed) return -1;
  if (fl.journal->commit_unit() == 0) return 0;
  ++fl.units_undone;  // the commit failed: the unit was rolled back
  return -1;
}

void cancel_write_unit(CoreState& s) { fail_unit(s); }

bool in_write_unit(const CoreState& s) { return s.files.unit_depth > 0; }
bool write_unit_failed(const CoreState& s) { return s.files.unit_failed; }

WriteUnit::WriteUnit(CoreState& s)
    : s_(s), began_(begin_write_unit(s) == 0), open_(began_) {}

WriteUnit::~WriteUnit() { abandon(); }

void WriteUnit::abandon() {
  if (!open_) return;
  open_ = false;
  cancel_write_unit(s_);
  static_cast<void>(end_write_unit(s_));  // a cancelled unit ends failed, as the caller knows
}

int WriteUnit::commit() {
  if (!open_) return -1;
  open_ = false;
  return end_write_unit(s_);
}

}  // namespace orx
