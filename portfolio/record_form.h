// The edit forms of the master records: a record buffer's fields on the
// rows of a window, edited one at a time with edit_record_field.
//
// Tab, Enter and Down go to the next field (the last wraps to the first),
// Shift-Tab and Up to the previous one; F2 saves and Esc abandons (the
// caller decides what a save does, and may send the user back to a field);
// a quick-view key runs its screen over the form, ALT-X there or here
// abandons.  An include flag is entered as its first letter: Y gives "YES",
// any other letter "NO ".
#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "core/record.h"
#include "ui/keys.h"

namespace orx {

struct UiState;

struct RecordFormField {
  int row = 0;               // window row
  int column = 0;            // window column
  std::size_t offset = 0;    // in the record
  int length = 0;            // bytes and display width
  int format = 0;            // format code (0 text)
  bool uppercase = false;    // typed letters made upper-case
  bool include_flag = false; // a 3-byte include flag entered by its letter
};

// Draws every field of the form from the record in fg on bg.
void draw_form_fields(UiState& s, ByteView record, std::span<const RecordFormField> fields, int fg,
                      int bg);

// A key the form's owner handles itself while field `field` is edited
// (F7 on a type field): true when it took the key.
using FormKeyHook = std::function<bool(KeyCode key, int field)>;

// Edits the record from field `field` (in-out: the field being edited when
// the form ends) until F2, Esc or ALT-X, and returns that key.  Fields are
// drawn in 7 on 0 and edited in 15 on 4.
KeyCode run_record_form(UiState& s, ByteSpan record, std::span<const RecordFormField> fields,
                        int& field, const FormKeyHook& hook = {});

}  // namespace orx
