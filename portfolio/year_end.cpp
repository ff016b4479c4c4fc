// Year-end processing: the sold-out lots and old cash records cleared.
#include "portfolio/year_end.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "system/system.h"
#include "core/files.h"
#include "core/numbers.h"
#include "core/options.h"
#include "portfolio/cash_register.h"
#include "portfolio/history.h"
#include "portfolio/master_files.h"
#include "portfolio/screen_common.h"
#include "portfolio/transactions.h"
#include "reports/option_list.h"
#include "reports/record_filter.h"
#include "ui/help_topics.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace orx {
namespace {

constexpr double open_quantity_slack = 0.001;

// Whether the portfolio filter of the options takes the code.
bool portfolio_passes(const System& s, std::string_view portfolio_code) {
  return record_filter(s, portfolio_code, not_tested, not_tested, not_tested, not_tested, '@');
}

// Every sold-out lot of the portfolio's holdings acquired on or before
// the cut-off, deleted with its closing records (no reversing cash).
int clear_lots(System& s, int portfolio, double cut_off_key) {
  if (select_portfolio(s, portfolio) != MasterResult::ok) return -1;
  for (int j = 0; j < static_cast<int>(s.portfolio.master.securities.size()); ++j) {
    if (select_security(s, j) < 0) return -1;
    const HoldingRecord* h = current_holding_record(s);
    if (h == nullptr) return -1;
    std::vector<TransactionRecord> lots;
    if (load_lots(s, *h, lots) != MasterResult::ok) return -1;
    for (const TransactionRecord& lot : lots) {
      if (date_key(date_a(lot)) > cut_off_key) continue;
      if (std::fabs(quantity_a(lot)) > open_quantity_slack) continue;
      // A lot sold out only after the cut-off still carries that year's
      // sales: it stays until a later year end.
      std::vector<TransactionRecord> closings;
      if (load_closings(s, lot, closings) != MasterResult::ok) return -1;
      bool finished = true;
      for (const TransactionRecord& c : closings)
        finished = finished && date_key(date_b(c)) <= cut_off_key;
      if (!finished) continue;
      if (delete_transaction(s, record_number(lot), CashReversal::none) != HistoryResult::done)
        return -1;
    }
  }
  return 0;
}

// Every cash record dated on or before the cut-off whose portfolio the
// filter takes, deleted; one balance-forward record in their place.
int clear_cash(System& s, std::string_view cut_off) {
  const double cut_off_key = date_key(cut_off);
  const std::vector<AccountRecord> accounts = s.portfolio.master.accounts;
  for (const AccountRecord& account : accounts) {
    std::vector<CashRecord> records;
    if (load_cash_records(s, account, records, 32767) != MasterResult::ok) return -1;
    double forward = 0;
    bool any = false;
    for (const CashRecord& r : records) {
      if (date_key(date(r)) > cut_off_key || !portfolio_passes(s, portfolio_code(r))) continue;
      forward += signed_cash_amount(code(r), amount(r));
      if (delete_cash_record(s, record_number(r)) != MasterResult::ok) return -1;
      any = true;
    }
    if (!any) continue;
    CashRecord carried = new_cash_record();
    set_account_code(carried, code(account));
    set_code(carried, forward < 0 ? '-' : '+');
    set_date(carried, cut_off);
    set_description(carried, balance_forward_text);
    set_amount(carried, std::fabs(forward));
    if (post_cash_record(s, carried) < 0) return -1;
  }
  return 0;
}

}  // namespace

int clear_year(System& s, std::string_view cut_off) {
  if (!is_valid_date_text(cut_off)) return -1;
  const double cut_off_key = date_key(cut_off);
  WriteUnit unit(s);
  if (!unit.began()) return -1;
  for (int p = 0; p < static_cast<int>(s.portfolio.master.portfolios.size()); ++p) {
    if (s.portfolio.master.securities.empty()) break;
    if (!portfolio_passes(s, code(s.portfolio.master.portfolios[static_cast<std::size_t>(p)])))
      continue;
    if (!code_names_files(code(s.portfolio.master.portfolios[static_cast<std::size_t>(p)]))) continue;
    if (clear_lots(s, p, cut_off_key) < 0) return -1;
  }
  if (load_transaction_header(s) != MasterResult::ok || load_accounts(s) != MasterResult::ok ||
      clear_cash(s, cut_off) < 0)
    return -1;
  return unit.commit();
}

int year_end(System& s) {
  ReportChoices chosen;
  {
    HelpTopicScope help(s, year_end_help_topic);
    chosen = option_list_window(s, without_blanks(s.settings.portfolio_dir + "yearend.inf"));
  }
  if (chosen.key == -1) return -1;  // the option list could not be read: it said why
  if (chosen.key == key::esc) return 27;
  // The cut-off is the as-of date of its line, when that is ticked.
  if (!chosen.date_line_ticked) {
    message_box_wait(s, screen_line::year_end_no_cut_off, ui_string::press_a_key);
    return 0;
  }
  if (!chosen.dates.valid()) {
    message_box_wait(s, screen_line::year_end_cut_off_not_a_date, ui_string::press_a_key);
    return 0;
  }
  const int box = message_box(s, screen_string(s, ui_string::working), screen_string(s, ui_string::working_stop));
  const int result = clear_year(s, chosen.dates.to);
  close_message_box(s, box);
  if (result < 0) {
    // The unit rolled back: the tables follow the files again (a list the
    // read finds damaged refuses its changes from now on).
    if (load_master_lists(s) == 0) show_master_damage(s);
  }
  return result;
}

}  // namespace orx
