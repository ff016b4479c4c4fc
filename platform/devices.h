// DEVICES.DAT: what a PC had in hardware and Linux does not.
//
// An optional text file beside KVCONFIG.DAT (in the start-up directory) of
// `NAME = value` lines.  Names are case-blind; a value runs to the end of
// the line (inner spaces kept, outer ones trimmed).  Blank lines and lines
// starting with ";" or "#" are comments.  A line without "=", an unknown
// name or a value the name does not accept is a bad line: it is skipped
// and reported as "DEVICES.DAT line N: ..." in warnings(), which the
// program shows at start-up.  A missing file means every default.  When a
// name appears twice the later line wins.
//
// Keys (README.md, section DEVICES.DAT, documents each with its default):
//   A .. Z        drive letter -> Linux directory ("A:" is accepted too);
//                 C defaults to "/", the others are unmapped.
//   LPT1 .. LPT3  printer port: a file path (appended; "file:" prefix
//                 optional; relative to the start-up directory), "|" and
//                 a command line (run without a shell, split into words at
//                 blanks, "double quotes" group a word), or "none".
//                 Default: LPTn.PRN in the start-up directory.
//   ADAPTER       "color" or "mono": the display adapter of the BIOS
//                 equipment word.  Default color.
//   GRAPHICS      how a graphics picture reaches the terminal: "auto" (what
//                 the terminal answers), "sixel", "kitty", "iterm2",
//                 "symbols" (Unicode block symbols in colour) or "none".
//                 Default auto.
// Later modules add their keys to the table in devices.cpp.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orx {

enum class DeviceKind {
  Drive,    // a drive letter
  Printer,  // LPT1..LPT3
  Choice,   // one of a list of words
  Text,     // any value
};

// One row of the key registry.
struct DeviceKey {
  const char* name;           // upper case
  DeviceKind kind;
  const char* default_value;  // "" = not set
  const char* choices;        // Choice: words separated by "|"
  const char* meaning;
};

// Where a printer port's characters go.
struct PrinterTarget {
  enum class Kind { File, Command, None };
  Kind kind = Kind::None;
  std::string path;               // File: absolute Linux path
  std::vector<std::string> argv;  // Command: program and arguments
};

enum class DisplayAdapter { Color, Mono };

class Devices {
 public:
  // All defaults; relative paths of values resolve against start_dir (a
  // Linux directory, absolute).
  explicit Devices(std::string start_dir = "/");

  // Reads the file at linux_path.  A missing file: all defaults, 0.  An
  // unreadable one: all defaults, a warning, -1.  Replaces earlier values.
  int load(const std::string& linux_path);
  // load() of the DEVICES.DAT in a Linux directory, its name matched
  // case-blind.
  int load_dir(const std::string& dir);
  // Parses the text of a DEVICES.DAT (replacing earlier values).
  void parse(std::string_view text);
  // Sets one key as a line of the file would (tests, or later defaults).
  // 0, or -1 with a warning-style message in *why when given.
  int set(std::string_view name, std::string_view value, std::string* why = nullptr);

  const std::vector<std::string>& warnings() const { return warnings_; }
  const std::string& start_dir() const { return start_dir_; }

  // The value of a key as given, or its default ("" when neither).
  std::string value(std::string_view name) const;
  bool is_set(std::string_view name) const;

  // Drive 0 = A: .. 25 = Z:; the Linux directory (absolute, no trailing
  // slash except "/"), or nullopt when the drive is unmapped.
  std::optional<std::string> drive_dir(int drive) const;
  // Port 0..2 = LPT1..LPT3.
  PrinterTarget printer(int port) const;
  DisplayAdapter adapter() const;

  // The registry of known keys (drive letters are one row, "A".."Z").
  static const std::vector<DeviceKey>& keys();

 private:
  std::string start_dir_;
  std::map<std::string, std::string> values_;  // upper-case name -> value
  std::vector<std::string> warnings_;
};

// Splits a command value into words: blanks separate, "double quotes"
// group (the quotes themselves are dropped).  No other character is
// special.  Empty when the value has no word or an unclosed quote.
std::vector<std::string> split_command_words(std::string_view value);

}  // namespace orx
