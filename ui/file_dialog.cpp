// The disk and printer error dialog: the disk prompt or the error report.
#include "ui/file_dialog.h"

#include <cctype>
#include <string>

#include "core/text.h"
#include "platform/scancodes.h"
#include "ui/keys.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

constexpr int dialog_top = 10;
constexpr int dialog_left = 20;
constexpr int dialog_width = 40;
constexpr int dialog_height = 10;

// An empty needle counts as not found. find would match it at position 0, and a directory left
// blank in the settings would then claim every file name.
bool contains(std::string_view haystack, std::string_view needle) {
  return !needle.empty() && haystack.find(needle) != std::string_view::npos;
}

// The data disk to ask for, or empty for the error report.
std::string disk_to_ask_for(const UiState& s, std::string_view name) {
  // The error number comes from the shared file state, not from an argument, so it has to be set
  // before the dialog opens, as list_files does.
  const int error = s.files.dos_error;
  if (error == 2 && contains(name, "KVCONFIG.DAT")) return "PROGRAM";
  // A floppy drive: a letter before C (in either case) and a colon.
  const bool on_floppy = name.size() >= 2 && name[1] == ':' &&
                         std::isalpha(static_cast<unsigned char>(name[0])) &&
                         std::toupper(static_cast<unsigned char>(name[0])) < 'C';
  if (error == 3 && on_floppy) {
    // The order matters when directories coincide: with the price and report directories both
    // B:\DATA, a path missing there asks for the PRICE disk.
    const std::pair<const std::string*, const char*> disks[] = {
        {&s.settings.portfolio_dir, "PORTFOLIO"},
        {&s.settings.price_dir, "PRICE"},
        {&s.settings.report_dir, "REPORT"},
        {&s.settings.help_dir, "HELP"},
    };
    for (const auto& [dir, disk] : disks)
      if (contains(name, *dir)) return disk;
  }
  return {};
}

// A 12-character name starts at (40 - 12) / 2 = 14. A text wider than the window would get a
// negative column, so it starts at 0 instead.
int centred(std::string_view text) {
  const int col = (dialog_width - static_cast<int>(text.size())) / 2;
  return col < 0 ? 0 : col;
}

}  // namespace

char file_error_dialog(UiState& s, bool printer, std::string_view name, std::string_view message) {
  // Trailing blanks would count in centred and push the name off to the left.
  const std::string shown = trimmed_right(name);

  ScopedWindow window(s);  // remembers the current window, reselects it on every path
  set_next_window_colors(s, 14, 0);
  window.open(true, dialog_top, dialog_left, dialog_width, dialog_height, Border::double_line);
  set_colors(s, normal_colors);

  const std::string disk = disk_to_ask_for(s, shown);
  if (!disk.empty()) {
    write_at(s, 2, 11, "PLEASE INSERT YOUR");
    // Half the disk name is taken off column 15 to keep the line near the middle: PORTFOLIO starts
    // at 15 - 9 / 2 = 11, PRICE at 15 - 5 / 2 = 13.
    write_at(s, 4, 15 - static_cast<int>(disk.size()) / 2, disk + " DATA DISK");
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
    write_at(s, 6, 14, std::string("INTO DRIVE ") + drive);
    write_at(s, 8, 7, "[C] Cancel   [F10] Continue");
  } else {
    if (printer) write_at(s, 1, 7, "P R I N T E R   E R R O R");
    else write_at(s, 1, 11, "D I S K   E R R O R");
    write_at(s, 3, 7, "occurred while accessing");
    write_at(s, 4, centred(shown), shown);
    write_at(s, 6, centred(message), message);
    write_at(s, 8, 7, "[C] Cancel    [R] Retry");
  }

  // Any other key leaves answer at 0 and the next one is read. F10 carries no character, so it is
  // told by its scan code together with ascii 0.
  char answer = 0;
  while (answer == 0) {
    const KeyEvent key = s.pc.read_key();
    const int c = std::toupper(key.ascii);
    const KeyCode k = key_code(key.ascii, key.scan);
    if (c == 'C' || k == key::esc || k == key::alt_q) answer = 'C';
    else if (c == 'R' || (key.ascii == 0 && key.scan == scan::f10)) answer = 'R';
  }
  window.close();
  return answer;
}

}  // namespace orx
