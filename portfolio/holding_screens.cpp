// The list of the current portfolio's holdings.
#include "portfolio/holding_screens.h"

#include <cmath>
#include <string>

#include "portfolio/master_list.h"
#include "portfolio/master_files.h"
#include "portfolio/portfolio.h"
#include "portfolio/screen_common.h"
#include "ui/colors.h"
#include "ui/help_topics.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

namespace hl = holding_layout;

constexpr int list_top = 2;
constexpr int list_left = 3;
constexpr int list_width = 72;
constexpr int list_height = 20;
constexpr int totals_row = 19;  // the last row, under the key line: the portfolio's totals
constexpr int first_row = 2;
// With first_row at 2 a full page takes rows 2 to 16 of the window, which keeps it clear of
// totals_row 19; a change to either number has to keep that gap.
constexpr int page_rows = 15;

// Offset, width, screen column and number format of each field. The columns are laid out by hand:
// the name takes 12 to 31, quantity 33 to 42, cost 44 to 55 and market value 57 to 68, inside
// list_width 72.
constexpr FieldSpec holding_row[] = {
    {hl::symbol.offset, hl::symbol.width, 1, 0},
    {hl::type.offset, hl::type.width, 9, 0},
    {hl::name.offset, 20, 12, 0},
    {hl::quantity.offset, 10, 33, 5},
    {hl::cost.offset, 12, 44, 7},
    {hl::market_value.offset, 12, 57, 7},
};

// The current portfolio's total cost, market value and gain, as the last
// revaluation left them in port.inf, under the list.
void draw_portfolio_totals(System& s) {
  namespace pl = portfolio_layout;
  // The index is not checked here: holding_list returns before this call when current_portfolio is
  // negative.
  const PortfolioRecord& p =
      s.portfolio.master.portfolios[static_cast<std::size_t>(s.portfolio.current_portfolio)];
  draw_screen(s, screen_line::holding_list_totals);
  for (const auto& [field, column] : {std::pair{pl::total_cost, 12}, std::pair{pl::total_value, 39},
                                      std::pair{pl::total_gain, 58}})
    draw_record_field(s, totals_row, column, normal_colors.fg, normal_colors.bg, p.bytes, field.offset, 12, 7);
}

}  // namespace

std::vector<int> held_securities(const System& s) {
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(s.portfolio.master.holdings.size()); ++i) {
    const HoldingRecord& h = s.portfolio.master.holdings[static_cast<std::size_t>(i)];
    // The tolerance makes a rounding residue such as 1e-12 count as nothing held, and fabs keeps a
    // negative quantity in the list. A holding whose quantity is 0 still shows while it has a lot.
    if (std::fabs(quantity(h)) > 1e-9 || first_lot(h) != no_record) out.push_back(i);
  }
  return out;
}

int holding_list(System& s, int /*from_menu*/) {
  if (s.portfolio.current_portfolio < 0) {
    show_master_result(s, MasterResult::no_current_portfolio);
    return key::esc;
  }
  // Maps list rows to indexes into master.holdings: with holdings 0, 3 and 7 held, row 1 is
  // holding 3. The callbacks below share it by reference.
  std::vector<int> held = held_securities(s);
  if (held.empty()) {
    show_message(s, screen_line::no_holdings);
    return key::esc;
  }
  HelpTopicScope help(s, help_topic_of::holding_list);
  ScopedWindow w(s);
  open_master_window(s, w, list_top, list_left, list_width, list_height,
                     screen_line::holding_list_layout);

  draw_portfolio_totals(s);

  ListCursor c;
  c.page_rows = page_rows;
  c.count = static_cast<int>(held.size());
  for (int i = 0; i < c.count; ++i) {
    // Opens the list on the current security; when that one is not held nothing matches and the
    // cursor keeps its starting place.
    if (held[static_cast<std::size_t>(i)] == s.portfolio.current_security) show_list_entry(c, i);
  }

  ListRows rows;
  rows.top_row = first_row;
  rows.width = list_width;
  rows.count = [&s, &held] {
    // Rebuilding the map with the count keeps the two in step, so an index below the count is
    // valid in draw_row and find.
    held = held_securities(s);
    return static_cast<int>(held.size());
  };
  rows.draw_row = [&s, &held](int row, int index, int fg, int bg) {
    const HoldingRecord& h = s.portfolio.master.holdings[static_cast<std::size_t>(held[static_cast<std::size_t>(index)])];
    draw_record_fields(s, row, fg, bg, h.bytes, holding_row);
  };
  rows.find = [&s, &held](std::string_view text, int index) {
    const HoldingRecord& h = s.portfolio.master.holdings[static_cast<std::size_t>(held[static_cast<std::size_t>(index)])];
    return entry_found(symbol(h), name(h), text) ? 0 : 1;
  };
  rows.on_key = [&s, &held](KeyCode& k, ListCursor& cur) {
    if (k != key::enter || cur.current() < 0) return ListAction::stay;
    // A failed selection keeps the list open; only success leaves it.
    if (select_security(s, held[static_cast<std::size_t>(cur.current())]) != 0) return ListAction::stay;
    return ListAction::leave;
  };
  return run_list(s, c, rows);
}

}  // namespace orx
