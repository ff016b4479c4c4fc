// Returns: the rates (the internal rate of return by bisection, the
// chained sub-periods) and the rows of a set of portfolios, read from
// buy.tr, cash.tr, the price history, price.cur and the .sym files.
#include "portfolio/returns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "core/text.h"
#include "system/system.h"
#include "core/numbers.h"
#include "portfolio/master_io.h"
#include "portfolio/valuation.h"
#include "prices/history.h"

namespace orx {

namespace {

// A value this small is nothing held.
constexpr double tiny_value = 1e-9;

double period_years(long first_day, long last_day) {
  return static_cast<double>(last_day - first_day) / days_per_year;
}

// The day number of a stored date, and its weekday (1 Monday .. 7).
std::optional<long> day_number(std::string_view text, int* weekday = nullptr) {
  const std::optional<DateParts> d = parse_date_text(text.substr(0, std::min<std::size_t>(8, text.size())));
  if (!d) return std::nullopt;
  const long n = date_serial(d->year, d->month, d->day);
  if (n == 0) return std::nullopt;
  if (weekday) *weekday = day_of_week(d->year, d->month, d->day);
  return n;
}

// The net present value of the flows at a period rate of exp(y) - 1, time
// counted in periods.
double present_value(const std::vector<DatedFlow>& flows, long first_day, double length_days,
                     double y) {
  double sum = 0;
  for (const DatedFlow& f : flows) {
    const double t = static_cast<double>(f.day - first_day) / length_days;
    sum += f.amount * std::exp(-y * t);
  }
  return sum;
}

// The intervals of y over which the present value changes sign, on a scan
// from -30 to 30: fine where rates are met (growth of 1/150 to 150 times
// over the period), coarse beyond.
template <class Pv>
std::vector<std::pair<double, double>> rate_brackets(const Pv& pv) {
  std::vector<std::pair<double, double>> out;
  double y = -30.0;
  double f = pv(y);
  while (y < 30.0) {
    const double step = y >= -5.0 && y < 5.0 ? 0.005 : 0.25;
    const double next = std::min(30.0, y + step);
    const double f_next = pv(next);
    if (std::isfinite(f) && std::isfinite(f_next) && (f > 0) != (f_next > 0)) out.push_back({y, next});
    y = next;
    f = f_next;
  }
  return out;
}

}  // namespace

std::string return_text(const ReturnValue& r) {
  switch (r.state) {
    case ReturnState::value: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.2f", r.percent);
      return buf;
    }
    case ReturnState::no_data: return "n/a";
    case ReturnState::no_rate: return "no rate";
    case ReturnState::many_rates: return "several";
  }
  return "";
}

ReturnValue growth_return(double factor, long first_day, long last_day) {
  ReturnValue r;
  if (!(factor > 0.0) || !std::isfinite(factor)) {
    // A loss of everything or more: the period's rate, never annualized.
    r.state = std::isfinite(factor) ? ReturnState::value : ReturnState::no_rate;
    r.percent = (factor - 1.0) * 100.0;
    return r;
  }
  const double years = period_years(first_day, last_day);
  r.state = ReturnState::value;
  r.percent = (years >= 1.0 ? std::pow(factor, 1.0 / years) - 1.0 : factor - 1.0) * 100.0;
  return r;
}

ReturnValue money_weighted_return(const std::vector<DatedFlow>& flows, long first_day,
                                  long last_day) {
  // Net the flows of each day, in date order.
  std::map<long, double> by_day;
  for (const DatedFlow& f : flows) by_day[f.day] += f.amount;
  std::vector<DatedFlow> net;
  for (const auto& [day, amount] : by_day)
    if (std::fabs(amount) > tiny_value) net.push_back({day, amount});
  ReturnValue r;
  if (net.empty()) return r;  // no_data
  int changes = 0;
  for (std::size_t i = 1; i < net.size(); ++i)
    if ((net[i].amount > 0) != (net[i - 1].amount > 0)) ++changes;
  if (changes == 0) {
    r.state = ReturnState::no_rate;
    return r;
  }
  // Time is counted in periods, so a rate found is the period's; y =
  // ln(1 + rate).  One change of sign has exactly one rate; more changes
  // may have one, several or none (the changes only bound their number),
  // so the rates are counted on a scan of y.
  const double length = last_day > first_day ? static_cast<double>(last_day - first_day) : 1.0;
  const auto pv = [&](double y) { return present_value(net, first_day, length, y); };
  const std::vector<std::pair<double, double>> brackets =
      changes == 1 ? std::vector<std::pair<double, double>>{{-30.0, 30.0}} : rate_brackets(pv);
  std::vector<double> rates;
  for (auto [lo, hi] : brackets) {
    double f_lo = pv(lo);
    const double f_hi = pv(hi);
    if (!std::isfinite(f_lo) || !std::isfinite(f_hi) || (f_lo > 0) == (f_hi > 0)) continue;
    for (int i = 0; i < 200 && hi - lo > 1e-14; ++i) {
      const double mid = (lo + hi) / 2;
      const double f_mid = pv(mid);
      if ((f_mid > 0) == (f_lo > 0)) {
        lo = mid;
        f_lo = f_mid;
      } else {
        hi = mid;
      }
    }
    rates.push_back((lo + hi) / 2);
  }
  if (rates.empty()) {
    r.state = ReturnState::no_rate;  // none, or beyond any rate worth a number
    return r;
  }
  if (rates.size() > 1) {
    r.state = ReturnState::many_rates;
    return r;
  }
  const double growth = std::exp(rates.front());
  // Money taken in first (a short sale) makes the rate found the cost of
  // what was borrowed: a short that is covered for less has a rate below
  // 0.  Its return is the other side of that rate, measured on the
  // proceeds as the time-weighted return measures a short's value.
  if (net.front().amount > 0) return growth_return(2.0 - growth, first_day, last_day);
  return growth_return(growth, first_day, last_day);
}

ReturnValue time_weighted_return(const std::vector<SubPeriod>& periods, long first_day,
                                 long last_day) {
  double factor = 1.0;
  bool any = false;
  for (const SubPeriod& p : periods) {
    if (std::fabs(p.start_value) <= tiny_value) continue;
    factor *= 1.0 + (p.end_value - p.start_value) / std::fabs(p.start_value);
    any = true;
  }
  if (!any) return {};
  return growth_return(factor, first_day, last_day);
}

// ------------------------------------------------------- lots that moved

std::vector<LotMove> pair_lot_moves(const std::vector<const CashRecord*>& chain) {
  std::vector<const CashRecord*> moves;
  for (const CashRecord* c : chain)
    if (code(*c) == 'T' && !field_is_blank(c->bytes, cash_layout::symbol.offset, cash_layout::symbol.width))
      moves.push_back(c);
  std::vector<LotMove> out;
  std::vector<bool> paired(moves.size());
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (paired[i]) continue;
    const CashRecord& a = *moves[i];
    for (std::size_t j = i + 1; j < moves.size(); ++j) {
      const CashRecord& b = *moves[j];
      if (paired[j] || symbol(b) != symbol(a) || date(b) != date(a) ||
          acquisition_date(b) != acquisition_date(a) || quantity(b) != quantity(a) ||
          portfolio_code(b) == portfolio_code(a))
        continue;
      paired[i] = paired[j] = true;
      out.push_back({portfolio_code(a), portfolio_code(b), symbol(a), acquisition_date(a), date(a),
                     quantity(a)});
      break;
    }
  }
  return out;
}

std::vector<const LotMove*> moves_of_lot(const std::vector<LotMove>& moves, std::vector<bool>& taken,
                                         std::string_view holder, const TransactionRecord& lot) {
  std::vector<const LotMove*> out;
  std::string owner(holder);
  double boundary = std::numeric_limits<double>::max();
  const std::string sym = symbol(lot);
  const double acquired = date_key(date_a(lot));
  for (;;) {
    std::size_t best = moves.size();
    for (std::size_t i = 0; i < moves.size(); ++i) {
      const LotMove& m = moves[i];
      const double when = date_key(m.date);
      if (!taken[i] && m.to == owner && m.symbol == sym && date_key(m.acquired) == acquired &&
          when <= boundary && (best == moves.size() || when > date_key(moves[best].date)))
        best = i;
    }
    if (best == moves.size()) break;
    taken[best] = true;
    out.insert(out.begin(), &moves[best]);
    owner = moves[best].from;
    boundary = date_key(moves[best].date);
  }
  return out;
}

// ------------------------------------------------------------ the rows

namespace {

// A known price of a security on a day; a trade's price outranks the
// history's close of the same day.
struct PricePoint {
  long day = 0;
  int rank = 0;  // 0 the history, 1 the current price, 2 a trade
  double price = 0;
};

class PriceBook {
 public:
  void add(long day, int rank, double price) {
    if (day > 0) points_.push_back({day, rank, price});
    sorted_ = false;
  }
  bool empty() const { return points_.empty(); }
  // The latest known price on or before the day, else the first one.
  double at(long day) {
    if (points_.empty()) return 0;
    const auto after = upper(day);
    if (after == points_.begin()) return points_.front().price;
    return std::prev(after)->price;
  }
  // The day of the latest known price on or before the day, and of the
  // first one after it.
  std::optional<long> day_on_or_before(long day) {
    const auto after = upper(day);
    if (after == points_.begin()) return std::nullopt;
    return std::prev(after)->day;
  }
  std::optional<long> day_after(long day) {
    const auto after = upper(day);
    if (after == points_.end()) return std::nullopt;
    return after->day;
  }

 private:
  std::vector<PricePoint>::iterator upper(long day) {
    if (!sorted_) {
      std::sort(points_.begin(), points_.end(), [](const PricePoint& a, const PricePoint& b) {
        return a.day != b.day ? a.day < b.day : a.rank < b.rank;
      });
      sorted_ = true;
    }
    return std::upper_bound(points_.begin(), points_.end(), day,
                            [](long d, const PricePoint& p) { return d < p.day; });
  }
  std::vector<PricePoint> points_;
  bool sorted_ = true;
};

// What a holding did, day by day: the change of the quantity held and the
// flow of money.
struct Event {
  long day = 0;
  double quantity = 0;
  double flow = 0;
  // A transfer moves no money but moves this many units at their market
  // value: the flow becomes -moved x price x multiplier once every price
  // is known.
  double moved = 0;
};


struct HoldingActivity {
  int security = 0;  // index into master.securities
  double multiplier = 1;
  std::vector<Event> events;
};

// Everything the rows are built from, read once.
struct Sources {
  std::vector<TransactionRecord> transactions;  // buy.tr, by record number
  std::vector<CashRecord> cash;                 // cash.tr, in file order
  std::map<std::string, PriceBook> books;       // by symbol + type (9 characters)
  PriceBook index;
  std::string index_symbol;
  std::map<long, std::string> index_dates;  // the index's days with a close, as texts
};

std::string book_key(std::string_view symbol, std::string_view type) {
  return std::string(symbol) + std::string(type);
}

bool read_all_records(System& s, const std::string& name, int length, std::vector<Bytes>& out,
                      std::string& why) {
  master::RecordFile f(s, name, length);
  const int total = f.record_total();
  if (total < 0) {
    why = name + " cannot be read";
    return false;
  }
  out.reserve(static_cast<std::size_t>(total));
  for (int i = 0; i < total; ++i) {
    std::optional<Bytes> rec = f.read(i);
    if (!rec) {
      why = name + " cannot be read";
      return false;
    }
    out.push_back(std::move(*rec));
  }
  return f.close() >= 0 || (why = name + " cannot be read", false);
}

// The history's closes into the books (and the market index's).  A
// missing history is no prices.
bool read_history(System& s, Sources& src, std::string& why, std::string& damage) {
  const HistoryHeaderRead h = read_history_header(s);
  if (!h) {
    why = "the price history cannot be read";
    damage = h.damage;
    return false;
  }
  if (h->count <= 0) return true;
  const std::optional<std::vector<HistoryEntry>> entries = read_history_entries(s, *h);
  if (!entries) {
    why = "HISTORY.LST cannot be read";
    return false;
  }
  // The market index: the first live "OI" entry by symbol.
  const HistoryEntry* index = nullptr;
  for (const HistoryEntry& e : *entries)
    if (!is_deleted_history_entry(e.rec) && history_type(e.rec) == "OI" &&
        (index == nullptr || history_symbol(e.rec) < history_symbol(index->rec)))
      index = &e;
  master::RecordFile f(s, s.settings.price_dir + "HISTORY.PRC",
                       history_layout::slot_length * h->days);
  const int blocks = f.record_total();
  if (blocks < 0) {
    why = "HISTORY.PRC cannot be read";
    return false;
  }
  for (const HistoryEntry& e : *entries) {
    if (is_deleted_history_entry(e.rec)) continue;
    int weekday = 0;
    const std::optional<long> start = day_number(history_start_date(e.rec), &weekday);
    if (!start || weekday < 1 || weekday > 5) continue;
    // A block cut short reads as blank slots (the history's own rule): only
    // whole blocks are read here, a short one gives nothing.
    if (e.record - 1 >= blocks) continue;
    std::optional<Bytes> block = f.read(e.record - 1);
    if (!block) {
      why = "HISTORY.PRC cannot be read";
      return false;
    }
    PriceBook& book = src.books[book_key(history_symbol(e.rec), history_type(e.rec))];
    long day = *start;
    for (int slot = 0; slot < h->days; ++slot) {
      const std::size_t off = static_cast<std::size_t>(slot) * history_layout::slot_length;
      if (!field_is_blank(*block, off, history_layout::slot_length)) {
        const double close = get_f32(*block, off + history_layout::close_offset);
        if (close > 0) {
          book.add(day, 0, close);
          if (&e == index) {
            src.index.add(day, 0, close);
            src.index_dates[day] = history_slot_date(history_start_date(e.rec), slot);
          }
        }
      }
      day += weekday == 5 ? 3 : 1;
      weekday = weekday == 5 ? 1 : weekday + 1;
    }
  }
  if (index) src.index_symbol = history_symbol(index->rec);
  return f.close() >= 0;
}

// A holding's events in day order with the quantity held after each.
struct Series {
  std::vector<Event> events;
  std::vector<double> held;  // after events[i]

  void finish() {
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.day < b.day; });
    held.resize(events.size());
    double q = 0;
    for (std::size_t i = 0; i < events.size(); ++i) held[i] = q += events[i].quantity;
  }
  // The quantity held at the end of the day.
  double held_after(long day) const {
    auto it = std::upper_bound(events.begin(), events.end(), day,
                               [](long d, const Event& e) { return d < e.day; });
    return it == events.begin() ? 0.0 : held[static_cast<std::size_t>(it - events.begin() - 1)];
  }
};

struct Holding {
  int security = 0;  // index into master.securities
  double multiplier = 1;
  PriceBook* book = nullptr;
  Series series;
  double value_at(long day) const { return series.held_after(day) * book->at(day) * multiplier; }
  // What was held at the end of the day before, at the day's price.
  double value_before(long day) const {
    return series.held_after(day - 1) * book->at(day) * multiplier;
  }
};

// The records of a chain in the whole file held in memory: stops at a link
// outside the file or after as many steps as the file has records.
template <class Next>
bool walk_chain(const std::vector<TransactionRecord>& all, int first, Next next,
                const std::function<void(const TransactionRecord&)>& visit) {
  int n = first;
  for (std::size_t steps = 0; n != no_record; ++steps) {
    if (n < 0 || static_cast<std::size_t>(n) >= all.size() || steps > all.size()) return false;
    const TransactionRecord& r = all[static_cast<std::size_t>(n)];
    visit(r);
    n = next(r);
  }
  return true;
}

// The events of one lot and its closings.
bool lot_events(const std::vector<TransactionRecord>& all, const TransactionRecord& lot,
                PriceBook& book, std::vector<Event>& out) {
  const char k = code(lot);
  const bool is_short = k == 'H';
  const double sign = is_short ? -1.0 : 1.0;
  if (const auto day = day_number(date_a(lot))) {
    double flow = 0;
    if (k == 'B') flow = -amount_b(lot);
    if (k == 'H') flow = amount_b(lot);
    out.push_back({*day, sign * opening_quantity(lot), flow, 0});
    if (price_b(lot) > 0) book.add(*day, 2, price_b(lot));
  }
  return walk_chain(all, first_closing(lot), [](const TransactionRecord& r) { return next_closing(r); },
                    [&](const TransactionRecord& c) {
                      const char ck = code(c);
                      const auto day = day_number(date_b(c));
                      if (!day) return;
                      // A split's record: its shares are in the opening quantity,
                      // held from the split's date (its date B) on.
                      if (code_in(opening_codes, ck)) {
                        if (const auto lot_day = day_number(date_a(lot)); lot_day && *day > *lot_day) {
                          out.push_back({*lot_day, -sign * quantity_b(c), 0, 0});
                          out.push_back({*day, sign * quantity_b(c), 0, 0});
                        }
                        return;
                      }
                      double flow = 0;
                      double quantity = 0;
                      switch (ck) {
                        case 'S': flow = amount_b(c); quantity = -quantity_a(c); break;
                        case 'C': flow = -amount_b(c); quantity = quantity_a(c); break;
                        case 'E':
                          flow = is_short ? -amount_b(c) : amount_b(c);
                          quantity = -sign * quantity_a(c);
                          break;
                        case 'R': flow = amount_b(c); break;
                        default: return;
                      }
                      out.push_back({*day, quantity, flow, 0});
                      if (ck != 'R' && price_b(c) > 0) book.add(*day, 2, price_b(c));
                    });
}

// One row's numbers from a set of holdings (one, or a portfolio's all).
// The period is first .. last; its end, where the closing value stands, is
// the end of the last day (last + 1), so a calendar year is 365 days.
void fill_numbers(const std::vector<const Holding*>& holdings, long first, long last,
                  ReturnRow& row) {
  auto value_at = [&](long day) {
    double v = 0;
    for (const Holding* h : holdings) v += h->value_at(day);
    return v;
  };
  // What was held before the day's flows, at the day's prices.
  auto value_before = [&](long day) {
    double v = 0;
    for (const Holding* h : holdings) v += h->value_before(day);
    return v;
  };
  // The flows of the period, netted by day.
  std::map<long, double> flows;
  for (const Holding* h : holdings)
    for (const Event& e : h->series.events)
      if (e.day >= first && e.day <= last && e.flow != 0.0) flows[e.day] += e.flow;
  const long end = last + 1;
  row.start_value = value_at(first - 1);
  row.end_value = value_at(last);
  row.net_flows = 0;
  std::vector<DatedFlow> dated{{first, -row.start_value}};
  std::vector<SubPeriod> periods;
  double before = row.start_value;
  for (const auto& [day, flow] : flows) {
    row.net_flows += flow;
    dated.push_back({day, flow});
    if (flow < 0) {
      // Money put in (a purchase and its commission): the sub-period so far
      // ends with what was held, and the next starts at that plus what was
      // paid, so the commission is a cost of the next one.
      const double held = value_before(day);
      periods.push_back({before, held});
      before = held - flow;
    } else {
      // Money taken out (a sale after its costs, income): it ends the
      // sub-period beside what is still held.
      const double after = value_at(day);
      periods.push_back({before, after + flow});
      before = after;
    }
  }
  periods.push_back({before, row.end_value});
  dated.push_back({end, row.end_value});
  row.money_weighted = money_weighted_return(dated, first, end);
  row.time_weighted = time_weighted_return(periods, first, end);
  row.flows = std::move(dated);
}

// The market index over the period: from its close of the day before the
// first day to its close of the last, or over the part of the period its
// closes cover (from its first close in the period, to its last), said in
// index_from and index_to; no value when it has no close in the period.
// Yearly exactly when the period's returns are.
void index_return(Sources& src, long first, long last, ReturnRows& out) {
  if (src.index.empty()) return;
  const std::optional<long> inside = src.index.day_after(first - 1);
  const std::optional<long> to = src.index.day_on_or_before(last);
  if (!inside || *inside > last || !to) {
    out.index_without_prices = true;
    return;
  }
  std::optional<long> from = src.index.day_on_or_before(first - 1);
  if (!from) {
    from = *inside;
    out.index_from = src.index_dates[*from];
  }
  if (*to < last) out.index_to = src.index_dates[*to];
  const double start = src.index.at(*from);
  if (!(start > 0)) return;
  const double factor = src.index.at(*to) / start;
  // The period's days, or those between the two closes of a part of it.
  const bool whole = out.index_from.empty() && out.index_to.empty();
  const double days = std::max(1.0, static_cast<double>(whole ? last + 1 - first : *to - *from));
  out.index.state = ReturnState::value;
  out.index.percent =
      (out.annualized && factor > 0 ? std::pow(factor, days_per_year / days) - 1.0 : factor - 1.0) * 100.0;
}

}  // namespace

int fill_return_rows(System& s, const std::vector<int>& portfolios, const ReturnPeriod& period,
                     ReturnRows& out, std::string& why) {
  out = {};
  // A blank first day: from the earliest event of the chosen portfolios.
  const bool from_earliest = is_blank_date(period.from);
  std::optional<long> first = from_earliest ? std::optional<long>(0) : day_number(period.from);
  const std::optional<long> last = day_number(period.to);
  if (!first || !last || *last < *first) {
    why = "the period needs two dates, the first not after the last";
    return -1;
  }
  MasterLists& m = s.portfolio.master;
  for (int p : portfolios)
    if (p < 0 || static_cast<std::size_t>(p) >= m.portfolios.size()) {
      why = "no such portfolio";
      return -1;
    }

  Sources src;
  std::vector<Bytes> raw;
  if (!read_all_records(s, s.settings.buy_tr_name, static_cast<int>(transaction_layout::length), raw, why))
    return -1;
  for (Bytes& b : raw) src.transactions.push_back(TransactionRecord{std::move(b)});
  raw.clear();
  if (!read_all_records(s, s.settings.cash_tr_name, static_cast<int>(cash_layout::length), raw, why))
    return -1;
  for (Bytes& b : raw) src.cash.push_back(CashRecord{std::move(b)});
  raw.clear();
  if (!read_history(s, src, why, out.damage)) return -1;
  if (!read_all_records(s, master::portfolio_path(s, "price.cur"), static_cast<int>(price_layout::length), raw,
                        why))
    return -1;
  for (const SecurityRecord& sec : m.securities) {
    const int pr = price_record(sec);
    if (pr < 0 || static_cast<std::size_t>(pr) >= raw.size()) continue;
    const CurrentPrice cp = price_of_record(raw[static_cast<std::size_t>(pr)]);
    if (const auto day = day_number(cp.date); day && cp.price > 0)
      src.books[book_key(symbol(sec), type_code(sec))].add(*day, 1, cp.price);
  }
  raw.clear();

  // The live cash records: each account's chain.
  std::map<std::string, std::vector<Event>> cash_flows;  // portfolio code + symbol
  std::vector<LotMove> moves;
  for (const AccountRecord& a : m.accounts) {
    std::vector<const CashRecord*> chain;  // the account's records with a security, in chain order
    int n = first_cash(a);
    for (std::size_t steps = 0; n != no_record; ++steps) {
      if (n < 0 || static_cast<std::size_t>(n) >= src.cash.size() || steps > src.cash.size()) {
        why = "cash.tr, the cash records of account " + trimmed_right(code(a)) + ": a link leaves the file";
        return -1;
      }
      const CashRecord& c = src.cash[static_cast<std::size_t>(n)];
      n = next(c);
      const std::string sym = symbol(c);
      if (field_is_blank(c.bytes, cash_layout::symbol.offset, cash_layout::symbol.width)) continue;
      chain.push_back(&c);
      if (code_in(cash_description_codes, code(c))) continue;  // the cash side of a transaction
      if (const auto day = day_number(date(c)))
        cash_flows[portfolio_code(c) + sym].push_back({*day, 0, signed_cash_amount(code(c), amount(c)), 0});
    }
    const std::vector<LotMove> these = pair_lot_moves(chain);
    moves.insert(moves.end(), these.begin(), these.end());
  }
  std::vector<bool> taken(moves.size());

  // Each portfolio's holdings (by security index) and their events.  A
  // transferred lot's events before its move belong to the portfolio it
  // came from, which sees the move as its market value taken out; the
  // portfolio it went to sees it put in.
  std::map<std::string, std::size_t> chosen;  // portfolio code -> place in `portfolios`
  for (std::size_t pi = 0; pi < portfolios.size(); ++pi)
    chosen.emplace(code(m.portfolios[static_cast<std::size_t>(portfolios[pi])]), pi);
  std::vector<std::map<int, Holding>> held(portfolios.size());
  const auto holding_of = [&](std::size_t pi, int si) -> Holding& {
    auto [it, made] = held[pi].try_emplace(si);
    if (made) {
      const SecurityRecord& sec = m.securities[static_cast<std::size_t>(si)];
      it->second.security = si;
      it->second.multiplier = price_multiplier(type_code(sec));
      it->second.book = &src.books[book_key(symbol(sec), type_code(sec))];
    }
    return it->second;
  };
  // Events of a portfolio by its code (dropped when it is not chosen).
  const auto give = [&](const std::string& portfolio, int si, const Event& e) {
    if (auto it = chosen.find(portfolio); it != chosen.end())
      holding_of(it->second, si).series.events.push_back(e);
  };
  for (std::size_t pi = 0; pi < portfolios.size(); ++pi) {
    const PortfolioRecord& port = m.portfolios[static_cast<std::size_t>(portfolios[pi])];
    std::vector<Bytes> sym;
    if (!read_all_records(s, master::portfolio_path(s, portfolio_file_name(code(port), ".sym")),
                          static_cast<int>(holding_layout::length), sym, why))
      return -1;
    for (std::size_t si_u = 0; si_u < m.securities.size(); ++si_u) {
      const int si = static_cast<int>(si_u);
      const SecurityRecord& sec = m.securities[si_u];
      const int n = record_number(sec);
      PriceBook& book = src.books[book_key(symbol(sec), type_code(sec))];
      if (n >= 0 && static_cast<std::size_t>(n) < sym.size()) {
        const HoldingRecord hr{sym[static_cast<std::size_t>(n)]};
        bool closings_whole = true;
        const bool lots_whole = walk_chain(
            src.transactions, first_lot(hr), [](const TransactionRecord& r) { return next_lot(r); },
            [&](const TransactionRecord& lot) {
              std::vector<Event> events;
              if (!lot_events(src.transactions, lot, book, events)) closings_whole = false;
              const double sign = code(lot) == 'H' ? -1.0 : 1.0;
              // Back through the lot's moves, the latest first.
              const std::vector<const LotMove*> path = moves_of_lot(moves, taken, code(port), lot);
              std::string owner = code(port);
              long boundary = std::numeric_limits<long>::max();
              for (auto it = path.rbegin(); it != path.rend(); ++it) {
                const LotMove& move = **it;
                const std::optional<long> day = day_number(move.date);
                if (!day) break;
                for (const Event& e : events)
                  if (e.day >= *day && e.day < boundary) give(owner, si, e);
                const double q = sign * move.quantity;
                give(owner, si, {*day, q, 0, q});
                give(move.from, si, {*day, -q, 0, -q});
                owner = move.from;
                boundary = *day;
              }
              for (const Event& e : events)
                if (e.day < boundary) give(owner, si, e);
            });
        if (!lots_whole || !closings_whole) {
          why = "buy.tr, the lots of " + trimmed_right(symbol(sec)) + " in portfolio " + trimmed_right(code(port)) +
                ": a link leaves the file";
          return -1;
        }
      }
      if (auto it = cash_flows.find(code(port) + symbol(sec)); it != cash_flows.end())
        for (const Event& e : it->second) give(code(port), si, e);
    }
  }
  // The moves at their market values, now that every price is known.
  for (auto& by_security : held)
    for (auto& [si, h] : by_security)
      for (Event& e : h.series.events)
        if (e.moved != 0.0) e.flow = -e.moved * h.book->at(e.day) * h.multiplier;

  if (from_earliest) {
    first = *last;
    for (const auto& by_security : held)
      for (const auto& [si, h] : by_security)
        for (const Event& e : h.series.events) first = std::min(*first, e.day);
  }
  out.annualized = period_years(*first, *last + 1) >= 1.0;
  index_return(src, *first, *last, out);

  // The rows.
  for (std::size_t pi = 0; pi < portfolios.size(); ++pi) {
    const PortfolioRecord& port = m.portfolios[static_cast<std::size_t>(portfolios[pi])];
    std::vector<const Holding*> all;
    for (auto& [si, h] : held[pi]) {
      h.series.finish();
      all.push_back(&h);
    }
    const ReturnValue index = out.index;
    for (const Holding* h : all) {
      ReturnRow row;
      const SecurityRecord& sec = m.securities[static_cast<std::size_t>(h->security)];
      row.portfolio = code(port);
      row.symbol = symbol(sec);
      row.type = type_code(sec);
      row.name = name(sec);
      fill_numbers({h}, *first, *last, row);
      if (std::fabs(row.start_value) <= tiny_value && std::fabs(row.end_value) <= tiny_value &&
          std::fabs(row.net_flows) <= tiny_value)
        continue;  // nothing in the period
      row.index = index;
      out.rows.push_back(std::move(row));
    }
    ReturnRow total;
    total.portfolio = code(port);
    total.symbol = std::string(7, ' ');
    total.type = "  ";
    total.name = name(port);
    fill_numbers(all, *first, *last, total);
    total.index = index;
    out.rows.push_back(std::move(total));
  }
  out.index_symbol = src.index_symbol;
  return 0;
}

}  // namespace orx
