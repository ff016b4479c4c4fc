// The modem configuration screen: the services to choose from, the window
// of one service, the password asked again when it cannot be opened.
#include "online/settings_screen.h"

#include <vector>

#include "core/text.h"
#include "online/internet_screen.h"
#include "online/modem.h"
#include "online/modem_settings.h"
#include "online/online.h"
#include "ui/edit.h"
#include "ui/help_topics.h"
#include "ui/message_box.h"
#include "ui/option_field.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

// The fields of the window: texts at column 15, choices at their labels
// (the labels are screen string 149).
std::vector<OptionField> service_fields(const ServiceSettings& v) {
  // Row and field number are tied: field i is drawn on row 2 + i, so heading is on row 2, password
  // on row 4 and speed on row 9.
  std::vector<OptionField> fields(ServiceSettings::field_count);
  for (int i = 0; i < ServiceSettings::field_count; ++i) {
    OptionField& f = fields[static_cast<std::size_t>(i)];
    f.row = static_cast<std::uint8_t>(2 + i);
    if (!is_choice_field(i)) {
      f.choices = 0;
      // In a text field `current` carries the edit type, not a choice, so the save code must test
      // is_choice_field() before turning it into a digit.
      f.current = static_cast<std::uint8_t>(EditType::any);
      f.columns[0] = 15;
      f.widths[0] = 22;
      f.value = v.values[static_cast<std::size_t>(i)];
      // This both pads and cuts: "5551234" gains 15 blanks and a longer text keeps its first 22
      // characters. The padding is trimmed again on saving.
      f.value.resize(22, ' ');
      continue;
    }
    const int choice = v.choice(static_cast<ServiceSettings::Field>(i));
    f.current = static_cast<std::uint8_t>(choice);
    switch (i) {
      case ServiceSettings::dial_method:
        f.choices = 3, f.columns = {15, 21, 28}, f.widths = {4, 5, 6};
        break;
      case ServiceSettings::network:
        f.choices = 3, f.columns = {15, 25, 35}, f.widths = {8, 8, 3};
        break;
      case ServiceSettings::port:
        f.choices = 2, f.columns = {15, 21}, f.widths = {4, 4};
        break;
      default:
        f.choices = 3, f.columns = {15, 20, 26}, f.widths = {3, 4, 4};
        break;
    }
    // This also catches characters below '0': a stored blank gives 32 - 48 = -16, which the cast
    // to a byte makes 240, so the first choice is taken.
    if (f.current >= f.choices) f.current = 0;
  }
  return fields;
}

}  // namespace

// The window edits copies in `fields`. The service's own values change only once F10 or F2 has
// ended the loop, so Esc and Alt-X leave them as they were. `service` must be 0..2, since it
// indexes the arrays directly.
KeyCode edit_service_settings(System& s, int service) {
  ServiceSettings& v = s.online.services[static_cast<std::size_t>(service)];
  std::vector<OptionField> fields = service_fields(v);
  push_help_topic(s, modem_help_topic);
  ScopedWindow w(s);
  set_next_window_colors(s, 14, 0);
  w.open(true, 3, 3, 46, 12, Border::single_line);
  set_colors(s, normal_colors);
  draw_screen(s, online_string::modem_labels);
  draw_screen(s, online_string::modem_options);
  // 1. The password is copied aside and its field blanked.
  const std::string saved_password = v[ServiceSettings::password];
  OptionField& pw = fields[ServiceSettings::password];
  pw.value.assign(22, ' ');
  // A password counts as stored in two cases: it is readable, or only its protected line was kept
  // because it could not be opened.
  const bool stored = saved_password.find_first_not_of(' ') != std::string::npos ||
                      !s.online.kept_password[static_cast<std::size_t>(service)].empty();
  // Row 4 is the password's row, and column 37 is the first one after its field (15 + 22).
  if (stored) write_at(s, 4, 37, "<HIDDEN>");
  for (const OptionField& f : fields) draw_option_field(s, f);
  // 2.-4.
  int current = ServiceSettings::user_id;
  KeyCode k = 0;
  for (;;) {
    OptionField& f = fields[static_cast<std::size_t>(current)];
    if (current == ServiceSettings::password) {
      // Shown as a mask character for each typed one, and taken as typed
      // (a password's case is its own).
      int cursor = 0;
      k = edit_line(s, f.row, f.columns[0], f.width(), cursor, EditType::any, false, false, f.value, '_',
                    0x0F, "", option_exit_keys, false, '*');
    } else {
      k = edit_option_field(s, f, option_exit_keys);
    }
    if (current == ServiceSettings::password) {
      // What was typed is not left on the screen.
      OptionField blank = f;
      // A copy is blanked, because `f` is the field itself and clearing it would lose the password
      // before it is saved.
      blank.value.assign(22, ' ');
      draw_option_field(s, blank);
    } else {
      draw_option_field(s, f);
    }
    if (k == key::esc || k == key::alt_x || k == key::f10 || k == key::f2) break;
    if (k == key::up || k == key::shift_tab) {
      // The focus runs in a ring over fields 1 to 7 and skips heading, field 0: up from 1 goes to
      // 7, and down from 7 goes to 1.
      current = current == 1 ? ServiceSettings::field_count - 1 : current - 1;
    } else {
      current = current == ServiceSettings::field_count - 1 ? 1 : current + 1;
    }
  }
  // 5.
  if (k == key::f10 || k == key::f2) {
    // A blank password field means "keep the old one", as the field starts blank even when a
    // password is stored.
    const bool blank = pw.value.find_first_not_of(' ') == std::string::npos;
    for (int i = 0; i < ServiceSettings::field_count; ++i) {
      const OptionField& f = fields[static_cast<std::size_t>(i)];
      std::string& value = v.values[static_cast<std::size_t>(i)];
      if (i == ServiceSettings::password && blank) {
        value = saved_password;
      } else if (is_choice_field(i)) {
        // This is the reverse of ServiceSettings::choice(): choice 2 is stored as the text "2".
        value = std::string(1, static_cast<char>('0' + f.current));
      } else {
        value = trimmed_right(f.value);
      }
    }
    // Only a newly typed password replaces the kept line. It is cleared before the F2 save below,
    // so that the save finds the new state.
    if (!blank) s.online.kept_password[static_cast<std::size_t>(service)].clear();
    std::string not_saved;
    // F10 keeps the changes in memory only, while F2 also writes the file. The box appears only
    // when the writer failed and also gave a text, and the values in memory stay changed either
    // way.
    if (k == key::f2 && write_modem_settings(s, &not_saved) < 0 && !not_saved.empty()) {
      const int previous =
          message_box(s, "MODEM.DAT not saved: the passwords cannot be protected.", not_saved);
      // The key that dismisses the box is dropped, so the caller still gets F2.
      read_key_code(s);
      close_message_box(s, previous);
    }
  }
  w.close();
  pop_help_topic(s);
  return k;
}

int ask_missing_password(System& s, int service) {
  ServiceSettings& v = s.online.services[static_cast<std::size_t>(service)];
  std::string& kept = s.online.kept_password[static_cast<std::size_t>(service)];
  // There is nothing to ask when no protected line was kept or a password is already there. A
  // service with no password at all therefore also returns 0.
  if (kept.empty() || !v[ServiceSettings::password].empty()) return 0;
  ScopedWindow w(s);
  set_next_window_colors(s, 14, 0);
  w.open(true, 8, 15, 50, 4, Border::single_line);
  set_colors(s, normal_colors);
  write_at(s, 0, 1, format_one(screen_string(s, online_string::password_needs_key), service_names[service]));
  write_at(s, 1, 1, screen_string(s, online_string::password_type_again));
  write_at(s, 2, 1, "Password:");
  std::string typed(22, ' ');
  int cursor = 0;
  const KeyCode k = edit_line(s, 2, 11, 22, cursor, EditType::any, false, false, typed, '_', 0x0F, "", "", false, '*');
  w.close();
  typed = trimmed_right(typed);
  // An empty entry counts as giving up, like Esc. Nothing has been changed by then, so the next
  // call asks again.
  if (k == key::esc || typed.empty()) return -1;
  // Used for the session; the next save protects it under this machine's
  // key in place of the line that could not be opened.
  v[ServiceSettings::password] = typed;
  kept.clear();
  return 0;
}

// The list comes back after each window until it is left with a key other than Enter. The result
// is the key that ended the last window, or 27 when none was opened. The items must stay in the
// order of service_names, with the internet at index 3, because the chosen index is passed on as
// the service number.
int modem_settings_screen(System& s) {
  PickListSpec services;
  services.row = 3;
  services.column = 4;
  services.title = "MODEM CONFIGURATION";
  services.items = {service_names[0], service_names[1], service_names[2], internet_service_name};
  int choice = 0;
  KeyCode k = 27;
  while (pick_from_list(s, services, choice) == key::enter)
    k = choice == internet_service ? edit_internet_settings(s) : edit_service_settings(s, choice);
  return k;
}

}  // namespace orx
