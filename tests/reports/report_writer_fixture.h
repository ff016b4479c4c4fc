// The report writer tests' System: the report fixture with the shipped
// catalogues and option lists, cash records posted through the cash
// register, and a report run whose text viewer is closed by the script.
#pragma once

#include <string>

#include "core/text.h"
#include "portfolio/cash_register.h"
#include "reports/definition.h"
#include "reports/report_output.h"
#include "reports/report_writer.h"
#include "reports_fixture.h"

namespace orx::test {

class ReportWriterTest : public ReportsTest {
 protected:
  ReportWriterTest() {
    for (const char* f : {"transact.hed", "symbol.hed", "rwriter.inf", "trcodes.inf"})
      copy_shipped(f);
    clear_layout(s->reports);
    s->reports.options['D' - '0'] = 1;  // every transaction code
    s->reports.start_date = "12/31/30";
    for (int l = 0; l < group_level_count; ++l)
      s->reports.options[static_cast<std::size_t>(first_group_level_index + l)] = -1;
  }

  // A cash record posted to the account's chain.
  void cash(const std::string& account, const std::string& portfolio, const std::string& symbol,
            const std::string& type, const std::string& broker, char code,
            const std::string& date, const std::string& description, double amount,
            double quantity = 0, double price = 0) {
    CashRecord r = new_cash_record();
    set_account_code(r, account);
    set_portfolio_code(r, portfolio);
    set_symbol(r, symbol);
    set_type_code(r, type);
    set_broker_code(r, broker);
    set_code(r, code);
    set_date(r, date);
    set_description(r, description);
    set_amount(r, amount);
    set_quantity(r, quantity);
    set_price(r, price);
    set_cost(r, amount);
    ASSERT_EQ(insert_cash_record(*s, r), MasterResult::ok) << description;
  }

  // The catalogue entry of that name.
  CatalogueEntry entry(const std::string& catalogue, const std::string& name) {
    auto entries = load_catalogue(*s, catalogue);
    EXPECT_TRUE(entries.has_value());
    if (entries)
      for (const CatalogueEntry& e : *entries)
        if (e.name.substr(0, name.size()) == name && e.name.find_first_not_of(' ', name.size()) ==
                                                         std::string::npos)
          return e;
    ADD_FAILURE() << "no entry " << name;
    return {};
  }
  void column(const std::string& catalogue, const std::string& name, int position) {
    ASSERT_EQ(add_column(s->reports, entry(catalogue, name), position), ColumnResult::added)
        << name;
  }

  // Runs a report to the screen; the script closes the viewer.
  int run(bool transactions) {
    front.pause_ticks(1).press(27);
    return transactions ? transaction_report(*s) : security_report(*s);
  }
  // The output file's lines, trailing blanks cut, trailing empty lines dropped.
  std::vector<std::string> output(const std::string& name = "temp.rpt") {
    std::vector<std::string> lines = file_lines(name);
    for (std::string& l : lines) l = trimmed_right(l);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }
};

}  // namespace orx::test
