// The cash records of a posting (see cash_posting.h).
#include "portfolio/cash_posting.h"

#include "portfolio/cash_register.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace orx {

namespace {

// Steps 1 and 2 of every cash record of a transaction: account, broker,
// symbol, type and portfolio, then the copy map and the amount.
CashRecord cash_record_of(const System& s, int portfolio, const TransactionRecord& t) {
  CashRecord c = new_cash_record();
  set_account_code(c, account_code(t));
  set_broker_code(c, broker_code(t));
  copy_fields(c.bytes, t.bytes, cash_from_transaction_map);
  const SecurityRecord* sec = current_security_record(s);
  set_type_code(c, sec ? type_code(*sec) : type_code(t));
  if (portfolio >= 0 && static_cast<std::size_t>(portfolio) < s.portfolio.master.portfolios.size())
    set_portfolio_code(c, code(s.portfolio.master.portfolios[static_cast<std::size_t>(portfolio)]));
  set_amount(c, amount_b(t));
  return c;
}

// Inserts the record; an account that is not in the list skips it.
MasterResult insert_or_skip(System& s, CashRecord c) {
  const MasterResult r = insert_cash_record(s, c);
  return r == MasterResult::not_found ? MasterResult::ok : r;
}

// A new cash record with the account, portfolio, broker, symbol and type
// a transaction's cash records carry.
CashRecord cash_heading_of(const System& s, int portfolio, const TransactionRecord& t) {
  CashRecord c = new_cash_record();
  const CashRecord from = cash_record_of(s, portfolio, t);
  set_account_code(c, account_code(from));
  set_portfolio_code(c, portfolio_code(from));
  set_broker_code(c, broker_code(from));
  set_symbol(c, symbol(from));
  set_type_code(c, type_code(from));
  return c;
}

}  // namespace

std::string cash_description(const System& s, char code) {
  std::string text;
  const std::size_t at = cash_description_codes.find(code);
  if (code_in(cash_description_codes, code))
    text = screen_string(s, screen_line::cash_descriptions + static_cast<int>(at));
  text.resize(cash_layout::description.width, ' ');
  return text;
}

MasterResult post_transaction_cash(System& s, int portfolio, const TransactionRecord& t) {
  CashRecord c = cash_record_of(s, portfolio, t);
  const char k = code(t);
  if (code_in(cash_description_codes, k)) set_description(c, cash_description(s, k));
  if (k == 'Q') {
    set_account_code(c, s.settings.default_cash_account);
    set_description(c, cash_description(s, 'T'));
  }
  set_record_number(c, cash_count(s.portfolio.master.cash_header));  // the insert gives the final one
  MasterResult r = insert_or_skip(s, c);
  if (r == MasterResult::ok && (k == 'D' || k == 'G')) {
    // The reinvestment pays what the distribution brought straight back out.
    set_code(c, 'B');
    set_description(c, cash_description(s, 'B'));
    r = insert_or_skip(s, c);
  }
  return r;
}

MasterResult post_accrued_interest(System& s, int portfolio, const TransactionRecord& t,
                                   double accrued) {
  CashRecord c = cash_heading_of(s, portfolio, t);
  set_date(c, date_b(t));
  set_qualifier(c, qualifier(t));
  // It goes the way the transaction's own cash goes: a buyer (B, C) pays
  // the seller's accrued interest, a seller (S, H) receives it.
  set_code(c, code_in(payment_codes, code(t)) ? accrued_paid_code : 'A');
  set_description(c, "ACCRUED INTEREST");
  set_amount(c, accrued);
  return insert_or_skip(s, c);
}

MasterResult post_adjustment(System& s, int portfolio, const TransactionRecord& t,
                             double difference) {
  CashRecord c = cash_heading_of(s, portfolio, t);
  set_date(c, s.app.today);
  set_code(c, code(t));
  set_qualifier(c, qualifier(t));
  set_description(c, "ADJUSTMENT");
  set_amount(c, difference);
  return insert_or_skip(s, c);
}

}  // namespace orx
