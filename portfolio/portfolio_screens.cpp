// The portfolio list and the portfolio edit form.
#include "portfolio/portfolio_screens.h"

#include <string>

#include "portfolio/master_list.h"
#include "portfolio/master_files.h"
#include "portfolio/portfolio.h"
#include "ui/form.h"
#include "portfolio/screen_common.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

namespace pl = portfolio_layout;

// With first_row 2, the fifteen page rows take rows 2 to 16, which leaves key_row 18 clear below
// them; raising page_rows means moving key_row and checking list_height too.
constexpr int list_top = 2;
constexpr int list_left = 13;
constexpr int list_width = 52;
constexpr int list_height = 20;
constexpr int first_row = 2;
constexpr int page_rows = 15;
constexpr int key_row = 18;

// Offsets and widths come from portfolio_layout, so a row follows a changed record layout; the
// literal screen columns do not and must be respaced by hand when a field gets wider.
constexpr FieldSpec portfolio_row[] = {
    {pl::code.offset, pl::code.width, 1, 0},
    {pl::name.offset, pl::name.width, 6, 0},
    {pl::type.offset, pl::type.width, 26, 0},
    {pl::year_end.offset, pl::year_end.width, 30, 0},
    {pl::include.offset, pl::include.width, 38, 0},
};

// The values index portfolio_fields, and edit_portfolio_form uses them to pick the field the form
// resumes on, so both must keep the same order.
enum PortfolioField { code_field = 0, name_field, type_field, year_end_field, include_field };
constexpr int field_column = 20;
constexpr FormField portfolio_fields[] = {
    {1, field_column, pl::code.offset, pl::code.width, 0, false, false},
    {2, field_column, pl::name.offset, pl::name.width, 0, false, false},
    {3, field_column, pl::type.offset, pl::type.width, 0, true, false},
    {4, field_column, pl::year_end.offset, pl::year_end.width, 0, false, false},
    {5, field_column, pl::include.offset, pl::include.width, 0, true, true},
};

// Found when the code starts with the text or the name holds it.
int portfolio_matches(const System& s, std::string_view text, int index) {
  // The result is the reverse of a bool: 0 means a match, 1 none. The index is not checked, so it
  // must be a valid table position.
  const PortfolioRecord& r = s.portfolio.master.portfolios[static_cast<std::size_t>(index)];
  if (entry_found(code(r), name(r), text)) return 0;
  return 1;
}

// Each returns the key that ended the form (ALT-X leaves the list too).
KeyCode add_portfolio_from_list(System& s, ListCursor& c) {
  // Tested before the form opens, so nobody fills in a record the table has no room for; the
  // caller gets Esc, as for an abandoned form.
  if (portfolio_table_full(s)) {
    show_master_result(s, MasterResult::portfolio_table_full);
    return key::esc;
  }
  PortfolioRecord r = new_portfolio_record();
  const KeyCode k = edit_portfolio_form(s, r);
  // Any key but F2 drops the entry, which so far exists only in the local r.
  if (k != key::f2) return k;
  // A code that is taken is refused with a message rather than dropped
  // without a word: the user would not know the typing was lost.
  const int dialogs_before = s.files.dialogs_shown;
  const MasterResult result = add_portfolio(s, r);
  if (result == MasterResult::duplicate_portfolio) {
    show_message(s, screen_line::duplicate_portfolio);
    return k;
  }
  show_master_result(s, result, dialogs_before);
  // This also runs after failures other than a duplicate code, so the count is read from the table
  // instead of being incremented.
  c.count = static_cast<int>(s.portfolio.master.portfolios.size());
  show_list_entry(c, find_portfolio(s, code(r)));
  return k;
}

KeyCode change_portfolio_from_list(System& s, ListCursor& c, int index) {
  // The form edits a copy, so abandoning it or having the code refused leaves the table entry as
  // it was.
  PortfolioRecord r = s.portfolio.master.portfolios[static_cast<std::size_t>(index)];
  // Refused before the form: its files could not follow a new code.
  if (!code_names_files(code(r))) {
    show_master_result(s, MasterResult::unusable_portfolio);
    return key::esc;
  }
  const KeyCode k = edit_portfolio_form(s, r);
  if (k != key::f2) return k;
  // Read before the write, so that dialogs put up during change_portfolio can be told from earlier
  // ones.
  const int dialogs_before = s.files.dialogs_shown;
  const MasterResult result = change_portfolio(s, index, r);
  if (result == MasterResult::duplicate_portfolio) {
    show_message(s, screen_line::duplicate_portfolio);
    return k;
  }
  show_master_result(s, result, dialogs_before);
  c.count = static_cast<int>(s.portfolio.master.portfolios.size());
  // The row is looked up by its code, as edited, rather than by the old index, which the change
  // may have made stale.
  show_list_entry(c, find_portfolio(s, code(r)));
  // The edited portfolio may be the current one, whose displayed code would otherwise be out of
  // date.
  show_current_portfolio_code(s);
  return k;
}

void flip_include(System& s, int index) {
  PortfolioRecord r = s.portfolio.master.portfolios[static_cast<std::size_t>(index)];
  set_included(r, !included(r));
  // The table takes the flipped copy only once the write has returned 0, so a failed write leaves
  // the old flag in memory.
  if (write_portfolio(s, r) == 0) s.portfolio.master.portfolios[static_cast<std::size_t>(index)] = r;
}

}  // namespace

KeyCode edit_portfolio_form(System& s, PortfolioRecord& r) {
  ScopedWindow w(s);
  open_master_window(s, w, 8, 19, 40, 9, screen_line::portfolio_form);
  int field = code_field;
  // Each pass edits the same r, so after a refused F2 the user corrects what was typed instead of
  // starting again.
  for (;;) {
    const KeyCode k = run_form(s, r.bytes, portfolio_fields, field);
    if (k != key::f2) return k;
    const MasterResult check = validate_portfolio(r);
    if (check == MasterResult::ok) return k;
    show_master_result(s, check);
    // Resumes on the field at fault; a failure that is neither type nor year end goes to the code
    // field.
    field = check == MasterResult::bad_portfolio_type ? type_field
            : check == MasterResult::bad_year_end     ? year_end_field
                                                      : code_field;
  }
}

// Supplies the portfolio-specific callbacks and leaves the key loop to run_master_list. The
// lambdas hold s by reference, which must outlive the list; from_menu is ignored.
int portfolio_list(System& s, int /*from_menu*/, int mode) {
  MasterList list;
  list.top = list_top;
  list.left = list_left;
  list.width = list_width;
  list.height = list_height;
  list.layout = screen_line::portfolio_list_layout;
  list.first_row = first_row;
  list.page_rows = page_rows;
  list.key_row = key_row;
  list.keys = screen_line::select_keys;
  list.help_topic = help_topic_of::portfolio_list;
  list.current = s.portfolio.current_portfolio;
  list.count = [&s] { return static_cast<int>(s.portfolio.master.portfolios.size()); };
  list.draw_row = [&s](int row, int index, int fg, int bg) {
    draw_record_fields(s, row, fg, bg, s.portfolio.master.portfolios[static_cast<std::size_t>(index)].bytes,
                       portfolio_row);
  };
  list.find = [&s](std::string_view text, int index) { return portfolio_matches(s, text, index); };
  list.enter = [&s](int index) -> KeyCode {
    // Returns 0 when no row is highlighted or the selection fails, and Enter only once the
    // portfolio has become current.
    if (index < 0) return 0;
    if (run_master_change(s, [&] { return select_portfolio(s, index); }) != MasterResult::ok)
      return 0;
    show_current_portfolio_code(s);
    return key::enter;
  };
  list.add = [&s](ListCursor& c) { return add_portfolio_from_list(s, c); };
  list.change = [&s](ListCursor& c, int index) { return change_portfolio_from_list(s, c, index); };
  list.remove = [&s](int index) {
    run_master_change(s, [&] { return delete_portfolio(s, index); });
    // Redrawn whatever the outcome, since the deleted portfolio may have been the current one.
    show_current_portfolio_code(s);
  };
  list.flip = [&s](int index) { flip_include(s, index); };
  return run_master_list(s, list, mode);
}

}  // namespace orx
