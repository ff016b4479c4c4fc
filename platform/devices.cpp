// DEVICES.DAT: the key registry, the parser and the typed look-ups.
#include "platform/devices.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ascii.h"

namespace orx {
namespace {

// The registry.  Drive letters are the one row "A..Z".  Later modules add
// their rows here (and to README.md, section DEVICES.DAT).
const std::vector<DeviceKey> registry = {
    {"A..Z", DeviceKind::Drive, "", "",
     "drive letter: the Linux directory of the drive (C defaults to /)"},
    {"LPT1", DeviceKind::Printer, "LPT1.PRN", "", "printer port 1"},
    {"LPT2", DeviceKind::Printer, "LPT2.PRN", "", "printer port 2"},
    {"LPT3", DeviceKind::Printer, "LPT3.PRN", "", "printer port 3"},
    {"ADAPTER", DeviceKind::Choice, "color", "color|mono", "display adapter"},
    {"GRAPHICS", DeviceKind::Choice, "auto", "auto|sixel|kitty|iterm2|symbols|none",
     "how graphics pictures reach the terminal"},
    {"COM1", DeviceKind::Text, "modem", "", "serial port 1: \"modem\" (built-in TCP modem) or a tty path"},
    {"COM2", DeviceKind::Text, "modem", "", "serial port 2: \"modem\" (built-in TCP modem) or a tty path"},
    {"DIAL", DeviceKind::Text, "", "", "DIAL number = host:port: where the built-in modem's number leads"},
    {"MODEMKEY", DeviceKind::Text, "", "",
     "the directory of MODEM.KEY (default $XDG_CONFIG_HOME/ormelux, else ~/.config/ormelux)"},
};

// Only A to Z change. The option words and prefixes compared with the result must therefore be
// written in lower case.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string upper_of(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

// The result is a view into the caller's text and lives only as long as that text does. Dropping
// '\r' at the end lets files with CR LF line ends parse like the others.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "A" or "A:" -> 0..25, else -1.
int drive_of(std::string_view upper_name) {
  // Expects upper case, which canonical() provides: "C:" and "C" both give 2.
  if (upper_name.size() == 2 && upper_name[1] == ':') upper_name.remove_suffix(1);
  if (upper_name.size() == 1 && upper_name[0] >= 'A' && upper_name[0] <= 'Z')
    return upper_name[0] - 'A';
  return -1;
}

// The canonical name of a key, or "" when unknown; the row in *row.
std::string canonical(std::string_view name, const DeviceKey** row) {
  const std::string u = upper_of(name);
  const int d = drive_of(u);
  if (d >= 0) {
    *row = &registry[0];
    // The colon is gone from the key, so "c:" and "C" share one entry. The row pointer relies on
    // the drive letters staying first in the registry.
    return std::string(1, static_cast<char>('A' + d));
  }
  // "DIAL 555-1234": one key per number, its decoration dropped.
  if (u.size() > 5 && u.compare(0, 5, "DIAL ") == 0) {
    // "dial (555) 123-4567" becomes the key "DIAL 5551234567", so a number is found however it was
    // punctuated.
    std::string number;
    for (const char c : u.substr(5))
      if (c != ' ' && c != '\t' && c != '-' && c != '(' && c != ')' && c != ',') number += c;
    for (const DeviceKey& k : registry)
      if (std::string_view(k.name) == "DIAL") *row = &k;
    return number.empty() ? std::string() : "DIAL " + number;
  }
  for (const DeviceKey& k : registry) {
    // Two rows are not names in themselves: "A..Z" stands for the single letters and "DIAL" needs
    // a number after it. Written literally, either one is unknown.
    if (k.kind != DeviceKind::Drive && k.name != std::string_view("DIAL") && u == k.name) {
      *row = &k;
      return u;
    }
  }
  *row = nullptr;
  // set() and value() recognise an unknown name by the null row, not by the empty text.
  return "";
}

// A path value made absolute against dir, without trailing slashes.
std::string absolute(const std::string& dir, std::string_view path) {
  // With dir "/home/u", "LPT1.PRN" gives "/home/u/LPT1.PRN", while "/dos//" ignores dir and gives
  // "/dos". A lone "/" is kept. Parts such as ".." are not folded.
  std::string out;
  if (!path.empty() && path.front() == '/') {
    out = path;
  } else {
    out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += path;
  }
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// What a printer value must be; "" when it is acceptable.
std::string check_printer(std::string_view v) {
  // The value must not be empty, as front() is read at once; set() turns empty printer values away
  // before calling this.
  if (v.front() == '|') {
    if (split_command_words(v.substr(1)).empty())
      return "a command must follow \"|\" (with balanced quotes)";
    return "";
  }
  std::string lowered(v.substr(0, 5));
  for (char& c : lowered) c = lower(c);
  if (lowered == "file:" && trim(v.substr(5)).empty()) return "a file name must follow \"file:\"";
  return "";
}

// Compares whole words and ignores the case of `v` only, so the words in `choices` must be in
// lower case: "Mono" matches "color|mono", but "mon" does not.
bool in_choices(std::string_view v, const char* choices) {
  std::string_view rest = choices;
  while (!rest.empty()) {
    const std::size_t bar = rest.find('|');
    const std::string_view word = rest.substr(0, bar);
    if (word.size() == v.size()) {
      bool same = true;
      for (std::size_t i = 0; i < v.size(); ++i) same = same && lower(v[i]) == word[i];
      if (same) return true;
    }
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  return false;
}

std::string choices_text(const char* choices) {
  std::string out;
  std::string_view rest = choices;
  while (true) {
    const std::size_t bar = rest.find('|');
    out += rest.substr(0, bar);
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
    // The bar just passed is already removed, so finding no further bar means that the next word
    // is the last: "auto|sixel|none" reads "auto, sixel or none".
    out += rest.find('|') == std::string_view::npos ? " or " : ", ";
  }
  return out;
}

// A short, quoted piece of the file for a warning.
std::string quoted(std::string_view s) {
  constexpr std::size_t max_chars = 24;
  std::string out = "\"";
  out += s.substr(0, max_chars);
  if (s.size() > max_chars) out += "...";
  return out + "\"";
}

}  // namespace

Devices::Devices(std::string start_dir) : start_dir_(std::move(start_dir)) {}

const std::vector<DeviceKey>& Devices::keys() { return registry; }

// The checks run in a fixed order: the row must be known before its kind is read, and the value
// must be non-empty before check_printer() sees it. A refused value returns before the map is
// touched, so an earlier setting of the key stays.
int Devices::set(std::string_view name, std::string_view value, std::string* why) {
  const DeviceKey* row = nullptr;
  const std::string key = canonical(trim(name), &row);
  value = trim(value);
  std::string problem;
  if (row == nullptr) {
    // Text keys may be empty: "COM1 =" stores an empty value, which then hides the default
    // "modem".
    problem = "unknown name " + quoted(trim(name));
  } else if (value.empty() && row->kind != DeviceKind::Text) {
    problem = key + " needs a value";
  } else if (row->kind == DeviceKind::Printer) {
    problem = check_printer(value);
    if (!problem.empty()) problem = key + ": " + problem;
  } else if (row->kind == DeviceKind::Choice && !in_choices(value, row->choices)) {
    problem = key + " must be " + choices_text(row->choices) + ", not " + quoted(value);
  }
  if (!problem.empty()) {
    if (why != nullptr) *why = problem;
    return -1;
  }
  values_[key] = std::string(value);
  return 0;
}

void Devices::parse(std::string_view text) {
  values_.clear();
  warnings_.clear();
  int line_no = 0;
  while (!text.empty()) {
    // Blank and comment lines are counted too, so the number in a warning matches the line in an
    // editor.
    ++line_no;
    const std::size_t nl = text.find('\n');
    const std::string_view line = trim(text.substr(0, nl));
    // The last line may lack a newline; all the remaining text is then removed, which ends the
    // loop.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    const std::string where = "DEVICES.DAT line " + std::to_string(line_no) + ": ";
    // Only the first "=" separates, so a value may contain more of them: "LPT1 = |lp -o a=b" keeps
    // "|lp -o a=b" whole.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      warnings_.push_back(where + "no \"=\" in " + quoted(line) + " (a line is NAME = value)");
      continue;
    }
    if (trim(line.substr(0, eq)).empty()) {
      warnings_.push_back(where + "no name before \"=\"");
      continue;
    }
    std::string why;
    if (set(line.substr(0, eq), line.substr(eq + 1), &why) != 0) warnings_.push_back(where + why);
  }
}

// Old values go first, so each early return leaves the defaults. The text is parsed only after it
// was read to the end, so a read error never leaves half a file in force.
int Devices::load(const std::string& linux_path) {
  values_.clear();
  warnings_.clear();
  const int fd = ::open(linux_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return 0;
    warnings_.push_back(std::string("DEVICES.DAT: cannot be read (") + std::strerror(errno) +
                        "); using the defaults");
    return -1;
  }
  std::string text;
  char buf[4096];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved because close() and the string work may change it before the message is
      // built.
      const int err = errno;
      ::close(fd);
      warnings_.push_back(std::string("DEVICES.DAT: cannot be read (") + std::strerror(err) +
                          "); using the defaults");
      return -1;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  parse(text);
  return 0;
}

int Devices::load_dir(const std::string& dir) {
  std::string name = "DEVICES.DAT";
  if (DIR* d = ::opendir(dir.c_str())) {
    std::string best;
    while (const dirent* e = ::readdir(d)) {
      // Several spellings can exist side by side on Linux. The lowest in byte order wins, whatever
      // order readdir() gives: "DEVICES.DAT" comes before "Devices.dat". Without a match the plain
      // name goes to load(), which treats a missing file as all defaults.
      if (upper_of(e->d_name) == "DEVICES.DAT" && (best.empty() || e->d_name < best))
        best = e->d_name;
    }
    ::closedir(d);
    if (!best.empty()) name = best;
  }
  return load(absolute(dir, name));
}

// A value that was set comes before any default, even when it is empty. The name is not trimmed
// here, unlike in set().
std::string Devices::value(std::string_view name) const {
  const DeviceKey* row = nullptr;
  const std::string key = canonical(name, &row);
  if (row == nullptr) return "";
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  if (row->kind == DeviceKind::Drive) return key == "C" ? "/" : "";
  return row->default_value;
}

bool Devices::is_set(std::string_view name) const {
  const DeviceKey* row = nullptr;
  return values_.count(canonical(name, &row)) != 0;
}

// Drive 2 without a setting gives "/", and a relative value such as "dos" is taken from the
// start-up directory. Whether the directory exists is not checked here; DosFs::drive_root() does
// that.
std::optional<std::string> Devices::drive_dir(int drive) const {
  if (drive < 0 || drive >= 26) return std::nullopt;
  const std::string v = value(std::string(1, static_cast<char>('A' + drive)));
  if (v.empty()) return std::nullopt;
  return absolute(start_dir_, v);
}

PrinterTarget Devices::printer(int port) const {
  PrinterTarget t;
  if (port < 0 || port >= 3) return t;
  const std::string v = value("LPT" + std::to_string(port + 1));
  std::string lowered = v.substr(0, 5);
  for (char& c : lowered) c = lower(c);
  // Up to five characters are compared, so only the exact word matches: "none.prn" gives "none."
  // and stays a file name.
  if (lowered == "none") return t;
  if (!v.empty() && v.front() == '|') {
    t.argv = split_command_words(std::string_view(v).substr(1));
    t.kind = t.argv.empty() ? PrinterTarget::Kind::None : PrinterTarget::Kind::Command;
    return t;
  }
  std::string_view path = v;
  // The prefix is cut from the value as typed, not from the lowered copy, so the file name keeps
  // its case.
  if (lowered == "file:") path = trim(path.substr(5));
  t.kind = PrinterTarget::Kind::File;
  t.path = absolute(start_dir_, path);
  return t;
}

DisplayAdapter Devices::adapter() const {
  // A one-word list serves as a case-blind comparison, needed because the value is stored as
  // typed. Anything but "mono" means colour.
  return in_choices(value("ADAPTER"), "mono") ? DisplayAdapter::Mono : DisplayAdapter::Color;
}

std::vector<std::string> split_command_words(std::string_view value) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted_part = false;
  for (const char c : value) {
    // A quote marks a word as begun even if nothing follows, so "" yields an empty argument.
    // Quotes may also start inside a word: a"b c"d is the single word ab cd.
    if (c == '"') {
      quoted_part = !quoted_part;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted_part) {
      if (in_word) words.push_back(std::move(word));
      // A moved-from string has no promised content, so it is cleared before the next word is
      // collected.
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quoted_part) return {};
  if (in_word) words.push_back(std::move(word));
  return words;
}

}  // namespace orx
