// Reports, export: the journal that hledger and ledger read and the lots
// and cash registers as CSV, the same files orx-export writes, into the
// REPORT directory, each saved whole; a message box says where.
#include <array>
#include <string>
#include <utility>

#include "app/app.h"
#include "core/files.h"
#include "reports/option_list.h"
#include "tools/export/export.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace orx {

namespace {

// The text with its "%s" replaced (the text itself is never a format).
std::string with_place(std::string text, std::string_view place) {
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, place);
  return text;
}

}  // namespace

int export_to_report_dir(System& s) {
  std::string journal, lots, cash, why;
  const int box = message_box(s, screen_string(s, ui_string::working), "");
  const bool made = exporter::write_journal(s, journal, why) == 0 &&
                    exporter::write_lots_csv(s, lots, why) == 0 &&
                    exporter::write_cash_csv(s, cash, why) == 0;
  bool written = made;
  for (const auto& [name, text] : {std::pair{"export.j", &journal}, std::pair{"lots.csv", &lots},
                                   std::pair{"cash.csv", &cash}})
    if (written && write_whole_file(s, report_file_name(s, name), *text) != 0) written = false;
  close_message_box(s, box);
  if (!written) {
    message_box_wait(s, screen_string(s, app_string::export_failed), made ? "" : why);
    return -1;
  }
  const std::string where = s.settings.report_dir.empty() ? screen_string(s, app_string::export_here)
                                                          : s.settings.report_dir;
  message_box_wait(s, with_place(screen_string(s, app_string::export_written), where),
                   screen_string(s, app_string::export_files));
  return 0;
}

}  // namespace orx
