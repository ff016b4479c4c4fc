// The Prices menu's import from a file: picker, progress box, report.
#include <algorithm>

#include "core/files.h"
#include "prices/price_import.h"
#include "ui/file_picker.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/text_window.h"
#include "ui/texts.h"

namespace orx {
namespace {

// The progress text: the two "%d" of the string replaced by the numbers
// (the text itself is never a format).
std::string progress_text(const System& s, int done, int total) {
  std::string t = screen_string(s, price_string::import_progress);
  // Each replacement removes the first "%d", so the next search finds the second: "%d of %d" with
  // 3 and 12 becomes "3 of 12". A text with fewer marks just shows fewer numbers.
  for (const int n : {done, total}) {
    const std::size_t at = t.find("%d");
    if (at == std::string::npos) break;
    t.replace(at, 2, std::to_string(n));
  }
  return t;
}

}  // namespace

void import_prices_screen(System& s) {
  std::string pattern = s.settings.portfolio_dir + "*.*";
  std::string name(12, ' ');
  if (file_picker(s, 2, 20, screen_string(s, price_string::import_title), pattern, name, true) == key::esc)
    return;
  // The directory is taken from the pattern as it stands after the picker has run, and the picked
  // name is added to it.
  const std::string file = split_file_name(pattern).first + file_name_of_83(name);
  const std::optional<std::vector<std::string>> lines = read_text_lines(s, file);
  if (!lines) {
    message_box_wait(s, price_string::import_unreadable, ui_string::press_a_key);
    return;
  }
  int box = message_box(s, screen_string(s, ui_string::working), screen_string(s, ui_string::working_stop));
  // The lambda holds box by reference: each call replaces the box and its number, so the close
  // after the import reaches the one shown last. A waiting Esc returns false, which stops the
  // import.
  const ImportProgress progress = [&](int done, int total) {
    close_message_box(s, box);
    box = message_box(s, progress_text(s, done, total), screen_string(s, ui_string::working_stop));
    return !esc_waiting(s);
  };
  PriceImportReport report;
  // The return value is not needed here, since a failure stands in report.problem and is shown
  // with the report.
  import_price_lines(s, file_name_of_83(name), *lines, report, progress);
  show_damage(s, report.damage);
  close_message_box(s, box);
  TextLines text = import_report_lines(report);
  TextWindowLayout layout;
  layout.title = screen_string(s, price_string::import_report_title);
  layout.footer = "<Esc> EXIT  <Cursor Up/Down> SCROLL";
  // The wrapping may change the number of lines, so it comes before fit_window works out the
  // height. Its width then replaces the one fit_window gives.
  const int width = wrap_with_margin(text, layout.footer);
  fit_window(text, layout.height, layout.width);
  layout.width = width;
  // The window is centred on row 12 but never starts above row 2: a height of 10 starts at 7, and
  // 20 or more at 2.
  layout.top_row = std::max(2, 12 - layout.height / 2);
  layout.key_set = make_key_set({key::esc, key::up, key::down, key::pgup, key::pgdn, key::home, key::end});
  text_window(s, text, layout);
}

}  // namespace orx
