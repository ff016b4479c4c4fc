// The line editor and record-field editing: every input field of the system.
//
// edit_line edits one field of a screen line in place: a text of a given
// width, typed characters filtered by an EditType, the cursor and editing
// keys, ALT-T to paste the calculator's last display, ALT-B to blank the
// field, Esc to give the field back as it was.  It ends on a key of the
// exit-key set (or, with auto-exit, on leaving the field by its edges) and
// returns that key.  edit_record_field shows one typed field of a record
// buffer by its format code, edits it with edit_line and stores the text
// back through the field's input conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/record.h"
#include "ui/keys.h"

namespace orx {

struct UiState;

// What a field accepts.  A typed letter is made upper-case for allowed_only
// and with the uppercase flag; a typed blank becomes the fill character for
// every type but allowed_only.
enum class EditType {
  allowed_only = 0,  // only the characters of the allowed string
  any = 1,           // any character
  code = 2,          // codes 32 to 90 and a to z
  date = 3,          // digits, "/" and blank; width 8 keeps its slashes at 2 and 5
  integer = 4,       // digits and "-"
  number = 5,        // digits, "-", "." and "/"
};

// Edits text at (row, col) of the current window, width cells wide.
//   cursor    in: the starting position; out: the position at the exit
//             (0 after Enter, width after Esc)
//   uppercase a to z typed become A to Z
//   auto_exit leaving the field by an edge (Left at 0, Right or typing past
//             the end, Tab past the end, Shift-Tab before 0, Backspace at 0)
//             ends the edit with that key
//   text      in: the shown text; out: the edited text, fill characters
//             made blanks again; characters beyond width are kept as they
//             were
//   fill      shown in empty places while editing
//   color     low four bits foreground, high four bits background
//   allowed   the characters EditType::allowed_only accepts
//   exit_keys the keys that end the edit (Enter and Esc always do)
//   text_first_key_replaces  a text field too has its contents replaced by
//             the first character typed (date and number fields always do)
//   mask      when not 0, every typed character is shown as it (a password)
// With the cursor starting at 0, the first character typed before any
// cursor or editing key replaces the field's contents.  A refused
// character sounds the bell.  Returns the key that ended the edit.  A date
// field that holds no date on exit (02/30/26) is refused with a message
// and edited again; Esc and ALT-X give the entry text back; a valid date
// is rewritten in the normal form; a blanked one is left blank.
KeyCode edit_line(UiState& s, int row, int col, int width, int& cursor, EditType type,
                  bool uppercase, bool auto_exit, std::string& text, char fill,
                  std::uint8_t color, std::string_view allowed, std::string_view exit_keys,
                  bool text_first_key_replaces = false, char mask = 0);

// The EditType a field of the format code is edited with: 0 any, 1 date,
// 2 integer, 3 to 12 number.
EditType edit_type_for_format(int format_code);

// Edits the field at offset of record (length display characters, format
// code format) at (row, col) in fg on bg.  An edited text is stored by the
// input conversion of the format; a text starting with "N" or "*" leaves a
// numeric field as it was, an all-blank text stores blanks.  The field is
// redrawn from the record afterwards.  When first_field and last_field are
// not both 0, field_index moves: Shift-Tab to the previous field (the first
// wraps to the last), Tab, Enter or Right to the next (the last wraps to the
// first).  Returns the key that ended the edit.
KeyCode edit_record_field(UiState& s, int format, int row, int col, std::size_t offset,
                          int length, int fg, int bg, ByteSpan record,
                          std::string_view exit_keys, bool uppercase, bool auto_exit,
                          int& field_index, int first_field, int last_field);

}  // namespace orx
