// A security's price.cur record read and rewritten for a posting (see
// current_prices.h).
#include "prices/current_prices.h"

#include "core/numbers.h"
#include "portfolio/master_io.h"

namespace orx {

namespace {

master::RecordFile price_file(System& s) {
  return master::RecordFile(s, master::portfolio_path(s, "price.cur"),
                            static_cast<int>(price_layout::length));
}

}  // namespace

int update_price_from_posting(System& s, const SecurityRecord& security, double price,
                              std::string_view date) {
  master::RecordFile f = price_file(s);
  const int n = price_record(security);
  const int total = f.record_total();
  if (total < 0 || n < 0) return -1;
  Bytes rec = n < total ? Bytes{} : new_price_record(security);
  if (n < total) {
    std::optional<Bytes> on_disk = f.read(n);
    if (!on_disk) return -1;
    rec = std::move(*on_disk);
  }
  const bool priced = !field_is_blank(rec, price_layout::date.offset, price_layout::date.width);
  if (priced &&
      date_key(date) < date_key(get_text(rec, price_layout::date.offset, price_layout::date.width)))
    return 0;
  put_text(rec, price_layout::date.offset, price_layout::date.width, date);
  Bytes slot = blank_record(price_layout::last.width);
  put_f64(slot, 0, price);
  for (std::size_t i = 0; i < slot.size(); ++i) rec[price_layout::last.offset + i] = slot[i];
  if (f.write(rec, n) < 0 || f.close() < 0) return -1;
  return 1;
}

int write_price_alert(System&, std::string_view, double, double) {
  // The alert list (alert.inf, alert.dat) comes with the alert screens;
  // until then a posting's limits are not kept.
  return 0;
}

void check_price_alerts(System&) {
  // Nothing to check until the alert list is kept.
}

}  // namespace orx
