// The alert list on disk and in memory, and the check of which of the two
// indicators the alerts light (prices/alert_screens.cpp draws them).
#include "prices/alerts.h"

#include <algorithm>

#include "core/files.h"
#include "core/numbers.h"
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"
#include "prices/current_prices.h"

namespace orx {

namespace {

master::RecordFile info_file(System& s) {
  return master::RecordFile(s, master::portfolio_path(s, "alert.inf"), alert_layout::info_length);
}
master::RecordFile data_file(System& s) {
  return master::RecordFile(s, master::portfolio_path(s, "alert.dat"),
                            static_cast<int>(alert_layout::length));
}

bool blank(ByteView rec, RecordField f) { return field_is_blank(rec, f.offset, f.width); }

}  // namespace

Bytes new_alert_record() { return blank_record(alert_layout::length); }

double alert_limit(ByteView alert, RecordField slot) { return price_value(alert, slot); }

// ---------------------------------------------------------- files

int load_alerts(System& s) {
  // The old list goes first, so a failure leaves it empty or holding only the records read so far,
  // never a mix with the earlier list.
  s.prices.alerts.clear();
  master::RecordFile info = info_file(s);
  const int infos = info.record_total();
  if (infos < 0) return -1;
  // An empty alert.inf means that there are no alerts, which is not an error.
  if (infos == 0) return 0;
  std::optional<Bytes> head = info.read(0);
  if (!head) return -1;
  // A negative stored count becomes 0 and one above the capacity becomes the capacity.
  const int count = std::clamp<int>(get_i16(*head, 0), 0, alert_layout::capacity);
  master::RecordFile data = data_file(s);
  const int total = data.record_total();
  if (total < 0) return -1;
  // The smaller of the two numbers decides: a count of 5 with 3 records loads 3, and a count of 3
  // with 5 records also loads 3. Records past the count are leftovers of deletions.
  for (int i = 0; i < std::min(count, total); ++i) {
    std::optional<Bytes> rec = data.read(i);
    if (!rec) return -1;
    s.prices.alerts.push_back(std::move(*rec));
  }
  return 0;
}

// Writes the record as it stands in memory, so the caller changes the list first. append_alert and
// delete_alert call it inside a unit of their own.
int save_alert(System& s, int position) {
  if (position < 0 || position >= static_cast<int>(s.prices.alerts.size())) return -1;
  WriteUnit unit(s);
  if (!unit.began()) return -1;
  master::RecordFile data = data_file(s);
  if (data.write(s.prices.alerts[static_cast<std::size_t>(position)], position) < 0) return -1;
  // Closed before the commit, so that an error found on closing still stops the unit from being
  // committed.
  if (data.close() < 0) return -1;
  return unit.commit();
}

// Opens no unit itself: the callers hold one, which ties the count to the records they write.
int save_alert_count(System& s) {
  Bytes head = blank_record(alert_layout::info_length);
  put_i16(head, 0, static_cast<std::int16_t>(s.prices.alerts.size()));
  master::RecordFile info = info_file(s);
  if (info.write(head, 0) < 0) return -1;
  return info.close();
}

int append_alert(System& s, const Bytes& alert) {
  if (static_cast<int>(s.prices.alerts.size()) >= alert_layout::capacity) return -1;
  // Added in memory first because save_alert and save_alert_count both work from the list. With 3
  // alerts the new one is written at position 3 and the count becomes 4; on a failure it is taken
  // off again.
  s.prices.alerts.push_back(alert);
  const int n = static_cast<int>(s.prices.alerts.size()) - 1;
  // The record and the count together, or neither.
  WriteUnit unit(s);
  if (!unit.began() || save_alert(s, n) < 0 || save_alert_count(s) < 0 || unit.commit() < 0) {
    s.prices.alerts.pop_back();
    return -1;
  }
  return 0;
}

int delete_alert(System& s, int position) {
  std::vector<Bytes>& a = s.prices.alerts;
  if (position < 0 || position >= static_cast<int>(a.size())) return -1;
  // Kept so that a failed write can put the alert back at its old position.
  const Bytes gone = a[static_cast<std::size_t>(position)];
  a.erase(a.begin() + position);
  // The records move up and the count shrinks in one unit: a failure keeps
  // the list, on disk and in memory.
  WriteUnit unit(s);
  bool ok = unit.began();
  // Deleting position 1 of 5 rewrites positions 1 to 3 and then stores the count 4. The old last
  // record stays in the file, where load_alerts passes over it. Deleting the last alert writes the
  // count alone.
  for (int i = position; ok && i < static_cast<int>(a.size()); ++i) ok = save_alert(s, i) == 0;
  if (!ok || save_alert_count(s) < 0 || unit.commit() < 0) {
    a.insert(a.begin() + position, gone);
    return -1;
  }
  return 0;
}

int write_price_alert(System& s, std::string_view symbol_text, double high, double low) {
  Bytes a = new_alert_record();
  put_text(a, alert_layout::symbol.offset, alert_layout::symbol.width, symbol_text);
  // A symbol that is not in the security table still makes an alert; its type just stays blank.
  const int i = find_security(s, symbol_text);
  if (i >= 0)
    put_text(a, alert_layout::type.offset, alert_layout::type.width,
             type_code(s.portfolio.master.securities[static_cast<std::size_t>(i)]));
  put_text(a, alert_layout::portfolio.offset, alert_layout::portfolio.width,
           current_portfolio_code(s));
  // Only a limit of at least 0.01 is written; the other side stays blank.
  if (high >= 0.01) put_f64(a, alert_layout::first_limit.offset, high);
  if (low >= 0.01) put_f64(a, alert_layout::second_limit.offset, low);
  // With neither limit set nothing is added, yet the result is 0, so 0 does not prove that the
  // list grew.
  if (high < 0.01 && low < 0.01) return 0;
  return append_alert(s, a);
}

// ---------------------------------------------------------- the check

void evaluate_alerts(System& s) {
  // Both lights start dark and the loop only turns them on, so one alert is enough and no later
  // alert can put them out.
  s.prices.action_lit = false;
  s.prices.price_lit = false;
  const double today = date_key(s.app.today);
  const auto& master = s.portfolio.master;
  for (const Bytes& a : s.prices.alerts) {
    // The due date is tested before the portfolio, so an alert without a portfolio, or with an
    // unknown one, can still light the action indicator. It lights on the due date itself and on
    // each day after.
    if (!blank(a, alert_layout::due_date) &&
        today >= date_key(get_text(a, alert_layout::due_date.offset, 8)))
      s.prices.action_lit = true;
    if (blank(a, alert_layout::portfolio)) continue;
    const std::string code = get_text(a, alert_layout::portfolio.offset, 4);
    const bool has_portfolio = std::any_of(master.portfolios.begin(), master.portfolios.end(),
                                           [&](const PortfolioRecord& p) { return orx::code(p) == code; });
    if (!has_portfolio) continue;
    const std::string sym = get_text(a, alert_layout::symbol.offset, 7);
    const double high = alert_limit(a, alert_layout::first_limit);
    const double low = alert_limit(a, alert_layout::second_limit);
    bool failed = false;
    for (const SecurityRecord& sec : master.securities) {
      if (symbol(sec) != sym) continue;
      const std::optional<Bytes> rec = read_price(s, price_record(sec));
      // A price that cannot be read ends the whole check, not just this alert; whatever was lit by
      // then stays lit.
      if (!rec) {
        failed = true;
        break;
      }
      // A security without a price has reached no limit.
      if (field_is_blank(*rec, price_layout::last.offset, 8)) continue;
      const double price = get_f64(*rec, price_layout::last.offset);
      // A limit of 0 or less counts as not set. With a high of 50 and a low of 40, prices of 50
      // and 40 both light the indicator and 45 does not.
      if ((high > 0 && price >= high) || (low > 0 && price <= low)) s.prices.price_lit = true;
    }
    if (failed) break;
  }
}

}  // namespace orx
