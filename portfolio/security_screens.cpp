// The security list, the security edit form and the choice of a portfolio
// and a security for the work screens.
#include "portfolio/security_screens.h"

#include <string>

#include "portfolio/entry_screen.h"
#include "portfolio/master_list.h"
#include "portfolio/master_files.h"
#include "portfolio/portfolio.h"
#include "portfolio/screen_common.h"
#include "portfolio/type_screens.h"
#include "ui/form.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

namespace sl = security_layout;

// The numbers depend on each other: 14 rows from row 2 fill rows 2 to 15, which leaves row 16
// between the entries and the keys at row 17.
constexpr int list_top = 2;
constexpr int list_left = 13;
constexpr int list_width = 52;
constexpr int list_height = 19;
constexpr int first_row = 2;
constexpr int page_rows = 14;
constexpr int key_row = 17;

constexpr FieldSpec security_row[] = {
    {sl::symbol.offset, sl::symbol.width, 1, 0},
    {sl::type.offset, sl::type.width, 10, 0},
    {sl::name.offset, sl::name.width, 14, 0},
    {sl::include.offset, sl::include.width, 42, 0},
};

// The order must match security_fields, because edit_security_form uses these values as the form's
// field indexes.
enum SecurityField { symbol_field = 0, type_field, name_field, include_field };
constexpr int field_column = 16;
constexpr FormField security_fields[] = {
    {1, field_column, sl::symbol.offset, sl::symbol.width, 0, false, false},
    {2, field_column, sl::type.offset, sl::type.width, 0, true, false},
    {3, field_column, sl::name.offset, sl::name.width, 0, false, false},
    {4, field_column, sl::include.offset, sl::include.width, 0, true, true},
};

// There is no range check, so index must be valid. The reference points into the vector and may
// dangle once a security is added or deleted; the add and change paths therefore edit a separate
// record.
SecurityRecord& security_at(System& s, int index) {
  return s.portfolio.master.securities[static_cast<std::size_t>(index)];
}

// A blank code is two spaces, not an empty string.
bool type_blank(const SecurityRecord& r) { return type_code(r) == "  "; }

// Found when the symbol starts with the text or the name holds it.
int security_matches(System& s, std::string_view text, int index) {
  const SecurityRecord& r = security_at(s, index);
  // 0 means found and 1 not found, the reverse of a bool.
  if (entry_found(symbol(r), name(r), text)) return 0;
  return 1;
}

// The type list on the form's type field; the chosen code is copied in.
void pick_type_into(System& s, SecurityRecord& r) {
  // code carries the present type in and the choice out; it is copied back only on Enter, so
  // leaving the list any other way keeps the record's type.
  std::string code = type_code(r);
  if (pick_security_type(s, code) == key::enter) set_type_code(r, code);
}

// Each returns the key that ended the form (ALT-X leaves the list too).
KeyCode add_security_from_list(System& s, ListCursor& c) {
  // Checked before the form opens, so nobody fills in a security that cannot be stored.
  if (security_table_full(s)) {
    show_master_result(s, MasterResult::security_table_full);
    return key::esc;
  }
  SecurityRecord r = new_security_record();
  const KeyCode k = edit_security_form(s, r);
  if (k != key::f2) return k;
  run_master_change(s, [&] { return add_security(s, r); });  // a symbol that exists: 212, dropped
  c.count = static_cast<int>(s.portfolio.master.securities.size());
  // The entry is looked up by symbol, not assumed to be the last. After a refused duplicate, the
  // symbol leads to the security that already has it.
  show_list_entry(c, find_security(s, symbol(r)));
  return k;
}

KeyCode change_security_from_list(System& s, ListCursor& c, int index) {
  // A copy is edited, so abandoning the form leaves the table's record as it was.
  SecurityRecord r = security_at(s, index);
  const KeyCode k = edit_security_form(s, r);
  if (k != key::f2) return k;
  // A symbol that another security has is refused (212); the list stays
  // where it was.
  const MasterResult result = run_master_change(s, [&] { return change_security(s, index, r); });
  // Going on would look up the refused symbol and move the highlight to the other security that
  // owns it.
  if (result == MasterResult::duplicate_symbol) return k;
  c.count = static_cast<int>(s.portfolio.master.securities.size());
  show_list_entry(c, find_security(s, symbol(r)));
  return k;
}

// The flag is flipped in a copy and the table takes it only when the write returned 0, so memory
// does not run ahead of the file.
void flip_include(System& s, int index) {
  SecurityRecord r = security_at(s, index);
  set_included(r, !included(r));
  if (write_security(s, r) == 0) security_at(s, index) = r;
}

}  // namespace

// r is edited in place and keeps what was typed even after Esc, so callers pass a record they can
// discard. F2 is returned only once validate_security accepts r; a refusal shows its message and
// reopens the form on the field to correct.
KeyCode edit_security_form(System& s, SecurityRecord& r) {
  if (type_blank(r)) set_type_code(r, "S ");
  ScopedWindow w(s);
  open_master_window(s, w, 8, 17, 46, 8, screen_line::security_form);
  FormRules rules;
  // True marks the key as handled here. F7 on another field, like every other key, gives false.
  rules.on_key = [&s, &r](KeyCode k, int field) {
    if (k != key::f7 || field != type_field) return false;
    pick_type_into(s, r);
    return true;
  };
  int field = symbol_field;
  for (;;) {
    const KeyCode k = run_form(s, r.bytes, security_fields, field, rules);
    if (k != key::f2) return k;
    const MasterResult check = validate_security(s, r);
    if (check == MasterResult::ok) return k;
    show_master_result(s, check);
    if (check == MasterResult::blank_symbol) {
      field = symbol_field;
      continue;
    }
    // Any refusal other than a blank symbol lands on the type field. The type list opens by itself
    // only when the type is blank; an unknown code that was typed stays for the user to correct.
    field = type_field;
    if (check == MasterResult::unknown_type && type_blank(r)) pick_type_into(s, r);
  }
}

int security_list(System& s, int /*from_menu*/, int mode) {
  // The Esc returned here makes security_work go back to its portfolio list.
  if (s.portfolio.current_portfolio < 0) {
    show_master_result(s, MasterResult::no_current_portfolio);
    return key::esc;
  }
  MasterList list;
  list.top = list_top;
  list.left = list_left;
  list.width = list_width;
  list.height = list_height;
  list.layout = screen_line::security_list_layout;
  list.first_row = first_row;
  list.page_rows = page_rows;
  list.key_row = key_row;
  list.keys = screen_line::select_keys;
  list.help_topic = help_topic_of::security_list;
  list.current = s.portfolio.current_security;
  // A callback rather than a number, so the size is taken from the table as it stands after an add
  // or a delete.
  list.count = [&s] { return static_cast<int>(s.portfolio.master.securities.size()); };
  list.draw_row = [&s](int row, int index, int fg, int bg) {
    draw_record_fields(s, row, fg, bg, security_at(s, index).bytes, security_row);
  };
  list.find = [&s](std::string_view text, int index) { return security_matches(s, text, index); };
  list.enter = [&s](int index) -> KeyCode {
    // Enter is returned only when the security really became current, because security_work starts
    // its screen on that key. A negative index or a failed selection gives 0.
    if (index < 0 || select_security(s, index) != 0) return 0;
    return key::enter;
  };
  list.add = [&s](ListCursor& c) { return add_security_from_list(s, c); };
  list.change = [&s](ListCursor& c, int index) { return change_security_from_list(s, c, index); };
  // The current security is never deleted: said before the confirmation.
  list.may_remove = [&s](int index) {
    if (index != s.portfolio.current_security) return true;
    show_master_result(s, MasterResult::current_security);
    return false;
  };
  list.remove = [&s](int index) { run_master_change(s, [&] { return delete_security(s, index); }); };
  const bool in_memory = mode == list_mode_tick_in_memory;
  // With in-memory ticks the table's record is changed directly and no file is written; otherwise
  // flip_include writes the record first.
  list.flip = [&s, in_memory](int index) {
    SecurityRecord& r = security_at(s, index);
    if (in_memory) set_included(r, !included(r));
    else flip_include(s, index);
  };
  // The list code is given the plain include mode for in-memory ticks too; the difference between
  // the two lies wholly in the flip callback.
  return run_master_list(s, list, in_memory ? list_mode_include : mode);
}

int security_work(System& s, int from_menu, int screen) {
  // Esc in the security list goes back to the choice of a portfolio; Esc
  // there, or ALT-X anywhere, ends the work.
  for (;;) {
    KeyCode k = portfolio_list(s, from_menu, list_mode_maintain);
    if (k != key::enter) return k;
    // When a work screen closes with a key other than ALT-X, this loop shows the security list
    // again, so another security of the same portfolio can be chosen.
    for (;;) {
      k = security_list(s, from_menu, list_mode_maintain);
      if (k == key::alt_x) return k;
      if (k != key::enter) break;
      if (run_security_work_screen(s, static_cast<SecurityWork>(screen)) == key::alt_x) {
        return key::alt_x;
      }
    }
  }
}

// screen may hold a value outside the enum, since security_work casts a plain int; such a value
// falls through to the message. The key that closes the message is returned like a screen's own,
// so ALT-X there also ends the work.
KeyCode run_security_work_screen(System& s, SecurityWork screen) {
  if (screen == SecurityWork::entry) return transaction_entry(s);
  if (screen == SecurityWork::history) return transaction_history(s);
  if (screen == SecurityWork::splits) return split_screen(s);
  return message_box_wait(s, screen_line::no_security_screen, ui_string::press_a_key);
}

}  // namespace orx
