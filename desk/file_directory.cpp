// The file directory (ALT-V): the files that match a pattern, with size,
// date and time, in a scrolling pop-up.
#include "desk/file_directory.h"

#include <cstdio>
#include <iterator>

#include "core/options.h"
#include "core/text.h"
#include "platform/dosfs.h"
#include "ui/file_picker.h"
#include "ui/help_topics.h"
#include "ui/keys.h"
#include "ui/state.h"
#include "ui/text_window.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

constexpr int directory_width = 40;
constexpr int directory_height = 15;
// The bracket position is looked up in this text, and the edited pattern is later written over it
// with new brackets; the gap must stay as wide as pattern_width.
constexpr std::string_view directory_title = " DIR:[                         ] ";
constexpr std::string_view directory_footer = "<Esc> EXIT  <Cursor Up/Down> SCROLL";

constexpr KeyCode directory_keys[] = {key::home, key::end, key::pgup, key::pgdn,
                                      key::esc,  key::enter, key::up, key::down};
constexpr auto directory_key_bytes = fixed_key_set(directory_keys);

// Where the mask has "0" and the text a blank, the blank becomes "0".
void apply_mask(char* text, std::string_view mask) {
  for (std::size_t i = 0; i < mask.size() && text[i] != '\0'; ++i)
    if (mask[i] == '0' && text[i] == ' ') text[i] = '0';
}

std::string directory_entry_line(const DosDirEntry& e) {
  std::string line = directory_line(e.dos_name, e.size_bytes, e.date, e.time);
  if (!line.empty() && line.back() == '\n') line.pop_back();  // not displayed
  return line;
}

}  // namespace

// Unpacks the DOS date (7 bits of years since 1980, 4 of month, 5 of day) and time (5 bits of
// hour, 6 of minute; the seconds are dropped). Date 5863 gives 11, 7 and 7, shown as " 7-07-1991".
std::string directory_line(std::string_view name, std::uint64_t size_bytes, std::uint16_t date,
                           std::uint16_t time) {
  const int year = (date >> 9) + 1980;
  const int month = (date >> 5) & 0x0F;
  const int day = date & 0x1F;
  int hour = time >> 11;
  const int minute = (time >> 5) & 0x3F;
  // The suffix must be chosen before the hour is reduced to 12-hour form: 0 becomes 12a, 12
  // becomes 12p and 15 becomes 3p.
  const char suffix = hour >= 12 ? 'p' : 'a';
  if (hour >= 12) hour -= 12;
  if (hour == 0) hour = 12;

  char date_text[16];
  std::snprintf(date_text, sizeof date_text, "%2d-%2d-%d", month, day, year);
  // The mask starts with a blank, so a one-digit month keeps its leading blank while the day gets
  // a zero.
  apply_mask(date_text, " 0-00-0000");
  char time_text[8];
  std::snprintf(time_text, sizeof time_text, "%2d:%2d", hour, minute);
  apply_mask(time_text, " 0:00");

  // The format pads the name to 13 cells but would not cut a longer one, which would push the
  // other columns right.
  const std::string shown(name.substr(0, 13));
  char line[80];
  std::snprintf(line, sizeof line, " %-13s%7lu %s %s%c\n", shown.c_str(),
                static_cast<unsigned long>(size_bytes), date_text, time_text, suffix);
  return line;
}

void file_directory(UiState& s, int row, int col) {
  // The directory sets this same flag while it is open, so it refuses to open over itself as well
  // as over the memo pad.
  if (s.keys.busy.memo_pad) {
    s.pc.beep();
    return;
  }
  HelpTopicScope topic(s, directory_help_topic);
  FlagScope directory_busy(s.keys.busy.file_directory);
  FlagScope memo_busy(s.keys.busy.memo_pad);
  WindowGuard previous(s);

  open_titled_window(s, true, row, col, directory_width, directory_height, Border::double_line, 15,
                     6, 7, 0, directory_title, directory_footer);
  // The pattern sits inside the title's brackets.
  const int bracket = static_cast<int>(directory_title.find('['));
  // The directory ends in a backslash or colon, or is empty for the current directory, so the
  // wildcard can follow directly.
  std::string pattern = without_blanks(s.settings.portfolio_dir) + "*.*";
  if (edit_pattern(s, -1, bracket + 1, pattern, make_key_set({key::esc, key::enter})) ==
      key::esc) {
    // The early exits close the window themselves, as they never reach text_window.
    close_window(s);
    return;
  }
  set_colors(s, 15, 6);
  write_at(s, -1, bracket, "[" + padded(pattern, pattern_width).substr(0, pattern_width) + "]");
  set_colors(s, normal_colors);

  std::vector<std::string> lines;
  if (list_files(s, pattern, lines, directory_entry_line, directory_max_files - 1) < 0) {
    close_window(s);
    return;
  }
  while (static_cast<int>(lines.size()) < directory_height) lines.emplace_back();

  // The text window shows the lines in this window and closes it.
  TextWindowLayout setup;
  // These sizes must match the window opened above, since the text window draws into it.
  setup.height = directory_height;
  setup.width = directory_width;
  setup.key_set.assign(directory_key_bytes.data(), std::size(directory_keys));
  text_window(s, lines, setup);
}

}  // namespace orx
