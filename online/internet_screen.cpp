// The INTERNET settings window of the modem configuration.
#include "online/internet_screen.h"

#include <vector>

#include "core/text.h"
#include "online/internet.h"
#include "online/internet_settings.h"
#include "online/modem.h"
#include "ui/edit.h"
#include "ui/help_topics.h"
#include "ui/message_box.h"
#include "ui/option_field.h"
#include "ui/screen.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

// The values are positions in the vector made by fields_of, so both must keep the same order.
// field_count also serves as "no field refused".
enum Field { url_template, suffixes, connect, total, proxy, proxy_user, proxy_password, field_count };

OptionField text_field(int row, int column, int width, EditType type, std::string value) {
  OptionField f;
  f.row = static_cast<std::uint8_t>(row);
  f.columns[0] = static_cast<std::uint8_t>(column);
  f.widths[0] = static_cast<std::uint8_t>(width);
  f.current = static_cast<std::uint8_t>(type);
  // The editor works on a value of the full field width, so shorter text is padded with blanks and
  // longer text is cut.
  value.resize(static_cast<std::size_t>(width), ' ');
  f.value = std::move(value);
  return f;
}

std::vector<OptionField> fields_of(const InternetSettings& v) {
  std::vector<OptionField> f;
  f.push_back(text_field(2, 1, 74, EditType::any, v.url_template));
  f.push_back(text_field(4, 20, 40, EditType::any, v.suffixes));
  f.push_back(text_field(5, 20, 3, EditType::integer, std::to_string(v.connect_timeout_s)));
  f.push_back(text_field(6, 20, 3, EditType::integer, std::to_string(v.total_timeout_s)));
  f.push_back(text_field(7, 20, 50, EditType::any, v.proxy));
  f.push_back(text_field(8, 20, 22, EditType::any, v.proxy_user));
  // Starts blank even when a password is stored, so the stored one never enters the field; leaving
  // it blank keeps it.
  f.push_back(text_field(9, 20, 22, EditType::any, ""));
  return f;
}

// The field whose value cannot be used, and the message box saying why;
// field_count when every one can.
int refused_field(System& s, const std::vector<OptionField>& f) {
  const std::string tmpl = trimmed(f[url_template].value);
  const std::string press = screen_string(s, ui_string::press_a_key);
  // An empty template is accepted here, which allows the settings to be kept without a source. The
  // quote session then reports that there is no template.
  if (!tmpl.empty()) {
    if (const std::string why = url_template_problem(tmpl); !why.empty()) {
      message_box_wait(s, format_one(screen_string(s, online_string::internet_template_refused), why), press);
      return url_template;
    }
  }
  if (const std::string why = suffixes_problem(f[suffixes].value); !why.empty()) {
    message_box_wait(s, why, press);
    return suffixes;
  }
  // Both time-outs go through timeout_seconds, the same function that reads them when the settings
  // are taken over. The proxy user and password are not checked at all.
  for (int i : {connect, total}) {
    if (!timeout_seconds(f[static_cast<std::size_t>(i)].value)) {
      message_box_wait(s, online_string::internet_timeout_range, ui_string::press_a_key);
      return i;
    }
  }
  if (!is_proxy_address(trimmed(f[proxy].value))) {
    message_box_wait(s, online_string::internet_proxy_refused, ui_string::press_a_key);
    return proxy;
  }
  return field_count;
}

}  // namespace

KeyCode edit_internet_settings(System& s) {
  InternetSettings& v = s.online.internet;
  // Editing works on these copies. The live settings behind v change only after F10 or F2 has
  // passed refused_field, so Esc and Alt-X leave them as they were.
  std::vector<OptionField> f = fields_of(v);
  // Paired with pop_help_topic at the end. The loop is left by break only, so a return added in
  // between would have to pop the topic as well.
  push_help_topic(s, modem_help_topic);
  ScopedWindow w(s);
  set_next_window_colors(s, 14, 0);
  w.open(true, 3, 1, 76, 12, Border::single_line);
  set_colors(s, normal_colors);
  draw_screen(s, online_string::internet_labels);
  draw_screen(s, online_string::internet_labels + 1);
  // The password is never shown: a stored one is marked, a typed one
  // replaces it, an empty field keeps it.
  if (!v.proxy_password.empty() || !v.kept_password.empty()) write_at(s, 9, 44, "<HIDDEN>");
  for (const OptionField& field : f) draw_option_field(s, field);
  int current = url_template;
  KeyCode k = 0;
  for (;;) {
    OptionField& field = f[static_cast<std::size_t>(current)];
    // Taken as typed: an address, a suffix and a password keep their case.
    int cursor = 0;
    k = edit_line(s, field.row, field.columns[0], field.width(), cursor, static_cast<EditType>(field.current),
                  false, false, field.value, '_', 0x0F, "", option_exit_keys, false, current == proxy_password ? '*' : 0);
    if (current == proxy_password) {
      // A blank copy is drawn over the field so that nothing of the typed password, not even its
      // length, stays on screen. The typed text itself remains in field for the end.
      OptionField blank = field;
      blank.value.assign(static_cast<std::size_t>(field.width()), ' ');
      draw_option_field(s, blank);
    } else {
      // Trimming and padding again moves text typed after leading blanks to the left edge while
      // keeping the full width.
      field.value = trimmed(field.value);
      field.value.resize(static_cast<std::size_t>(field.width()), ' ');
      draw_option_field(s, field);
    }
    if (k == key::esc || k == key::alt_x) break;
    if (k == key::f10 || k == key::f2) {
      // On a refusal the cursor goes to the offending field and the window stays open with
      // everything typed so far.
      const int bad = refused_field(s, f);
      if (bad == field_count) break;
      current = bad;
      continue;
    }
    // The order wraps at both ends: up from the template goes to the password. Any exit key not
    // handled above moves down.
    if (k == key::up || k == key::shift_tab) current = current == 0 ? field_count - 1 : current - 1;
    else current = current == field_count - 1 ? 0 : current + 1;
  }
  if (k == key::f10 || k == key::f2) {
    v.url_template = trimmed(f[url_template].value);
    v.suffixes = trimmed(f[suffixes].value);
    // The dereference relies on refused_field having accepted this same text just before; without
    // that check the optional could be empty.
    v.connect_timeout_s = *timeout_seconds(f[connect].value);
    v.total_timeout_s = *timeout_seconds(f[total].value);
    v.proxy = trimmed(f[proxy].value);
    v.proxy_user = trimmed(f[proxy_user].value);
    // Only blanks on the right are removed, since those are field padding. A leading blank counts
    // as part of the password.
    const std::string typed = trimmed_right(f[proxy_password].value);
    if (!typed.empty()) {
      v.proxy_password = typed;
      // A newly typed password replaces the kept one too, so the two cannot stand side by side.
      v.kept_password.clear();
    }
    // F10 applies the settings without writing them; F2 also writes them. If writing fails the
    // user is told, and the new values remain in use.
    if (k == key::f2 && write_internet_settings(s) != 0)
      message_box_wait(s, online_string::internet_not_saved, ui_string::press_a_key);
  }
  w.close();
  pop_help_topic(s);
  return k;
}

}  // namespace orx
