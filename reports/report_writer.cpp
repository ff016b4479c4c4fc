// The report writer's flow and its two reports.
//
// The transaction report walks its grouping levels from level 1: at each
// level every key of its kind in turn, until the last level in use, whose
// key makes a leaf group.  A leaf group scans every account's chain of
// cash records (read once for the whole report) and keeps the records
// whose fields equal every set group key and pass the record filter; a
// group without a kept record prints nothing, not even its labels.
#include "reports/report_writer.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/text.h"
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"
#include "prices/current_prices.h"
#include "reports/option_list.h"
#include "reports/record_filter.h"
#include "reports/reports.h"
#include "reports/report_output.h"
#include "ui/help_topics.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace orx {

namespace {

constexpr int esc = 27;
constexpr int max_brokers = 100;
constexpr int first_type_entry = 6;
constexpr int type_entries = 30;

constexpr const char* group_labels[group_kind_count] = {"Broker: ", "Portfolio: ", "Symbol: ",
                                                        "Symbol Type: ", "Brokerage Account: "};
constexpr std::size_t key_widths[group_kind_count] = {4, 4, 7, 2, 4};

bool any_key(const std::string& key) { return key.find_first_not_of('*') == std::string::npos; }

// The field of a cash record a group kind compares.
std::string group_field(const CashRecord& c, int kind) {
  switch (kind) {
    case 0: return broker_code(c);
    case 1: return portfolio_code(c);
    case 2: return symbol(c);
    case 3: return type_code(c);
    default: return account_code(c);
  }
}

struct Walk {
  System& s;
  std::vector<int> levels;                          // kinds in use, level 1 first
  std::vector<std::vector<CashRecord>> chains;      // per account, in list order
  std::array<std::string, group_kind_count> keys;   // "*******": any
  std::array<int, group_kind_count> key_index{};    // the key's index in its list
  bool printed_any = false;
  int b = 0;

  int leaf(std::size_t depth) {
    ReportsState& r = s.reports;
    bool printed = false;
    for (std::size_t a = 0; a < chains.size(); ++a) {
      for (const CashRecord& c : chains[a]) {
        for (int k = 0; k < group_kind_count; ++k) {
          const std::string& key = keys[static_cast<std::size_t>(k)];
          if (!any_key(key) && padded(group_field(c, k), key_widths[k]) !=
                                   padded(key.substr(0, key_widths[k]), key_widths[k]))
            goto skip;
        }
        if (!cash_passes(s, c)) goto skip;
        r.row_buffer.assign(c.bytes.begin(), c.bytes.end());
        r.row_buffer.resize(row_buffer_bytes, ' ');
        if (r.market_value_flag) put_market_value(c);
        if (!printed) {
          for (std::size_t l = 0; l < depth; ++l) {
            const int kind = levels[l];
            const std::string line = group_labels[kind] + keys[static_cast<std::size_t>(kind)].substr(0, key_widths[kind]);
            if (output_line(s, line) == esc) return esc;
          }
          if (blank_lines(s, 1) == esc || header_lines(s) == esc) return esc;
          printed = true;
        }
        if (output_row(s, b, static_cast<long>(a)) == esc) return esc;
      skip:;
      }
    }
    if (printed) {
      printed_any = true;
      if (subtotal_block(s) == esc) return esc;
    }
    return 0;
  }

  void put_market_value(const CashRecord& c) {
    double price = 0;
    const int i = find_security(s, symbol(c));
    if (i >= 0) {
      if (auto p = price_of_security(s, s.portfolio.master.securities[static_cast<std::size_t>(i)]))
        price = price_value(*p, price_layout::last);
    }
    const double value = quantity(c) * price_multiplier(type_code(c)) * price;
    Bytes row(s.reports.row_buffer.begin(), s.reports.row_buffer.end());
    put_f64(row, row_market_value_offset, value);
    put_f64(row, row_unrealized_gain_offset, value - cost(c));
    s.reports.row_buffer.assign(row.begin(), row.end());
  }

  std::vector<std::string> keys_of(int kind) {
    std::vector<std::string> out;
    const MasterLists& m = s.portfolio.master;
    const std::string_view at = not_tested;
    switch (kind) {
      case 0:
        for (const auto& chain : chains)
          for (const CashRecord& c : chain) {
            const std::string k = broker_code(c);
            if (std::find(out.begin(), out.end(), k) == out.end() &&
                out.size() < static_cast<std::size_t>(max_brokers))
              out.push_back(k);
          }
        break;
      case 1:
        for (const PortfolioRecord& p : m.portfolios)
          if (record_filter(s, code(p), at, at, at, at, '@')) out.push_back(code(p));
        break;
      case 2:
        for (const SecurityRecord& x : m.securities)
          if (record_filter(s, at, symbol(x), at, at, at, '@')) out.push_back(symbol(x));
        break;
      case 3:
        for (int i = first_type_entry;
             i < first_type_entry + type_entries && i < static_cast<int>(m.types.size()); ++i) {
          const std::string t = type_code(m.types[static_cast<std::size_t>(i)]);
          if (record_filter(s, at, at, t, at, at, '@')) out.push_back(t);
        }
        break;
      default:
        for (const AccountRecord& a : m.accounts) out.push_back(code(a));
        break;
    }
    return out;
  }

  int level(std::size_t depth) {
    if (depth == levels.size()) return leaf(depth);
    const int kind = levels[depth];
    const std::vector<std::string> list = keys_of(kind);
    for (std::size_t i = 0; i < list.size(); ++i) {
      keys[static_cast<std::size_t>(kind)] = list[i];
      b = static_cast<int>(i);
      if (level(depth + 1) == esc) return esc;
    }
    keys[static_cast<std::size_t>(kind)] = "*******";
    return 0;
  }
};

// Every account's chain of cash records, in list order.
bool read_chains(System& s, std::vector<std::vector<CashRecord>>& out) {
  master::RecordFile f(s, s.settings.cash_tr_name, static_cast<int>(cash_layout::length));
  const int total = f.record_total();
  if (total < 0) return false;
  for (const AccountRecord& a : s.portfolio.master.accounts) {
    std::vector<CashRecord> chain;
    int n = first_cash(a);
    for (int steps = 0; n >= 0 && n < total && steps <= total; ++steps) {
      auto rec = f.read(n);
      if (!rec) return false;
      CashRecord c;
      c.bytes = std::move(*rec);
      n = next(c);
      chain.push_back(std::move(c));
    }
    out.push_back(std::move(chain));
  }
  return true;
}

}  // namespace

int security_report(System& s) {
  // At least 80 wide: the titles are centred in 80 columns.
  int rc = open_output(s, std::max(80, last_column_end(s.reports)));
  if (rc == 0) rc = blank_lines(s, 1);
  if (rc == 0) rc = header_lines(s);
  if (rc == 0) {
    for (const SecurityRecord& x : s.portfolio.master.securities) {
      if (!security_passes(s, x)) continue;
      if (output_row(s, 0, record_number(x)) == esc) {
        rc = esc;
        break;
      }
    }
  }
  if (rc == 0) rc = subtotal_block(s);
  if (finish_output(s) == esc) rc = esc;
  return rc == esc ? esc : 0;
}

int transaction_report(System& s) {
  ReportsState& r = s.reports;
  int rc = open_output(s, std::max(80, last_column_end(r)));
  if (rc == 0 && s.portfolio.master.accounts.empty()) {
    message_box_wait(s, report_string::nothing_to_show, ui_string::press_a_key);
    rc = esc;
  }
  Walk w{s, {}, {}, {}, {}, false, 0};
  for (std::string& k : w.keys) k = "*******";
  for (int l = 0; l < group_level_count; ++l) {
    const int kind = r.options[static_cast<std::size_t>(first_group_level_index + l)];
    if (kind < 0 || kind >= group_kind_count) break;
    w.levels.push_back(kind);
  }
  if (rc == 0 && !read_chains(s, w.chains)) rc = esc;
  if (rc == 0) rc = w.level(0);
  if (rc == 0 && w.printed_any) rc = grand_total_block(s);
  if (finish_output(s) == esc) rc = esc;
  return rc == esc ? esc : 0;
}

std::optional<std::vector<CatalogueEntry>> load_catalogue(System& s, std::string_view name) {
  const std::string full = report_file_name(s, name);
  const auto lines = read_text_lines(s, full);
  if (!lines) return std::nullopt;
  CatalogueParse p = parse_catalogue(*lines);
  if (!p.problem.empty()) {
    message_box_wait(s, "FIELD CATALOGUE " + full + " IS DAMAGED:", p.problem);
    return std::nullopt;
  }
  return p.entries;
}

int report_writer(System& s, int /*from_menu*/) {
  ReportsState& r = s.reports;
  {
    HelpTopicScope topic(s, writer_options_topic);
    const int k = option_list_window(s, report_file_name(s, "rwriter.inf"));
    if (k == -1 || k == esc) return esc;
  }
  if (report_option(r, '6') != 0) {
    if (load_definition(s, r.file_names[0]) != 0) return esc;
    // The loaded choices are shown before they run.
    HelpTopicScope topic(s, writer_options_topic);
    const int k = option_list_window_over_state(s, report_file_name(s, "rwriter.inf"));
    if (k == -1 || k == esc) return esc;
  } else {
    if (report_option(r, ';') != 0) {
      // The codes' window gives every file-name code it has no line of
      // "temp.rpt": the names chosen a moment ago are kept over it.
      const auto names = r.file_names;
      HelpTopicScope topic(s, codes_topic);
      const int k = option_list_window(s, report_file_name(s, "trcodes.inf"));
      r.file_names = names;
      if (k == -1 || k == esc) return esc;
    }
    const bool transactions = report_option(r, ';') != 0;
    if (column_layout_editor(s, transactions ? "transact.hed" : "symbol.hed") == esc) return esc;
    for (int l = 0; l < group_level_count; ++l)
      r.options[static_cast<std::size_t>(first_group_level_index + l)] = -1;
    if (report_option(r, ';') == 1 && grouping_window(s) == esc) return esc;
    // A save that fails has had its disk dialog; the report runs all the same.
    if (report_option(r, '7') != 0) static_cast<void>(save_definition(s, r.file_names[1]));
  }
  return report_option(r, ';') == 0 ? security_report(s) : transaction_report(s);
}

int load_definition(System& s, std::string_view name) {
  std::string refused;
  if (read_definition(s, name, refused) == 0) return 0;
  if (!refused.empty())
    message_box_wait(s, "REPORT DEFINITION " + report_file_name(s, name) + " IS REFUSED:", refused);
  return -1;
}

}  // namespace orx
