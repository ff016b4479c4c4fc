// The import's screen (see import.h): the form of the file name and the
// account code, the question whether to go on after an earlier import of
// the same file that stopped part-way, the working notice while the rows
// are posted, and the closing notice of the rows posted and skipped.
#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "system/system.h"
#include "core/text.h"
#include "portfolio/import.h"
#include "portfolio/master_files.h"
#include "portfolio/portfolio.h"
#include "portfolio/screen_common.h"
#include "ui/form.h"
#include "ui/help_topics.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

// The form's buffer: the file name at 0 (20), the account code at 20 (4).
constexpr std::size_t form_name_offset = 0;
constexpr int form_name_chars = 20;
constexpr std::size_t form_account_offset = 20;
constexpr int form_account_chars = 4;

// The import of the file under its notices: the question whether to go on
// (import_named_file's go_on), the working notice (an Esc waiting stops the
// import: its stop request), the closing notice.
// The import's status.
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
  const ImportResult r = import_named_file(s, name, account, go_on, [&s] { return esc_waiting(s); });
  close_message_box(s, box);
  s.portfolio.pending_update = true;
  const std::array<std::string, 2> notice = import_notice(r);
  message_box_wait(s, notice[0], notice[1]);
  return r.status;
}

}  // namespace

int import_transactions(System& s) {
  if (s.portfolio.current_portfolio < 0) {
    show_message(s, screen_line::no_current_portfolio);
    return 0;
  }
  HelpTopicScope help(s, import_help_topic);
  Bytes buf = blank_record(form_account_offset + form_account_chars);
  const std::array<FormField, 2> fields{{
      {1, 17, form_name_offset, form_name_chars, 0, false, false},
      {2, 17, form_account_offset, form_account_chars, 0, true, false},
  }};
  std::string name;
  std::string account;
  {
    ScopedWindow w(s);
    open_master_window(s, w, 12, 20, 42, 7, screen_line::import_form);
    // F10 alone saves; the account must exist and the file be named.
    FormRules rules;
    rules.f2_saves = false;
    rules.f10_saves = true;
    rules.check_save = [&s, &buf](KeyCode, int field) -> std::optional<SaveRefusal> {
      if (find_account(s, get_text(buf, form_account_offset, form_account_chars)) < 0)
        return SaveRefusal{field, screen_line::unknown_account};
      if (trimmed(get_text(buf, form_name_offset, form_name_chars)).empty())
        return SaveRefusal{0, 0};
      return std::nullopt;
    };
    int field = 0;
    const KeyCode k = run_form(s, buf, fields, field, rules);
    if (k != key::f10) return 0;
    account = get_text(buf, form_account_offset, form_account_chars);
    name = trimmed(get_text(buf, form_name_offset, form_name_chars));
  }
  return import_with_notices(s, name, account);
}

}  // namespace orx
