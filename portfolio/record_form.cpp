// The edit forms of the master records.
#include "portfolio/record_form.h"

#include <string>

#include "portfolio/master_list.h"
#include "ui/edit.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

// Draws a record's fields at their window positions and edits one at a time, in the caller's own
// bytes. Each pass edits the current field, redraws it plain, then offers the key to the hook,
// next to the function keys, and last to the form's own moves and exits. No copy of the record is
// kept here, so a flag already changed stays changed when the form ends with Esc.
constexpr int field_fg = 7;
constexpr int field_bg = 0;
constexpr int edit_fg = 15;
constexpr int edit_bg = 4;

KeyCode edit_flag_letter(UiState& s, ByteSpan record, const RecordFormField& f) {
  // The letter alone is edited; the field shows its whole text afterwards.
  std::string letter(1, static_cast<char>(record[f.offset]));
  set_colors(s, field_fg, field_bg);
  write_at(s, f.row, f.column, std::string(static_cast<std::size_t>(f.length), ' '));
  int cursor = 0;
  const KeyCode k = edit_line(s, f.row, f.column, 1, cursor, EditType::any, true, false, letter, ' ',
                              static_cast<std::uint8_t>(edit_bg * 16 + edit_fg), {},
                              form_exit_keys);
  // Esc leaves the three bytes as they were; another exit key rewrites them all from the one
  // letter.
  if (k != key::esc) put_text(record, f.offset, 3, include_flag_text(letter[0]));
  return k;
}

void draw_field(UiState& s, ByteView record, const RecordFormField& f, int fg, int bg) {
  draw_record_field(s, f.row, f.column, fg, bg, record, static_cast<int>(f.offset), f.length,
                    f.format);
}

}  // namespace

void draw_form_fields(UiState& s, ByteView record, std::span<const RecordFormField> fields, int fg,
                      int bg) {
  for (const RecordFormField& f : fields) draw_field(s, record, f, fg, bg);
  set_colors(s, 7, 0);
}

KeyCode run_record_form(UiState& s, ByteSpan record, std::span<const RecordFormField> fields,
                        int& field, const FormKeyHook& hook) {
  const int n = static_cast<int>(fields.size());
  // The moves below take a remainder by n, so an empty form has to leave here.
  if (n == 0) return key::esc;
  draw_form_fields(s, record, fields, field_fg, field_bg);
  for (;;) {
    if (field < 0 || field >= n) field = 0;
    const RecordFormField& f = fields[static_cast<std::size_t>(field)];
    int unused_index = 0;
    KeyCode k = f.include_flag
                    ? edit_flag_letter(s, record, f)
                    : edit_record_field(s, f.format, f.row, f.column, f.offset, f.length,
                                        edit_fg, edit_bg, record, form_exit_keys, f.uppercase,
                                        false, unused_index, 0, 0);
    // Done before the key is acted on, so the field is back in plain colours even when the form
    // returns.
    draw_field(s, record, f, field_fg, field_bg);
    if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
    // The hook sees letters in upper case and comes before the function keys, so it can claim one
    // of those.
    if (hook && hook(k, field)) {
      draw_form_fields(s, record, fields, field_fg, field_bg);
      continue;
    }
    if (is_function_key(k)) {
      if (run_function_key(s, k, 0) == key::alt_x) return key::alt_x;
      continue;
    }
    switch (k) {
      case key::f2:
      case key::esc:
      case key::alt_x:
        return k;
      case key::tab:
      case key::enter:
      case key::down:
        field = (field + 1) % n;
        break;
      case key::shift_tab:
      case key::up:
        // Adding n keeps the sum from going negative: with 5 fields, 0 goes to (0 + 5 - 1) % 5 =
        // 4.
        field = (field + n - 1) % n;
        break;
      default:
        break;
    }
  }
}

}  // namespace orx
