// The form loop: the fields of a record buffer on the rows of a window,
// edited one at a time with edit_record_field.  The record forms of the
// master files, the entry line and account window of transaction entry,
// the import form and the planning calculators run it.
//
// Tab, Enter and Down go to the next field (the last wraps to the first),
// Shift-Tab and Up to the previous one.  Esc and ALT-X end the form; a save
// key (F2, F10 or both: each form's own rule) ends it too once the owner's
// check before saving lets it, and otherwise the form stays open at the
// field the check names, after its message.  What a save does is the
// owner's.  A quick-view key runs its screen over the form, and ALT-X there
// ends the form as well, unless the form hands such keys to its owner.  An
// include flag is entered as its first letter: Y gives "YES", any other
// letter "NO ".
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

#include "core/record.h"
#include "ui/keys.h"

namespace orx {

struct UiState;

struct FormField {
  int row = 0;               // window row
  int column = 0;            // window column
  std::size_t offset = 0;    // in the record
  int length = 0;            // display width (bytes stored: by the format code)
  int format = 0;            // format code (0 text)
  bool uppercase = false;    // typed letters made upper-case
  bool include_flag = false; // a 3-byte include flag entered by its letter
};

// Why the owner's check refused a save: the field the form goes back to,
// and the screen line shown first (0: none).
struct SaveRefusal {
  int field = 0;
  int message_line = 0;
};

// How one form runs.
struct FormRules {
  bool f2_saves = true;          // F2 ends the form as its save
  bool f10_saves = false;        // F10 does too
  bool quick_view_ends = false;  // a quick-view key ends the form and is returned
  bool right_moves = false;      // Right leaving a field goes on as Tab does
  bool redraw_left_field = true; // a field left is drawn again in 7 on 0
  // A key the owner handles itself while field `field` is edited (F7 on a
  // type field): true when it took the key; the fields are drawn again.
  std::function<bool(KeyCode key, int field)> on_key;
  // After every edit that does not end the form, with the field to edit
  // next, which it may change (a calculator computes here).
  std::function<void(KeyCode key, int& field)> after_edit;
  // On a save key, with the field being edited: nothing when the save may
  // go on (the form then ends with that key), else why not.
  std::function<std::optional<SaveRefusal>(KeyCode key, int field)> check_save;
};

// Draws every field of the form from the record in fg on bg.
void draw_form_fields(UiState& s, ByteView record, std::span<const FormField> fields, int fg,
                      int bg);

// Draws the fields in 7 on 0, then edits the record from field `field`
// (in-out: the field being edited when the form ends) in 15 on 4 until a
// key ends the form, and returns that key (letters upper-case).
KeyCode run_form(UiState& s, ByteSpan record, std::span<const FormField> fields, int& field,
                 const FormRules& rules = {});

}  // namespace orx
