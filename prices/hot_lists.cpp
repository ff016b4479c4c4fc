// Hot-list files: applied to the include flags in memory, and written
// from them.
#include "prices/hot_lists.h"

#include "core/files.h"
#include "platform/dosfs.h"
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"

namespace orx {

namespace {

std::vector<SecurityRecord>& securities(System& s) { return s.portfolio.master.securities; }

// The name an earlier save wrote the new list under before renaming it.
std::string temporary_name(const std::string& dos_name) {
  const std::size_t dot = dos_name.rfind('.');
  return (dot == std::string::npos ? dos_name : dos_name.substr(0, dot)) + ".$$$";
}

}  // namespace

int apply_hot_list_file(System& s, const std::string& dos_name) {
  master::RecordFile f(s, dos_name, hot_record_length);
  const int total = f.record_total();
  // The old selection is cleared before the file's contents are looked at, so an empty or
  // unreadable file leaves no security included. A caller that needs the old flags must save them
  // first, as hot_lists does.
  for (SecurityRecord& r : securities(s)) set_included(r, false);
  if (total <= 0) return -1;
  std::optional<Bytes> head = f.read(0);
  if (!head) return -1;
  // Record 0 holds the number of symbols, which follow one to a record from record 1. A complete
  // file therefore has at least count + 1 records.
  const int count = get_i16(*head, 0);
  // For example, a count of 5 in a file of 4 records applies records 1 to 3 and still returns -1.
  if (count < 0 || count >= total) {
    // Apply what is there, then report the short file.
    for (int i = 1; i < total; ++i) {
      std::optional<Bytes> rec = f.read(i);
      if (!rec) return -1;
      const int at = find_security(s, get_text(*rec, 0, 7));
      if (at >= 0) set_included(securities(s)[static_cast<std::size_t>(at)], true);
    }
    return -1;
  }
  for (int i = 1; i <= count; ++i) {
    std::optional<Bytes> rec = f.read(i);
    if (!rec) return -1;
    // A symbol that is no longer among the securities is passed over without an error.
    const int at = find_security(s, get_text(*rec, 0, 7));
    if (at >= 0) set_included(securities(s)[static_cast<std::size_t>(at)], true);
  }
  return 0;
}

int write_hot_list_file(System& s, const std::string& dos_name) {
  Bytes records = blank_record(hot_record_length);
  int written = 0;
  for (const SecurityRecord& r : securities(s)) {
    if (!included(r)) continue;
    Bytes line = blank_record(hot_record_length);
    put_text(line, 0, hot_record_length, symbol(r));
    records.insert(records.end(), line.begin(), line.end());
    ++written;
  }
  put_i16(records, 0, static_cast<std::int16_t>(written));
  const std::string content(records.begin(), records.end());
  // The list and the removal of a temporary file an earlier release may
  // have left beside it, in one unit.
  WriteUnit unit(s);
  if (!unit.began() || write_whole_file(s, dos_name, content) < 0) return -1;
  DataFile stray;
  set_file_name(stray, "", temporary_name(dos_name));
  if (file_exists(s, stray, true) == 1 && remove_file(s, stray, false) < 0) return -1;
  return unit.commit();
}

int clear_stray_hot_list_files(System& s) {
  const std::string pattern = master::portfolio_path(s, "*.$$$");
  const std::string directory = split_file_name(pattern).first;
  std::vector<std::string> strays;
  DosFind found;
  for (int r = s.pc.dos.find_first(pattern, 0, found); r == 0; r = s.pc.dos.find_next(found))
    strays.push_back(directory + found.entry.name);
  int removed = 0;
  for (const std::string& name : strays) {
    DataFile list;
    set_file_name(list, "", name.substr(0, name.size() - 4) + ".HOT");
    if (file_exists(s, list, true) != 1) continue;  // not a hot list's
    DataFile stray;
    set_file_name(stray, "", name);
    if (remove_file(s, stray, true) == 0) ++removed;
  }
  return removed;
}

}  // namespace orx
