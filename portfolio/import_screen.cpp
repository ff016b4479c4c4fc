// The import's notices (see import.h): the question whether to go on
// after an earlier import of the same file that stopped part-way, the
// working notice while the rows are posted, and the closing notice of the
// rows posted and skipped.
#include <array>
#include <cctype>
#include <string>

#include "system/system.h"
#include "portfolio/import.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace orx {

int import_with_notices(System& s, std::string_view name, std::string_view account) {
  // An earlier import of the same file that stopped part-way: go on after
  // its last posted row (Y), or start again (N).
  const auto go_on = [&](const ImportProgress& p) {
    std::string first = screen_string(s, screen_line::import_stopped);
    if (const std::size_t at = first.find("%s"); at != std::string::npos)
      first.replace(at, 2, std::to_string(p.next_row) + " of " + std::to_string(p.rows));
    const int at = message_box(s, first, screen_string(s, screen_line::import_go_on));
    bool yes = false;
    for (;;) {
      const KeyCode k = read_key_code(s);
      const int c = std::toupper(k & 0xFF);
      if (c == 'Y') yes = true;
      if (c == 'Y' || c == 'N' || k == key::esc) break;
      s.pc.beep();
    }
    close_message_box(s, at);
    return yes;
  };
  const int box = message_box(s, screen_string(s, ui_string::working), screen_string(s, ui_string::working_stop));
  const ImportResult r = import_named_file(s, name, account, go_on);
  close_message_box(s, box);
  s.portfolio.pending_update = true;
  const std::array<std::string, 2> notice = import_notice(r);
  message_box_wait(s, notice[0], notice[1]);
  return r.status;
}

}  // namespace orx
