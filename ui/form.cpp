// The form loop of the record forms and the planning calculators.
#include "ui/texts.h"
#include "ui/form.h"

#include <algorithm>
#include <string>

#include "ui/edit.h"
#include "ui/list.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

// Runs a form by editing one field of a record buffer at a time and letting the key that left the
// field decide what happens next. The record is changed in place, so Esc does not take back fields
// already edited. Each pass of run_form edits a field, repairs a blanked date, then offers the key
// in turn to the owner's on_key, the ending keys, the save check, the quick-view screens and the
// field moves. The owner's rules and the loop share the field index, which is brought back into
// range at the top of each pass.
constexpr int field_fg = normal_colors.fg;
constexpr int field_bg = normal_colors.bg;
constexpr int edit_fg = highlight_colors.fg;
constexpr int edit_bg = highlight_colors.bg;
constexpr std::size_t date_chars = 8;

KeyCode edit_flag_letter(UiState& s, ByteSpan record, const FormField& f) {
  // The letter alone is edited; the field shows its whole text afterwards.
  std::string letter(1, static_cast<char>(record[f.offset]));
  set_colors(s, field_fg, field_bg);
  // Clears the full width first, so the rest of the old text does not stand beside the single
  // letter being edited.
  write_at(s, f.row, f.column, std::string(static_cast<std::size_t>(f.length), ' '));
  int cursor = 0;
  const KeyCode k = edit_line(s, f.row, f.column, 1, cursor, EditType::any, true, false, letter, ' ',
                              highlight_colors.attribute(), {},
                              form_exit_keys);
  // Esc leaves the stored flag untouched; any other exit key rewrites all 3 bytes, even if the
  // letter is unchanged.
  if (k != key::esc) put_text(record, f.offset, 3, include_flag_text(letter[0]));
  return k;
}

// A date field that held a date before the edit and is blank after it.
bool blanked_date(ByteView before, ByteView after, const FormField& f) {
  auto blank = [&f](ByteView r) {
    // A record too short to hold the date counts as not blank, which also keeps the scan inside
    // the buffer.
    return f.offset + date_chars <= r.size() &&
           std::all_of(r.begin() + static_cast<std::ptrdiff_t>(f.offset),
                       r.begin() + static_cast<std::ptrdiff_t>(f.offset + date_chars),
                       [](std::uint8_t c) { return c == ' '; });
  };
  return blank(after) && !blank(before);
}

void draw_field(UiState& s, ByteView record, const FormField& f, int fg, int bg) {
  draw_record_field(s, f.row, f.column, fg, bg, record, static_cast<int>(f.offset), f.length,
                    f.format);
}

}  // namespace

void draw_form_fields(UiState& s, ByteView record, std::span<const FormField> fields, int fg,
                      int bg) {
  for (const FormField& f : fields) draw_field(s, record, f, fg, bg);
  set_colors(s, normal_colors);
}

KeyCode run_form(UiState& s, ByteSpan record, std::span<const FormField> fields, int& field,
                 const FormRules& rules) {
  const int n = static_cast<int>(fields.size());
  // Without fields there is nothing to index, and the wrap below would divide by zero.
  if (n == 0) return key::esc;
  draw_form_fields(s, record, fields, field_fg, field_bg);
  for (;;) {
    if (field < 0 || field >= n) field = 0;
    const FormField& f = fields[static_cast<std::size_t>(field)];
    int unused_index = 0;
    const Bytes before(record.begin(), record.end());
    KeyCode k = f.include_flag
                    ? edit_flag_letter(s, record, f)
                    : edit_record_field(s, f.format, f.row, f.column, f.offset, f.length,
                                        edit_fg, edit_bg, record, form_exit_keys, f.uppercase,
                                        false, unused_index, 0, 0);
    // A date that was already blank may stay blank. After a restore the key is dropped, so F2 here
    // does not save.
    if (f.format == 1 && k != key::esc && k != key::alt_x && blanked_date(before, record, f)) {
      // A record's date is needed: the blanked one comes back.
      std::copy_n(before.begin() + static_cast<std::ptrdiff_t>(f.offset), date_chars,
                  record.begin() + static_cast<std::ptrdiff_t>(f.offset));
      message_box_wait(s, ui_string::date_needed, ui_string::press_a_key);
      continue;
    }
    if (rules.redraw_left_field) draw_field(s, record, f, field_fg, field_bg);
    if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
    // The owner comes first, so it can take even Esc or a save key and keep the form open.
    if (rules.on_key && rules.on_key(k, field)) {
      draw_form_fields(s, record, fields, field_fg, field_bg);
      continue;
    }
    if (k == key::esc || k == key::alt_x) return k;
    if ((k == key::f2 && rules.f2_saves) || (k == key::f10 && rules.f10_saves)) {
      const std::optional<SaveRefusal> refused =
          rules.check_save ? rules.check_save(k, field) : std::nullopt;
      if (!refused) return k;
      if (refused->message_line != 0)
        message_box_wait(s, refused->message_line, ui_string::press_a_key);
      field = refused->field;
      continue;
    }
    if (is_function_key(k)) {
      if (rules.quick_view_ends) return k;
      // With 0 as fallback, only ALT-X closes the form; otherwise the same field is edited again
      // and after_edit is not called.
      if (run_function_key(s, k, 0) == key::alt_x) return key::alt_x;
      continue;
    }
    switch (k) {
      case key::tab:
      case key::enter:
      case key::down:
        field = (field + 1) % n;
        break;
      case key::right:
        if (rules.right_moves) field = (field + 1) % n;
        break;
      case key::shift_tab:
      case key::up:
        // Adding n keeps the remainder from going negative: with 5 fields, 0 becomes 4.
        field = (field + n - 1) % n;
        break;
      default:
        break;
    }
    if (rules.after_edit) rules.after_edit(k, field);
  }
}

}  // namespace orx
