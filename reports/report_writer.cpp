// The report writer's flow and its two reports.
//
// The transaction report groups by its levels from level 1: each level
// lists the keys of its kind, and a leaf group is one key of every level,
// the groups in the order of the lists, level 1 slowest.  Every account's
// chain of cash records is read once; each record that passes the record
// filter is placed, in one pass, under the group whose keys its fields
// equal (looked up by key, not compared with every group), and the rows
// are sorted by group, keeping within a group the accounts' order and
// each chain's order.  A group without a row prints nothing, not even its
// labels.  A market value reads each symbol's price once.
#include "reports/report_writer.h"

#include <algorithm>
#include <array>
#include <unordered_map>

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
// Widths at which leaf compares a key with a record's field and prints it after its label. The
// any-key of seven asterisks is as wide as the widest entry, the symbol's 7.
constexpr std::size_t key_widths[group_kind_count] = {4, 4, 7, 2, 4};

// True when nothing but asterisks is in the key, so an empty key also means any; "AB**" does not,
// and is compared literally.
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

// One row of the report: the index of its key in each level's list
// (level 1 first), the account whose chain holds it and the record.
struct Placed {
  std::array<int, group_level_count> key{};
  std::size_t account = 0;
  const CashRecord* record = nullptr;
};

struct Walk {
  System& s;
  std::vector<int> levels;                          // kinds in use, level 1 first
  std::vector<std::vector<CashRecord>> chains;      // per account, in list order
  std::unordered_map<std::string, double> prices;   // last price by symbol, read once
  bool printed_any = false;

  // The level that decides a kind's key: the deepest one of that kind.  A
  // shallower level of the same kind runs through its whole list with
  // the deeper key deciding, as nested loops over the lists would.
  std::size_t deciding_level(std::size_t l) const {
    std::size_t d = l;
    for (std::size_t m = l + 1; m < levels.size(); ++m)
      if (levels[m] == levels[l]) d = m;
    return d;
  }

  // Every row that passes the record filter, placed under each group whose
  // keys it matches, in report order: by the keys' list positions level by
  // level, then account by account in chain order.
  std::vector<Placed> place(const std::vector<std::vector<std::string>>& lists) {
    const std::size_t n = levels.size();
    // Per deciding level: the padded key's positions in its list, and the
    // positions of keys that match anything.
    std::vector<std::unordered_map<std::string, std::vector<int>>> by_key(n);
    std::vector<std::vector<int>> any(n), every(n);
    for (std::size_t l = 0; l < n; ++l) {
      const std::size_t w = key_widths[levels[l]];
      for (std::size_t i = 0; i < lists[l].size(); ++i) {
        every[l].push_back(static_cast<int>(i));
        const std::string& key = lists[l][i];
        if (any_key(key)) any[l].push_back(static_cast<int>(i));
        else by_key[l][padded(key.substr(0, std::min(w, key.size())), w)].push_back(static_cast<int>(i));
      }
    }
    std::vector<Placed> out;
    std::vector<const std::vector<int>*> choices(n);
    std::vector<std::vector<int>> merged(n);
    for (std::size_t a = 0; a < chains.size(); ++a) {
      for (const CashRecord& c : chains[a]) {
        if (!cash_passes(s, c)) continue;
        bool placed = true;
        for (std::size_t l = 0; l < n && placed; ++l) {
          if (deciding_level(l) != l) {
            choices[l] = &every[l];
          } else {
            const int kind = levels[l];
            const auto it = by_key[l].find(padded(group_field(c, kind), key_widths[kind]));
            if (any[l].empty()) {
              static const std::vector<int> none;
              choices[l] = it == by_key[l].end() ? &none : &it->second;
            } else {
              merged[l] = any[l];
              if (it != by_key[l].end()) merged[l].insert(merged[l].end(), it->second.begin(), it->second.end());
              std::sort(merged[l].begin(), merged[l].end());
              choices[l] = &merged[l];
            }
          }
          placed = !choices[l]->empty();
        }
        if (!placed) continue;
        // Every combination of the levels' choices (one, unless a list
        // repeats a key or a kind is used twice).
        std::array<std::size_t, group_level_count> at{};
        for (;;) {
          Placed p;
          for (std::size_t l = 0; l < n; ++l) p.key[l] = (*choices[l])[at[l]];
          p.account = a;
          p.record = &c;
          out.push_back(p);
          std::size_t l = n;
          while (l > 0 && ++at[l - 1] == choices[l - 1]->size()) at[--l] = 0;
          if (l == 0) break;
        }
      }
    }
    std::stable_sort(out.begin(), out.end(), [n](const Placed& x, const Placed& y) {
      return std::lexicographical_compare(x.key.begin(), x.key.begin() + static_cast<std::ptrdiff_t>(n),
                                          y.key.begin(), y.key.begin() + static_cast<std::ptrdiff_t>(n));
    });
    return out;
  }

  int report() {
    ReportsState& r = s.reports;
    const std::size_t n = levels.size();
    std::vector<std::vector<std::string>> lists;
    for (int kind : levels) lists.push_back(keys_of(kind));
    const std::vector<Placed> rows = place(lists);
    const auto same_group = [n](const Placed& x, const Placed& y) {
      return std::equal(x.key.begin(), x.key.begin() + static_cast<std::ptrdiff_t>(n), y.key.begin());
    };
    for (std::size_t i = 0; i < rows.size();) {
      const Placed& first = rows[i];
      for (std::size_t l = 0; l < n; ++l) {
        const int kind = levels[l];
        const std::size_t d = deciding_level(l);
        const std::string& key = lists[d][static_cast<std::size_t>(first.key[d])];
        if (output_line(s, group_labels[kind] + key.substr(0, key_widths[kind])) == esc) return esc;
      }
      if (blank_lines(s, 1) == esc || header_lines(s) == esc) return esc;
      // Columns reading a portfolio's record take the deepest level's position.
      const int b = n == 0 ? 0 : first.key[n - 1];
      std::size_t j = i;
      for (; j < rows.size() && same_group(rows[j], first); ++j) {
        const CashRecord& c = *rows[j].record;
        r.row_buffer.assign(c.bytes.begin(), c.bytes.end());
        r.row_buffer.resize(row_buffer_bytes, ' ');
        if (r.market_value_flag) put_market_value(c);
        if (output_row(s, b, static_cast<long>(rows[j].account)) == esc) return esc;
      }
      i = j;
      printed_any = true;
      if (subtotal_block(s) == esc) return esc;
    }
    return 0;
  }

  void put_market_value(const CashRecord& c) {
    const std::string sym = symbol(c);
    auto it = prices.find(sym);
    if (it == prices.end()) {
      double price = 0;
      const int i = find_security(s, sym);
      if (i >= 0) {
        if (auto p = price_of_security(s, s.portfolio.master.securities[static_cast<std::size_t>(i)]))
          price = price_value(*p, price_layout::last);
      }
      it = prices.emplace(sym, price).first;
    }
    const double value = quantity(c) * price_multiplier(type_code(c)) * it->second;
    Bytes row(s.reports.row_buffer.begin(), s.reports.row_buffer.end());
    put_f64(row, row_market_value_offset, value);
    put_f64(row, row_unrealized_gain_offset, value - cost(c));
    s.reports.row_buffer.assign(row.begin(), row.end());
  }

  // Lists the keys a level runs through, in the order of their source. An empty list means that
  // level never reaches a leaf and prints nothing.
  std::vector<std::string> keys_of(int kind) {
    std::vector<std::string> out;
    const MasterLists& m = s.portfolio.master;
    const std::string_view at = not_tested;
    switch (kind) {
      case 0:
        // Brokers have no master list here, so their codes are collected from the records in order
        // of first appearance, each once and at most max_brokers of them.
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
        // Covers entries 6 to 35, or fewer when the list is shorter: with 20 types it stops after
        // entry 19.
        for (int i = first_type_entry;
             i < first_type_entry + type_entries && i < static_cast<int>(m.types.size()); ++i) {
          const std::string t = type_code(m.types[static_cast<std::size_t>(i)]);
          if (record_filter(s, at, at, t, at, at, '@')) out.push_back(t);
        }
        break;
      default:
        // Accounts are listed without a filter; their records still have to pass cash_passes in
        // leaf.
        for (const AccountRecord& a : m.accounts) out.push_back(code(a));
        break;
    }
    return out;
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
    // A link outside 0 to total - 1 ends the chain. The step count stops a chain that links back
    // into itself, which would otherwise never end.
    for (int steps = 0; n >= 0 && n < total && steps <= total; ++steps) {
      auto rec = f.read(n);
      if (!rec) return false;
      CashRecord c;
      c.bytes = std::move(*rec);
      // The link is taken before the record is moved into the chain.
      n = next(c);
      chain.push_back(std::move(c));
    }
    // An account without records still adds an empty chain, so a chain's index is also its
    // account's index in the master list.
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
  // Printed even when no security passed, unlike the groups of the transaction report.
  if (rc == 0) rc = subtotal_block(s);
  // Runs whatever happened before, including a stopped opening.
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
  Walk w{s, {}, {}, {}, false};
  for (int l = 0; l < group_level_count; ++l) {
    const int kind = r.options[static_cast<std::size_t>(first_group_level_index + l)];
    if (kind < 0 || kind >= group_kind_count) break;
    w.levels.push_back(kind);
  }
  if (rc == 0 && !read_chains(s, w.chains)) rc = esc;
  if (rc == 0) rc = w.report();
  if (rc == 0 && w.printed_any) rc = grand_total_block(s);
  if (finish_output(s) == esc) rc = esc;
  return rc == esc ? esc : 0;
}

std::optional<std::vector<CatalogueEntry>> load_catalogue(System& s, std::string_view name) {
  const std::string full = report_file_name(s, name);
  const auto lines = read_text_lines(s, full);
  if (!lines) return std::nullopt;
  CatalogueParse p = parse_catalogue(*lines);
  // One problem rejects the whole catalogue; no partial entry list is returned.
  if (!p.problem.empty()) {
    message_box_wait(s, "FIELD CATALOGUE " + full + " IS DAMAGED:", p.problem);
    return std::nullopt;
  }
  return p.entries;
}

int report_writer(System& s, int /*from_menu*/) {
  ReportsState& r = s.reports;
  ReportChoices chosen;
  {
    HelpTopicScope topic(s, writer_options_topic);
    chosen = option_list_window(s, report_file_name(s, "rwriter.inf"));
    if (!chosen.ran()) return esc;
  }
  if (chosen.definition_to_load) {
    if (load_definition(s, *chosen.definition_to_load) != 0) return esc;
    // The loaded choices are shown before they run.
    HelpTopicScope topic(s, writer_options_topic);
    chosen = option_list_window_over_state(s, report_file_name(s, "rwriter.inf"));
    if (!chosen.ran()) return esc;
  } else {
    if (chosen.transactions()) {
      // The codes' window gives every file-name code it has no line of
      // "temp.rpt": the names chosen a moment ago are kept over it.
      const auto names = r.file_names;
      HelpTopicScope topic(s, codes_topic);
      const ReportChoices codes = option_list_window(s, report_file_name(s, "trcodes.inf"));
      r.file_names = names;
      if (!codes.ran()) return esc;
    }
    if (column_layout_editor(s, chosen.transactions() ? "transact.hed" : "symbol.hed") == esc)
      return esc;
    for (int l = 0; l < group_level_count; ++l)
      r.options[static_cast<std::size_t>(first_group_level_index + l)] = -1;
    if (chosen.kind == ReportKind::grouped_transactions && grouping_window(s) == esc) return esc;
    // A save that fails has had its disk dialog; the report runs all the same.
    if (chosen.definition_to_save) static_cast<void>(save_definition(s, *chosen.definition_to_save));
  }
  return chosen.transactions() ? transaction_report(s) : security_report(s);
}

int load_definition(System& s, std::string_view name) {
  std::string refused;
  if (read_definition(s, name, refused) == 0) return 0;
  if (!refused.empty())
    message_box_wait(s, "REPORT DEFINITION " + report_file_name(s, name) + " IS REFUSED:", refused);
  return -1;
}

}  // namespace orx
