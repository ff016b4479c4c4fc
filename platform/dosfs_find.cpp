// The directory search (DOS 4Eh / 4Fh) and its 8.3 names, wildcards and
// packed dates.
//
// DOS matches a pattern in 11-character form: 8 name and 3 extension
// characters, blank-padded, where "*" fills the rest of its field with "?"
// and "?" matches any character or the padding.  So "*.*" matches every
// name, "*.DAT" the names with extension DAT, and "*" only names without
// an extension.  A Linux name that does not fit 8.3 (too long, several
// dots, blanks) is still listed; it is matched by the pattern as a plain
// glob, case-blind, where "*.*" matches everything and "X.*" matches "X".
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "platform/ascii.h"
#include "platform/dosfs.h"

namespace orx {
namespace {

bool valid_83_char(char c, bool wild) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 128) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  if (wild && (c == '*' || c == '?')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// Whether a name (or, with wild, a pattern) has the 8.3 form.
bool fits_83(std::string_view name, bool wild) {
  if (name == "." || name == "..") return true;
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (ext.find('.') != std::string_view::npos) return false;
  for (const char c : base)
    if (!valid_83_char(c, wild)) return false;
  for (const char c : ext)
    if (!valid_83_char(c, wild)) return false;
  return true;
}

// The 11-character form of an 8.3 name or pattern.
std::string fcb_form(std::string_view name) {
  std::string out(11, ' ');
  if (name == "." || name == "..") {
    out.replace(0, name.size(), name);
    return out;
  }
  const std::size_t dot = name.find('.');
  const auto put = [&out](std::string_view field, std::size_t at, std::size_t width) {
    for (std::size_t i = 0; i < field.size() && i < width; ++i) {
      if (field[i] == '*') {
        for (std::size_t j = i; j < width; ++j) out[at + j] = '?';
        return;
      }
      out[at + i] = ascii_upper(field[i]);
    }
  };
  put(name.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) put(name.substr(dot + 1), 8, 3);
  return out;
}

bool glob(std::string_view p, std::string_view n) {
  // Iterative glob with one back-track point for the last "*".
  std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || ascii_upper(p[pi]) == ascii_upper(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  if (fits_83(pattern, true) && fits_83(name, false)) {
    const std::string p = fcb_form(pattern);
    const std::string n = fcb_form(name);
    for (std::size_t i = 0; i < 11; ++i)
      if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
  }
  if (glob(pattern, name)) return true;
  // "X.*" also matches "X", as an empty extension does in 8.3 form.
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
         glob(pattern.substr(0, pattern.size() - 2), name);
}

std::string dos_display_name(std::string_view name, bool& fits) {
  fits = fits_83(name, false);
  std::string out;
  if (fits) {
    for (const char c : name) out += ascii_upper(c);
    return out;
  }
  std::size_t dot = name.rfind('.');
  if (dot == 0) dot = std::string_view::npos;
  const auto clean = [](std::string_view field, std::size_t width) {
    std::string f;
    for (const char c : field) {
      if (f.size() == width) break;
      f += valid_83_char(c, false) ? ascii_upper(c) : '_';
    }
    return f;
  };
  out = clean(name.substr(0, dot), 8);
  if (dot != std::string_view::npos && dot + 1 < name.size()) out += "." + clean(name.substr(dot + 1), 3);
  return out;
}

std::uint16_t dos_pack_date(std::int64_t unix_time_s) {
  const std::time_t t = static_cast<std::time_t>(unix_time_s);
  std::tm tm {};
  if (::localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) return (1 << 5) | 1;
  const int year = std::min(tm.tm_year - 80, 127);
  return static_cast<std::uint16_t>((year << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

std::uint16_t dos_pack_time(std::int64_t unix_time_s) {
  const std::time_t t = static_cast<std::time_t>(unix_time_s);
  std::tm tm {};
  if (::localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) return 0;
  return static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

int DosFs::find_first(std::string_view pattern, std::uint8_t attr_mask, DosFind& f) {
  f = DosFind{};
  // Split into the directory and the last component.
  const std::size_t sep = pattern.find_last_of("\\/");
  std::string_view dir_name;
  std::string_view last;
  if (sep != std::string_view::npos) {
    dir_name = pattern.substr(0, sep + 1);
    last = pattern.substr(sep + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    dir_name = pattern.substr(0, 2);
    last = pattern.substr(2);
  } else {
    last = pattern;
  }
  Resolved r;
  if (resolve_name(dir_name, r) != 0) return -1;
  if (!r.exists || !r.is_dir) {
    dos_error_ = dos_err::path_not_found;
    return -1;
  }
  if (inject(fault_ops::find, r.path)) return -1;
  DIR* d = ::opendir(r.path.c_str());
  if (d == nullptr) {
    set_errno(errno == ENOENT ? ENOTDIR : errno);
    return -1;
  }
  const bool want_dirs = (attr_mask & dos_attr::directory) != 0;
  const bool want_hidden = (attr_mask & dos_attr::hidden) != 0;
  const bool below_root = !r.parts.empty();
  std::vector<DosDirEntry> found;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    const bool dots = name == "." || name == "..";
    if (dots && !(want_dirs && below_root)) continue;
    if (last.empty() || !dos_wildcard_match(last, name)) continue;
    struct stat st {};
    if (::stat((r.path + "/" + name).c_str(), &st) != 0) continue;  // e.g. a dangling link
    DosDirEntry ent;
    if (S_ISDIR(st.st_mode)) {
      if (!want_dirs) continue;
      ent.attributes |= dos_attr::directory;
    } else if (S_ISREG(st.st_mode)) {
      ent.attributes |= dos_attr::archive;
    } else {
      continue;  // devices, pipes and sockets are not DOS files
    }
    if (!dots && name.front() == '.') {
      if (!want_hidden) continue;
      ent.attributes |= dos_attr::hidden;
    }
    if ((st.st_mode & S_IWUSR) == 0) ent.attributes |= dos_attr::read_only;
    ent.name = name;
    ent.dos_name = dos_display_name(name, ent.fits_8_3);
    ent.size_bytes = S_ISDIR(st.st_mode)
                         ? 0
                         : held_.size(r.path + "/" + name, static_cast<std::uint64_t>(st.st_size));
    ent.date = dos_pack_date(st.st_mtime);
    ent.time = dos_pack_time(st.st_mtime);
    found.push_back(std::move(ent));
  }
  ::closedir(d);
  // "." and ".." first, as DOS lists them, then in byte order.
  const auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
  std::sort(found.begin(), found.end(), [&rank](const DosDirEntry& a, const DosDirEntry& b) {
    return rank(a.name) != rank(b.name) ? rank(a.name) < rank(b.name) : a.name < b.name;
  });
  std::reverse(found.begin(), found.end());
  f.pending = std::move(found);
  f.dir_linux_path = r.path;
  return find_next(f);
}

int DosFs::find_next(DosFind& f) {
  if (f.pending.empty()) {
    dos_error_ = dos_err::no_more_files;
    return -1;
  }
  f.entry = std::move(f.pending.back());
  f.pending.pop_back();
  return 0;
}

}  // namespace orx
