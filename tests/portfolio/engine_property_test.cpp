// The engine against a model: a seeded random run of postings (purchases,
// short sales, sales and covers of chosen lots, returns of capital,
// exercises, reinvested dividends, transfers), splits and stock dividends,
// cash records inserted, changed and deleted, history changes and deletes
// and flushes, over three portfolios, a stock, a bond and an option, and
// two accounts.  About one step in eight is one the engine must refuse.
//
// The model below keeps, per holding, its lots in chain order with their
// open quantity, cost and commission and their closing records' gains,
// the holding's realized gain and income, and each account's balance.
// After every step the files must agree with it, orx-check must find the
// data set whole, and a refused step must have left every byte as it was.
//
// A failure names the seed and the step; to replay, run with
//   ORX_ENGINE_SEED=<seed> ORX_ENGINE_STEPS=<step + 1>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/text.h"
#include "portfolio/cash_register.h"
#include "portfolio/history.h"
#include "portfolio/master_fixture.h"
#include "portfolio/posting.h"
#include "portfolio/transactions.h"
#include "portfolio/valuation.h"
#include "support/check.h"
#include "support/fault_rerun.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC sets __SANITIZE_ADDRESS__ itself, while Clang is asked through __has_feature. That test sits
// in an #if of its own because a compiler without __has_feature could not parse the call on the
// #elif line.
#define ORX_ENGINE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORX_ENGINE_SANITIZED 1
#endif
#endif

namespace orx::test {
namespace {

#ifdef ORX_ENGINE_SANITIZED
// Each step reads every data file again, which costs far more under the address sanitizer, so the
// default run there is a third as long. ORX_ENGINE_STEPS overrides both defaults.
constexpr int default_steps = 200;
#else
constexpr int default_steps = 600;
#endif

// An unset or empty variable gives the default. Text that does not begin with a number gives 0,
// because strtol reports no error here.
long env_number(const char* name, long otherwise) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : otherwise;
}

// A small generator of our own, so a seed replays the same run with any
// standard library.
class Rng {
 public:
  // A xorshift state of zero would yield zeros for ever, hence the + 1: seed 0 starts from state
  // 1.
  explicit Rng(std::uint64_t seed) : x_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t next() {
    x_ ^= x_ << 13;
    x_ ^= x_ >> 7;
    x_ ^= x_ << 17;
    return x_;
  }
  // The result lies in 0..n-1. n must be positive, since a remainder by zero is undefined.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  // A value in [lo, hi) in steps of `step`.
  double in(double lo, double hi, double step) {
    // in(0, 30, 0.5) has 60 steps and gives 0 to 29.5, so hi itself is left out. An empty range
    // gives lo but still draws a number, which keeps the sequence in step.
    const int n = static_cast<int>((hi - lo) / step);
    return lo + step * below(n > 0 ? n : 1);
  }

 private:
  std::uint64_t x_;
};

// ------------------------------------------------------------- the model

struct MClosing {
  // Record number on disk. It is read back from the engine after the posting, not predicted by the
  // model.
  int no = -1;
  char code = ' ';
  // For a sale, cover, exercise or return of capital, q_a and q_b are both the quantity concerned.
  // For a split, q_a is the open quantity before it and q_b the quantity added, negative when
  // shares are combined. amount_a is the lot's side and amount_b the cash side, which stays 0 for
  // a split.
  double q_a = 0, q_b = 0, comm_a = 0, amount_a = 0, amount_b = 0, gain = 0;
  // The account whose register took the cash. A later change or delete of this closing posts its
  // adjustment to the same account.
  std::string account;
};

// A lot closed in full stays in the chain with q = 0, because its closing records still hang on it
// and can be deleted again.
struct MLot {
  int no = -1;
  char code = 'B';
  std::string date;
  // q is what is still open, and opening is the original quantity plus whatever splits added.
  // comm_b is the full opening commission and comm_a the part not yet carried off by closings.
  // cost belongs to the open part, while amount_b is the amount first posted to cash, which
  // closings leave alone.
  double q = 0, opening = 0, price = 0, comm_a = 0, comm_b = 0, cost = 0, amount_b = 0;
  std::string account;
  std::vector<MClosing> closings;
};

struct MHolding {
  std::vector<MLot> lots;  // chain order
  // Both are kept as running totals, not summed from the lots. Income from a return of capital
  // above cost, for one, is recorded nowhere else in the model.
  double realized = 0, income = 0;
};

// Quantities of short lots are held as positive numbers. The sign is applied where a holding is
// totalled, so code that adds lots up has to ask this first.
bool is_short(const MLot& l) { return l.code == 'H'; }

// What recompute_amounts gives: q*m*p, plus the commission for a
// cost-side code, less it otherwise.
double amount_of(char code, double q, double m, double p, double c) {
  // With 100 at 10, multiplier 1 and commission 5, a cost-side code gives 1005 and another code
  // gives 995.
  const double v = q * m * p;
  return code_in(cost_side_codes, code) ? v + c : v - c;
}

// The tolerance is relative, with a floor for small values: 250000 may be off by 0.25, while 0 may
// be off by one millionth.
double near_enough(double v) { return 1e-6 * std::max(1.0, std::fabs(v)); }

std::string date_of(int day) {  // day 0..335 of 1988
  // Every month is given 28 days, so each number is a valid date and a larger number is a later
  // one. Day 100 is 04/17/88 and day 335 is 12/28/88, before the run's today of 12/31/88.
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/88", day / 28 + 1, day % 28 + 1);
  return text;
}

// A lot goes in front of the first lot dated later.
void insert_by_date(std::vector<MLot>& lots, MLot lot) {
  // The scan passes lots of the same date, so a new lot goes behind its equals. It stops at the
  // first later date even where a transfer has appended lots out of date order, so this is not the
  // same as sorting.
  auto at = lots.begin();
  while (at != lots.end() && date_key(at->date) <= date_key(lot.date)) ++at;
  lots.insert(at, std::move(lot));
}

// A changed lot: it keeps its place when its date is the same, else it
// moves to the place of its new date.
void move_to_date(std::vector<MLot>& lots, std::size_t at, MLot changed) {
  // Taking the lot out and inserting it again would put it behind others of the same date, so an
  // unchanged date is handled in place.
  if (lots[at].date == changed.date) {
    lots[at] = std::move(changed);
    return;
  }
  // From here on the index no longer names this lot, and references into the vector are stale.
  // Callers pass a copy and do this last.
  lots.erase(lots.begin() + static_cast<std::ptrdiff_t>(at));
  insert_by_date(lots, std::move(changed));
}

// ------------------------------------------------------------- fixture

class EngineProperty : public MasterTest {
 public:
  static constexpr int portfolio_count = 3;
  static constexpr int security_count = 3;
  // The index into these arrays is the security number used throughout the test: 0 is the stock, 1
  // the bond, 2 the option. The two arrays run in parallel.
  inline static const char* const symbols_[security_count] = {"AAA", "BND", "OPT"};
  inline static const char* const types_[security_count] = {"S ", "B ", "O "};
  // Padded to four characters. The same strings are the keys of the balance map and the codes
  // given to find_account.
  inline static const char* const accounts_[2] = {"AA  ", "BB  "};

  void SetUp() override {
    // Room for a long run: the lots and each account's register grow.
    setup().capacities = capacities_text(20, 500, 12000, 12000, 20);
    // The capacities go to the file before the restart, so that the system starts with them and
    // the records added next have room.
    write("memory.inf", setup().capacities);
    restart();
    for (const char* p : {"P1", "P2", "P3"}) ASSERT_EQ(add_port(p), MasterResult::ok);
    for (int i = 0; i < security_count; ++i) ASSERT_EQ(add_sec(symbols_[i], types_[i]), MasterResult::ok);
    for (const char* a : {"AA", "BB"}) ASSERT_EQ(add_acct(a), MasterResult::ok);
    copy_shipped("screen.inf");
    // The string step and the start hook are set before the second restart so that they take
    // effect with it. The hook fixes today's date and loads the transaction header, whose record
    // count pending() reads.
    setup().steps |= step::strings;
    setup().on_start = [](System& sys) {
      sys.app.today = "12/31/88";
      EXPECT_EQ(load_transaction_header(sys), MasterResult::ok);
    };
    restart();
    for (int i = 0; i < security_count; ++i) {
      // The position in the loaded table and the record number on disk are kept apart. The first
      // selects the security, the second finds its holding in each portfolio's .sym file.
      sec_index[i] = find_security(*s, padded(symbols_[i], 7));
      ASSERT_GE(sec_index[i], 0);
      sec_record[i] = record_number(s->portfolio.master.securities[static_cast<std::size_t>(sec_index[i])]);
    }
    // Both accounts get an entry at once, so expect_model checks their balances even before cash
    // has moved.
    for (const auto* a : accounts_) balance[a] = 0;
  }

  double m_of(int sec) const { return price_multiplier(types_[sec]); }
  // The first use of a pair creates an empty holding. References into a std::map survive later
  // insertions, so transfer() can hold the source and the destination at once.
  MHolding& model(int p, int sec) { return holdings[{p, sec}]; }

  void select(int p, int sec) {
    // A failed ASSERT leaves this helper but not the step that called it; the run stops after that
    // step through HasFailure.
    ASSERT_EQ(select_portfolio(*s, p), MasterResult::ok);
    ASSERT_GE(select_security(*s, sec_index[sec]), 0);
  }

  TransactionRecord pending(char code, const std::string& date, double q, double p, double c) {
    // The symbol and type come from the current security, so select() must have run first.
    const SecurityRecord* sec = current_security_record(*s);
    TransactionRecord t = new_pending_transaction(symbol(*sec), type_code(*sec), date, p,
                                                  record_count(s->portfolio.transaction_header));
    set_code(t, code);
    set_quantity_b(t, q);
    set_commission_b(t, c);
    // The amounts are worked out last, from the code, quantity and commission set above. A caller
    // that wants another amount must set it after this call.
    recompute_amounts(t, AmountMode::amount_from_b);
    return t;
  }

  void cash(const std::string& account, char code, double amount) {
    // The code decides the sign, so callers pass the bare amount. They pass a negative one to take
    // an earlier posting back.
    balance[account] += signed_cash_amount(code, amount);
  }
  // The history's ADJUSTMENT: nothing below half a cent.
  void adjustment(const std::string& account, char code, double difference) {
    // A difference of 0.004 posts nothing and one of -12.50 posts a record. The model must skip
    // the same small ones, or the balances would drift apart.
    if (std::fabs(difference) >= 0.005) cash(account, code, difference);
  }

  // The closing record the engine appended last to lot `no`.
  int last_closing_of(int no) {
    // Read from disk after the posting. A posting adds at most one closing to a lot, so the last
    // one is the new one. An unreadable lot gives -1 and a failure.
    const std::optional<TransactionRecord> t = read_transaction(*s, no);
    EXPECT_TRUE(t.has_value()) << no;
    return t ? last_closing(*t) : -1;
  }

  // --------------------------------------------------- the comparison

  // Both chains, number and date, for a message.
  static std::string chains_of(const std::vector<TransactionRecord>& lots, const MHolding& mh) {
    std::string text = "on disk:";
    for (const TransactionRecord& t : lots) text += " " + std::to_string(record_number(t)) + "@" + date_a(t);
    text += "\nmodel:  ";
    for (const MLot& l : mh.lots) text += " " + std::to_string(l.no) + "@" + l.date;
    return text;
  }

  void expect_model() {
    for (int p = 0; p < portfolio_count; ++p) {
      // Each portfolio has its own .sym file, named by its code, with one 160-byte holding record
      // per security.
      const std::string file =
          portfolio_file_name(code(s->portfolio.master.portfolios[static_cast<std::size_t>(p)]), ".sym");
      for (int sec = 0; sec < security_count; ++sec) {
        const MHolding& mh = model(p, sec);
        const std::string what = file + " " + symbols_[sec];
        const std::string bytes = record(file, sec_record[sec], 160);
        // A security this portfolio has no record for is right as long as the model has no lots
        // there either.
        if (bytes.empty()) {
          EXPECT_TRUE(mh.lots.empty()) << what << ": no holding on disk";
          continue;
        }
        const HoldingRecord h{Bytes(bytes.begin(), bytes.end())};
        std::vector<TransactionRecord> lots;
        ASSERT_EQ(load_lots(*s, h, lots), MasterResult::ok) << what;
        // This has to be an ASSERT: the loop below uses one index for both lists and would run
        // past the shorter one.
        ASSERT_EQ(lots.size(), mh.lots.size()) << what << ": lots in the chain";
        double q = 0, c = 0;
        for (std::size_t i = 0; i < lots.size(); ++i) {
          const TransactionRecord& t = lots[i];
          const MLot& ml = mh.lots[i];
          const std::string lw = what + " lot " + std::to_string(ml.no);
          // Comparing record numbers position by position checks the order of the chain as well as
          // its contents.
          ASSERT_EQ(record_number(t), ml.no) << what << ": chain position " << i << "\n"
                                             << chains_of(lots, mh);
          EXPECT_NEAR(quantity_a(t), ml.q, near_enough(ml.q)) << lw;
          EXPECT_NEAR(opening_quantity(t), ml.opening, near_enough(ml.opening)) << lw;
          EXPECT_NEAR(commission_a(t), ml.comm_a, near_enough(ml.comm_a)) << lw;
          EXPECT_NEAR(amount_a(t), ml.cost, near_enough(ml.cost)) << lw;
          std::vector<TransactionRecord> closings;
          ASSERT_EQ(load_closings(*s, t, closings), MasterResult::ok) << lw;
          // Closings are matched in the order they were appended, so changing a closing's date
          // must not move it.
          ASSERT_EQ(closings.size(), ml.closings.size()) << lw << ": closing records";
          for (std::size_t k = 0; k < closings.size(); ++k) {
            const MClosing& mc = ml.closings[k];
            EXPECT_EQ(record_number(closings[k]), mc.no) << lw << " closing " << k;
            EXPECT_NEAR(gain(closings[k]), mc.gain, near_enough(mc.gain)) << lw << " closing " << mc.no;
            EXPECT_NEAR(amount_b(closings[k]), mc.amount_b, near_enough(mc.amount_b))
                << lw << " closing " << mc.no;
          }
          // Closed lots add nothing, and shorts count as negative in quantity and cost: 100 long
          // and 30 short must show as 70.
          if (ml.q != 0) {
            q += is_short(ml) ? -ml.q : ml.q;
            c += is_short(ml) ? -ml.cost : ml.cost;
          }
        }
        EXPECT_NEAR(quantity(h), q, near_enough(q)) << what << ": quantity";
        EXPECT_NEAR(cost(h), c, near_enough(c)) << what << ": cost";
        EXPECT_NEAR(realized_gain(h), mh.realized, near_enough(mh.realized)) << what << ": realized gain";
        EXPECT_NEAR(income(h), mh.income, near_enough(mh.income)) << what << ": income";
      }
    }
    for (const auto& [account, want] : balance) {
      const int i = find_account(*s, account);
      ASSERT_GE(i, 0) << account;
      double got = 0;
      ASSERT_EQ(account_balance(*s, s->portfolio.master.accounts[static_cast<std::size_t>(i)], got),
                MasterResult::ok);
      // The tolerance is ten times that of the other amounts, as a balance sums a whole register
      // of rounded additions. A balance of 50000 may be off by 0.5.
      EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::fabs(want)) * 10) << "account " << account;
    }
  }

  // ------------------------------------------------------------ steps
  // Each returns what it did, in words, and whether the engine had to
  // refuse it.

  struct Step {
    std::string what;
    // When true, the run compares every file with its copy from before the step, so such a step
    // must leave the model alone too.
    bool refused = false;
  };

  std::vector<int> open_of(const MHolding& h, const char* codes) {
    // The results are positions in h.lots and hold until a lot is inserted, moved or erased.
    // numbers_of turns them into the record numbers the engine takes.
    std::vector<int> out;
    for (std::size_t i = 0; i < h.lots.size(); ++i)
      if (h.lots[i].q != 0 && code_in(codes, h.lots[i].code)) out.push_back(static_cast<int>(i));
    return out;
  }
  std::vector<int> some_of(const std::vector<int>& v) {
    std::vector<int> out;
    for (int i : v)
      if (rng->chance(60)) out.push_back(i);
    // If the 60% draws pick none, one lot is taken at random, so the result is empty just when the
    // input is. Otherwise chain order is kept.
    if (out.empty() && !v.empty()) out.push_back(v[static_cast<std::size_t>(rng->below(static_cast<int>(v.size())))]);
    return out;
  }
  double quantity_for(int sec) {
    switch (sec) {
      // The upper bounds are excluded: bonds run from 1000 to 19000, options from 1 to 9, stock
      // from 1 to 399. All are whole, so fractions come from splits and stock dividends alone.
      case 1: return rng->in(1000, 20000, 1000);
      case 2: return rng->in(1, 10, 1);
      default: return rng->in(1, 400, 1);
    }
  }
  double price_for(int sec) {
    switch (sec) {
      case 1: return rng->in(90, 110, 0.25);
      case 2: return rng->in(0.5, 8, 0.125);
      default: return rng->in(2, 80, 0.125);
    }
  }

  PostingChoices choices_of(const std::vector<int>& lot_numbers) {
    PostingChoices c;
    // The account is drawn even for postings that must be refused. Adding or dropping such a draw
    // changes what every later step does for a given seed.
    c.account_code = accounts_[rng->below(2)];
    c.selected_lots = lot_numbers;
    return c;
  }

  // Opens a lot: B or H of any security, D or G of the stock.
  Step open_lot(int p, int sec, char k) {
    const std::string date = date_of(rng->below(336));
    // The values are drawn in separate declarations, whose order is fixed. As arguments of one
    // call their order would be left to the compiler, and a seed would not replay everywhere.
    const double q = quantity_for(sec), price = price_for(sec), comm = rng->in(0, 30, 0.5);
    const PostingChoices c = choices_of({});
    const PostingResult r = post_transaction(*s, pending(k, date, q, price, comm), c);
    Step st{std::string(1, k) + " " + std::to_string(q) + " @ " + std::to_string(price) + " " + date};
    EXPECT_EQ(r.outcome, PostingOutcome::posted) << r.message_line << " " << r.message;
    // The model is left as it was. The EXPECT above has already failed, so the run ends after this
    // step.
    if (r.outcome != PostingOutcome::posted) return st;
    MLot lot;
    lot.no = r.lot;
    lot.code = k;
    lot.date = date;
    lot.q = lot.opening = q;
    lot.price = price;
    // Both commissions start equal. comm_a shrinks with closings, while comm_b stays as the base
    // for sharing it out.
    lot.comm_a = lot.comm_b = comm;
    lot.cost = lot.amount_b = amount_of(k, q, m_of(sec), price, comm);
    lot.account = c.account_code;
    MHolding& h = model(p, sec);
    // A reinvestment counts as income and makes two cash records, one under its own code and one
    // for the purchase it pays for. Changes and deletes in the history have to treat both.
    if (k == 'D' || k == 'G') {
      h.income += lot.cost;
      cash(lot.account, k, lot.cost);
      cash(lot.account, 'B', lot.cost);
    } else {
      cash(lot.account, k, lot.cost);
    }
    insert_by_date(h.lots, lot);
    return st;
  }

  // A sale (S), cover (C) or exercise (E): the closing procedure.
  Step close(int p, int sec, char k, const std::vector<int>& chosen, double q, double price, double comm,
             const PostingChoices& c) {
    MHolding& h = model(p, sec);
    const double m = m_of(sec);
    const std::string date = date_of(rng->below(336));
    Step st{std::string(1, k) + " " + std::to_string(q) + " @ " + std::to_string(price) + " of " +
            std::to_string(chosen.size()) + " lots " + date};
    // The engine goes first: the model below reads each new closing's number from disk. The
    // `chosen` positions and the lot numbers in c describe the same lots, unless c leaves the
    // choice to the engine.
    const PostingResult r = post_transaction(*s, pending(k, date, q, price, comm), c);
    EXPECT_EQ(r.outcome, PostingOutcome::posted) << st.what << ": " << r.message_line << " " << r.message;
    if (r.outcome != PostingOutcome::posted) return st;
    std::vector<bool> marked(h.lots.size(), false);
    double exercised = 0;
    for (int i : chosen) marked[static_cast<std::size_t>(i)] = true;
    // An exercise is posted with quantity 0, so its commission is spread over everything open
    // instead.
    for (const MLot& l : h.lots)
      if (l.q > 0) exercised += l.q;
    double left = q, realized = 0;
    // Lots close smallest first, and equal ones in chain order. With open lots of 50, 20 and 80
    // and a sale of 60, the 20 closes whole, then 40 of the 50, and the 80 is passed over.
    for (;;) {
      int pick = -1;
      for (std::size_t i = 0; i < h.lots.size(); ++i) {
        if (!(marked[i] || (k == 'E' && h.lots[i].q > 0))) continue;
        if (pick < 0 || h.lots[i].q < h.lots[static_cast<std::size_t>(pick)].q) pick = static_cast<int>(i);
      }
      if (pick < 0) break;
      // The mark is cleared before the `continue` below; otherwise the same lot would be picked
      // again for ever once nothing is left to close.
      marked[static_cast<std::size_t>(pick)] = false;
      MLot& l = h.lots[static_cast<std::size_t>(pick)];
      if (k != 'E' && left <= 0) continue;
      double n = l.q;
      // Without the slack, rounding after a split could leave a lot open with a billionth of a
      // share.
      if (k != 'E' && l.q > left + 1e-9) n = left;  // within the slack the lot closes whole
      left = k == 'E' ? left : left - n;
      MClosing cl;
      cl.code = k;
      cl.q_a = cl.q_b = n;
      // A part takes its share of the original commission, and the last part takes all that
      // remains, so none is lost. With commission 10 on 100 shares, closing 25 carries 2.50 and
      // closing the other 75 carries 7.50.
      cl.comm_a = n == l.q ? l.comm_a : (l.opening != 0 ? l.comm_b * n / l.opening : 0);
      l.comm_a -= cl.comm_a;
      const double over = q != 0 ? q : (k == 'E' ? exercised : 0);
      // The closing's own commission is shared by quantity: 12 on a sale of 60 puts 4 on a lot
      // that gives 20.
      const double comm_b = over != 0 ? comm * n / over : 0;
      cl.amount_a = amount_of(l.code, n, m, l.price, cl.comm_a);
      cl.amount_b = amount_of(k, n, m, price, comm_b);
      // For a short lot the opening side is the income and the closing side the cost, so the
      // subtraction is turned round for covers and for exercised shorts.
      const bool cost_first = k == 'C' || (k == 'E' && is_short(l));
      cl.gain = cost_first ? cl.amount_a - cl.amount_b : cl.amount_b - cl.amount_a;
      cl.account = c.account_code;
      realized += cl.gain;
      l.q -= n;
      // The cost is computed anew from what is left, not reduced by amount_a. A lot closed whole
      // has neither quantity nor commission left and comes to 0.
      l.cost = amount_of(l.code, l.q, m, l.price, l.comm_a);
      cl.no = last_closing_of(l.no);
      l.closings.push_back(cl);
      cash(cl.account, k, cl.amount_b);
    }
    h.realized += realized;
    // The posting reports the gain of this posting alone, not the holding's total.
    EXPECT_NEAR(r.realized_gain, realized, near_enough(realized)) << st.what;
    return st;
  }

  Step sale_or_cover(int p, int sec, char k) {
    MHolding& h = model(p, sec);
    // Sales close bought and reinvested lots, covers close short ones. These positions limit both
    // the valid choices and the refusals below.
    const std::vector<int> fit = open_of(h, k == 'S' ? "BDG" : "H");
    const PostingChoices none = choices_of({});
    const double price = price_for(sec), comm = rng->in(0, 20, 0.5);
    if (fit.empty() || rng->chance(6)) {
      // More than the holding has.
      double held = 0;
      for (int i : fit) held += h.lots[static_cast<std::size_t>(i)].q;
      // With nothing that fits, this asks for one unit of nothing, which must be refused as well.
      return refused_posting(pending(k, date_of(100), held + 1, price, comm), choices_of(numbers_of(h, fit)),
                             std::string("a ") + k + " above what is held");
    }
    std::vector<int> chosen = some_of(fit);
    double total = 0;
    for (int i : chosen) total += h.lots[static_cast<std::size_t>(i)].q;
    if (rng->chance(4)) {
      // More than the lots chosen (but not more than is held).
      double held = 0;
      for (int i : fit) held += h.lots[static_cast<std::size_t>(i)].q;
      // When the lots chosen are nearly all that is held, the request would be above the holding
      // too, which is the case tested before. Then the step goes on as an ordinary sale or cover.
      if (total + 1 <= held)
        return refused_posting(pending(k, date_of(100), total + 1, price, comm),
                               choices_of(numbers_of(h, chosen)), std::string("a ") + k + " above the lots chosen");
    }
    if (rng->chance(4)) {
      const std::vector<int> wrong = open_of(h, k == 'S' ? "H" : "BDG");
      if (!wrong.empty())
        return refused_posting(pending(k, date_of(100), 1, price, comm), choices_of(numbers_of(h, wrong)),
                               std::string("a ") + k + " of a lot it cannot close");
    }
    // Three times in ten the lots close whole. Otherwise a whole number is taken: a total of 250
    // and a draw of 40 give 100.
    double q = rng->chance(30) ? total : std::max(1.0, std::floor(total * rng->below(100) / 100.0));
    // The minimum of 1 can be too much: one share after a 1-for-2 split is a lot of 0.5.
    if (q > total) q = total;
    // Leaving the selection out below is unambiguous, since the one open lot is then also the one
    // chosen.
    PostingChoices c = choices_of(numbers_of(h, chosen));
    // With one open lot in the holding the selection may be left to the engine.
    if (open_of(h, "BDGH").size() == 1 && rng->chance(50)) c.selected_lots.clear();
    (void)none;
    return close(p, sec, k, chosen, q, price, comm, c);
  }

  Step exercise(int p, int sec) {
    // An exercise closes long and short lots alike. With nothing open the engine must still report
    // it as posted, and nothing in the model changes.
    std::vector<int> all = open_of(model(p, sec), "BDGH");
    return close(p, sec, 'E', all, 0, 0, rng->in(0, 20, 0.5), choices_of({}));
  }

  Step return_of_capital(int p, int sec) {
    MHolding& h = model(p, sec);
    const std::vector<int> open = open_of(h, "BDG");
    if (open.empty()) return open_lot(p, sec, 'B');
    const std::vector<int> chosen = some_of(open);
    double total = 0, cost = 0;
    for (int i : chosen) {
      total += h.lots[static_cast<std::size_t>(i)].q;
      cost += h.lots[static_cast<std::size_t>(i)].cost;
    }
    // Now and then more than the lots cost: the excess is income.
    const double amount = rng->chance(20) ? std::floor(cost * 1.3) + 1 : std::floor(cost * rng->below(40) / 100.0) + 1;
    const std::string date = date_of(rng->below(336));
    TransactionRecord t = pending('R', date, 0, 0, 0);
    // Set after pending(), which has computed an amount from a quantity and price of zero.
    set_amount_b(t, amount);
    const PostingChoices c = choices_of(numbers_of(h, chosen));
    const PostingResult r = post_transaction(*s, t, c);
    Step st{"R " + std::to_string(amount) + " over " + std::to_string(chosen.size()) + " lots"};
    EXPECT_EQ(r.outcome, PostingOutcome::posted) << r.message_line << " " << r.message;
    if (r.outcome != PostingOutcome::posted) return st;
    const double m = m_of(sec);
    for (int i : chosen) {
      MLot& l = h.lots[static_cast<std::size_t>(i)];
      // Shared by quantity, not by cost: 300 over lots of 100 and 200 gives them 100 and 200.
      const double share = amount * l.q / total;
      MClosing cl;
      cl.code = 'R';
      cl.q_a = cl.q_b = l.q;
      cl.amount_a = cl.amount_b = share;
      cl.account = c.account_code;
      l.cost -= share;
      // A cost of 100 less a share of 130 puts 30 into income. The price then comes out below zero
      // and is held at 0 further down, and the cost is worked out again from that price and the
      // commission.
      if (l.cost < 0) h.income += -l.cost;
      if (l.q * m != 0) {
        const double p2 = (code_in(cost_side_codes, l.code) ? l.cost - l.comm_a : l.cost + l.comm_a) / (l.q * m);
        l.price = p2 < 0 ? 0 : p2;
      }
      l.cost = amount_of(l.code, l.q, m, l.price, l.comm_a);
      cl.no = last_closing_of(l.no);
      l.closings.push_back(cl);
    }
    // The cash is one amount for the whole posting, while each lot's closing keeps its share.
    // Deleting one such closing therefore reverses that share alone.
    cash(c.account_code, 'R', amount);
    return st;
  }

  Step transfer(int p, int sec) {
    MHolding& h = model(p, sec);
    const std::vector<int> open = open_of(h, "BDGH");
    if (open.empty()) return open_lot(p, sec, 'B');
    const std::vector<int> chosen = some_of(open);
    PostingChoices c;
    c.selected_lots = numbers_of(h, chosen);
    const TransactionRecord t = pending('T', date_of(rng->below(336)), 0, 0, 0);
    if (rng->chance(8)) {
      c.destination_portfolio = code(s->portfolio.master.portfolios[static_cast<std::size_t>(p)]);
      return refused_posting(t, c, "a transfer into its own portfolio");
    }
    // Adds 1 or 2 and wraps round, so the result is never p: from P3 the lots go to P1 or P2.
    const int dest = (p + 1 + rng->below(portfolio_count - 1)) % portfolio_count;
    c.destination_portfolio = code(s->portfolio.master.portfolios[static_cast<std::size_t>(dest)]);
    const PostingResult r = post_transaction(*s, t, c);
    Step st{"T of " + std::to_string(chosen.size()) + " lots to P" + std::to_string(dest + 1)};
    EXPECT_EQ(r.outcome, PostingOutcome::posted) << r.message_line << " " << r.message;
    if (r.outcome != PostingOutcome::posted) return st;
    MHolding& to = model(dest, sec);
    std::vector<MLot> kept;
    for (std::size_t i = 0; i < h.lots.size(); ++i) {
      if (std::find(chosen.begin(), chosen.end(), static_cast<int>(i)) == chosen.end()) {
        kept.push_back(h.lots[i]);
        continue;
      }
      double gains = 0;
      // Gains already realized on a lot move with it to the other portfolio. Income stays behind,
      // and a transfer moves no cash.
      for (const MClosing& cl : h.lots[i].closings) gains += cl.gain;
      h.realized -= gains;
      to.realized += gains;
      // Moved lots go to the end of the destination's chain whatever their date, in the order they
      // had. They keep their record numbers and closings.
      to.lots.push_back(h.lots[i]);
    }
    h.lots = kept;
    return st;
  }

  Step refused_posting(const TransactionRecord& t, const PostingChoices& c, const std::string& what) {
    const PostingResult r = post_transaction(*s, t, c);
    // Callers return this result at once, before touching the model.
    EXPECT_EQ(r.outcome, PostingOutcome::refused) << what << ": " << r.message_line << " " << r.message;
    return {what, true};
  }

  std::vector<int> numbers_of(const MHolding& h, const std::vector<int>& indices) {
    std::vector<int> out;
    for (int i : indices) out.push_back(h.lots[static_cast<std::size_t>(i)].no);
    return out;
  }

  Step split(bool refuse) {
    SplitParameters sp;
    const std::string date = date_of(rng->below(336));
    sp.date = date;
    double f = 1;
    if (refuse) {
      sp.kind = SplitKind::dividend;
      // From -100 to -149 percent, which would leave no shares or fewer than none.
      sp.percentage = -100 - rng->below(50);
    } else if (rng->chance(40)) {
      sp.kind = SplitKind::dividend;
      sp.percentage = 10;
      // Ten percent more shares is the same as multiplying by 1.1, so the code below treats
      // dividends and splits alike.
      f = 1.1;
    } else {
      static const double counts[][2] = {{2, 1}, {3, 2}, {1, 2}};
      const auto& nc = counts[rng->below(3)];
      sp.new_count = nc[0];
      sp.old_count = nc[1];
      f = nc[0] / nc[1];
    }
    std::vector<int> ports;
    for (int p = 0; p < portfolio_count; ++p)
      if (rng->chance(60)) ports.push_back(p);
    if (ports.empty()) ports.push_back(rng->below(portfolio_count));
    Step st{(refuse ? "a refused stock dividend " : "a split by ") + std::to_string(f) + " on " + date, refuse};
    // A split always acts on the stock, whichever security the step selected, and on each listed
    // portfolio once.
    const SplitResult r = apply_split(*s, sec_index[0], sp, ports);
    if (refuse) {
      EXPECT_EQ(r, SplitResult::refused);
      return st;
    }
    EXPECT_EQ(r, SplitResult::done) << s->portfolio.master.damage;
    if (r != SplitResult::done) return st;
    const double m = m_of(0);
    for (int p : ports) {
      for (MLot& l : model(p, 0).lots) {
        // Closed lots and lots opened after the split date are untouched; a lot opened on that
        // very day is split.
        if (l.q == 0 || date_key(l.date) > date_key(date)) continue;
        // A 3-for-2 split of 100 at 30 adds 50 and makes the price 20. The product is unchanged,
        // so the lot's cost is not updated.
        const double q0 = l.q, added = q0 * f - q0, np = l.price / f;
        MClosing cl;
        // The closing carries the lot's own opening code. That is how history_delete tells a split
        // from a sale or a return of capital.
        cl.code = l.code;
        cl.q_a = q0;
        cl.q_b = added;
        cl.comm_a = l.comm_a;
        cl.amount_a = amount_of(l.code, q0, m, np, l.comm_a);
        cl.account = l.account;
        // The opening quantity grows by what the open part gained, not by the factor: 100 opened
        // with 60 still open becomes 160 after a 2-for-1 split.
        l.opening += added;
        l.price = np;
        l.q = q0 * f;
        cl.no = last_closing_of(l.no);
        l.closings.push_back(cl);
      }
    }
    return st;
  }

  // ------------------------------------------------------ the history

  Step history_delete(int p, int sec) {
    MHolding& h = model(p, sec);
    if (h.lots.empty()) return open_lot(p, sec, 'B');
    const std::size_t li = static_cast<std::size_t>(rng->below(static_cast<int>(h.lots.size())));
    MLot& l = h.lots[li];
    const CashReversal rev = rng->chance(70) ? CashReversal::post : CashReversal::none;
    const bool post = rev == CashReversal::post;
    const double m = m_of(sec);
    if (l.closings.empty() || rng->chance(30)) {
      Step st{"history delete of lot " + std::to_string(l.no) + (post ? "" : " without cash")};
      // Called before the model changes, with the text already built, since the reference to the
      // lot goes stale once it is erased.
      EXPECT_EQ(delete_transaction(*s, l.no, rev), HistoryResult::done) << st.what;
      if (post) {
        adjustment(l.account, l.code, -l.amount_b);
        // A reinvestment made two cash records, so both are reversed.
        if (l.code == 'D' || l.code == 'G') adjustment(l.account, 'B', -l.amount_b);
        for (const MClosing& cl : l.closings) adjustment(cl.account, cl.code, -cl.amount_b);
      }
      // Gains leave the holding whether or not the cash is reversed.
      for (const MClosing& cl : l.closings) h.realized -= cl.gain;
      if (l.code == 'D' || l.code == 'G') h.income -= l.amount_b;
      h.lots.erase(h.lots.begin() + static_cast<std::ptrdiff_t>(li));
      return st;
    }
    const std::size_t ci = static_cast<std::size_t>(rng->below(static_cast<int>(l.closings.size())));
    // A copy, because the closing is erased before its last use would otherwise be over.
    const MClosing cl = l.closings[ci];
    Step st{"history delete of closing " + std::to_string(cl.no) + " (" + cl.code + ") of lot " +
            std::to_string(l.no) + (post ? "" : " without cash")};
    EXPECT_EQ(delete_transaction(*s, cl.no, rev), HistoryResult::done) << st.what;
    if (cl.code == 'R') {
      // The returned share goes back on the cost, and the price is derived from that. With nothing
      // open there is no quantity to divide by, so the price stays.
      l.cost += cl.amount_a;
      if (l.q * m != 0)
        l.price = (code_in(cost_side_codes, l.code) ? l.cost - l.comm_a : l.cost + l.comm_a) / (l.q * m);
      l.cost = amount_of(l.code, l.q, m, l.price, l.comm_a);
    } else if (code_in(opening_codes, cl.code)) {
      if (cl.q_a != 0 && cl.q_a + cl.q_b != 0) {
        // The factor comes from the record: 100 with 50 added gives 1.5. It applies to what is
        // open now, so 90 left after a later sale goes back to 60, and the price rises by the same
        // factor.
        const double f = (cl.q_a + cl.q_b) / cl.q_a;
        l.q /= f;
        l.price *= f;
      }
      l.opening -= cl.q_b;
    } else {
      // Undoing a sale, cover or exercise reopens its quantity and gives back the commission it
      // carried off. The cost follows from both.
      l.q += cl.q_a;
      l.comm_a += cl.comm_a;
      l.cost = amount_of(l.code, l.q, m, l.price, l.comm_a);
    }
    h.realized -= cl.gain;
    // A split's closing has a cash amount of 0, which falls under the half cent and posts nothing.
    if (post) adjustment(cl.account, cl.code, -cl.amount_b);
    l.closings.erase(l.closings.begin() + static_cast<std::ptrdiff_t>(ci));
    return st;
  }

  Step history_change(int p, int sec) {
    MHolding& h = model(p, sec);
    if (h.lots.empty()) return open_lot(p, sec, 'B');
    const double m = m_of(sec);
    const std::size_t li = static_cast<std::size_t>(rng->below(static_cast<int>(h.lots.size())));
    const std::string date = date_of(rng->below(336));
    if (h.lots[li].closings.empty()) {
      // A lot without closings takes new numbers and a new date.
      MLot l = h.lots[li];
      // The change starts from the record on disk, so fields not set below keep their values.
      TransactionRecord t = *read_transaction(*s, l.no);
      const double q = quantity_for(sec), price = price_for(sec), comm = rng->in(0, 30, 0.5);
      set_date_b(t, date);
      set_quantity_b(t, q);
      set_price_b(t, price);
      set_commission_b(t, comm);
      recompute_amounts(t, AmountMode::amount_from_b);
      Step st{"history change of lot " + std::to_string(l.no) + " to " + std::to_string(q) + " @ " +
              std::to_string(price) + " " + date};
      EXPECT_EQ(change_transaction(*s, l.no, t), HistoryResult::done) << st.what;
      // Cash moves by the difference from the amount first posted, taken before the model's lot is
      // overwritten.
      const double difference = amount_b(t) - l.amount_b;
      adjustment(l.account, l.code, difference);
      if (l.code == 'D' || l.code == 'G') {
        adjustment(l.account, 'B', difference);
        // Income is measured against the lot's current cost, cash against its first amount. The
        // two can differ once a return of capital has been posted and deleted again, so they are
        // not interchangeable.
        h.income += amount_b(t) - l.cost;
      }
      l.date = date;
      l.q = l.opening = q;
      l.price = price;
      l.comm_a = l.comm_b = comm;
      l.cost = l.amount_b = amount_b(t);
      move_to_date(h.lots, li, l);
      return st;
    }
    MLot& lot = h.lots[li];
    if (rng->chance(25)) {
      // A lot with closings keeps its quantity: a new one is refused.
      TransactionRecord t = *read_transaction(*s, lot.no);
      // One more than the recorded quantity is enough to make it a change, and the closings
      // already recorded against the lot forbid it.
      set_quantity_b(t, quantity_b(t) + 1);
      Step st{"a refused quantity change of lot " + std::to_string(lot.no), true};
      EXPECT_EQ(change_transaction(*s, lot.no, t), HistoryResult::refused) << st.what;
      return st;
    }
    if (rng->chance(40)) {
      // Its date only: it moves to its place.
      MLot l = lot;
      TransactionRecord t = *read_transaction(*s, l.no);
      set_date_b(t, date);
      Step st{"history change of the date of lot " + std::to_string(l.no) + " to " + date};
      EXPECT_EQ(change_transaction(*s, l.no, t), HistoryResult::done) << st.what;
      l.date = date;
      // The closings travel with the copy, so a new date moves the lot together with its history.
      move_to_date(h.lots, li, l);
      return st;
    }
    // A closing record: a sale's, cover's or exercise's price and
    // commission; a return of capital's or a split's date only.
    MClosing& cl = lot.closings[static_cast<std::size_t>(rng->below(static_cast<int>(lot.closings.size())))];
    TransactionRecord t = *read_transaction(*s, cl.no);
    // The model keeps no date for a closing. For a return of capital or a split the check is
    // therefore that nothing else changes.
    set_date_b(t, date);
    const bool priced = code_in("SCE", cl.code);
    if (priced) {
      set_price_b(t, price_for(sec));
      set_commission_b(t, rng->in(0, 20, 0.5));
      // The quantity is the model's, as it cannot change here; price and commission are read back
      // from the record, so the amount agrees with the values stored.
      set_amount_b(t, amount_of(cl.code, cl.q_b, m, price_b(t), commission_b(t)));
    }
    Step st{"history change of closing " + std::to_string(cl.no) + " (" + cl.code + ") of lot " +
            std::to_string(lot.no)};
    EXPECT_EQ(change_transaction(*s, cl.no, t), HistoryResult::done) << st.what;
    if (priced) {
      // The adjustment needs the old amount, so it comes before the line that replaces it.
      adjustment(cl.account, cl.code, amount_b(t) - cl.amount_b);
      cl.amount_b = amount_b(t);
      const bool cost_first = cl.code == 'C' || (cl.code == 'E' && is_short(lot));
      const double g = cost_first ? cl.amount_a - cl.amount_b : cl.amount_b - cl.amount_a;
      // The holding takes the change in gain, as the old gain is already in its total.
      h.realized += g - cl.gain;
      cl.gain = g;
    }
    return st;
  }

  // --------------------------------------------------- the registers

  Step cash_step() {
    const std::string account = accounts_[rng->below(2)];
    const int i = find_account(*s, account);
    std::vector<CashRecord> recs;
    EXPECT_EQ(load_cash_records(*s, s->portfolio.master.accounts[static_cast<std::size_t>(i)], recs),
              MasterResult::ok);
    // An empty register leaves nothing to change or delete, so the step inserts. The records found
    // include those made by postings; changing one moves the balance but leaves the lots as they
    // are.
    const int what = recs.empty() ? 0 : rng->below(3);
    const char code_of_new = rng->chance(50) ? 'W' : 'I';
    const double amount = rng->in(1, 2000, 0.25);
    const std::string date = date_of(rng->below(336));
    if (what == 0) {
      CashRecord c = new_cash_record();
      set_account_code(c, account);
      set_code(c, code_of_new);
      set_date(c, date);
      set_description(c, code_of_new == 'W' ? "WITHDRAWAL" : "INTEREST");
      set_amount(c, amount);
      EXPECT_GE(post_cash_record(*s, c), 0);
      cash(account, code_of_new, amount);
      return {"cash insert " + std::string(1, code_of_new) + " " + std::to_string(amount) + " " + date};
    }
    const CashRecord old = recs[static_cast<std::size_t>(rng->below(static_cast<int>(recs.size())))];
    if (what == 1) {
      CashRecord c = old;
      set_code(c, code_of_new);
      set_date(c, date);
      set_amount(c, amount);
      EXPECT_EQ(change_cash_record(*s, record_number(old), c), MasterResult::ok);
      // The qualified name is needed because the local `amount` hides the function. The old
      // record's signed amount goes out and the new one's comes in.
      balance[account] += signed_cash_amount(code_of_new, amount) - signed_cash_amount(code(old), ::orx::amount(old));
      return {"cash change of " + std::to_string(record_number(old)) + " to " + std::string(1, code_of_new) + " " +
              std::to_string(amount) + " " + date};
    }
    EXPECT_EQ(delete_cash_record(*s, record_number(old)), MasterResult::ok);
    balance[account] -= signed_cash_amount(code(old), ::orx::amount(old));
    return {"cash delete of " + std::to_string(record_number(old))};
  }

  // One random step.
  Step step() {
    const int p = rng->below(portfolio_count);
    const int sec = rng->below(security_count);
    // Everything below acts on the current portfolio and security, so this comes before any
    // posting.
    select(p, sec);
    // The thresholds are cumulative percentages: below 14 is a purchase, 14 to 19 a short sale,
    // and so on. The 93 to 99 left at the end are purchases again, which keeps lots coming in for
    // the closing steps.
    const int roll = rng->below(100);
    const bool stock = sec == 0;
    if (roll < 14) return open_lot(p, sec, 'B');
    if (roll < 20) return open_lot(p, sec, 'H');
    if (roll < 24) {
      if (stock) return open_lot(p, sec, rng->chance(50) ? 'D' : 'G');
      return refused_posting(pending('D', date_of(10), 10, 5, 0), choices_of({}), "a reinvestment of a bond or option");
    }
    if (roll < 25) return refused_posting(pending('B', date_of(10), 0, 5, 0), choices_of({}), "a purchase of nothing");
    if (roll < 39) return sale_or_cover(p, sec, 'S');
    if (roll < 45) return sale_or_cover(p, sec, 'C');
    if (roll < 49) {
      if (stock) return return_of_capital(p, sec);
      if (sec == 2) return exercise(p, sec);
      return refused_posting(pending('E', date_of(10), 0, 0, 0), choices_of({}), "an exercise of a bond");
    }
    // Options get these two percent on top of the four above for exercises; the other securities
    // transfer instead.
    if (roll < 51) return sec == 2 ? exercise(p, sec) : transfer(p, sec);
    if (roll < 57) return transfer(p, sec);
    if (roll < 61) return split(rng->chance(10));
    if (roll < 73) return cash_step();
    if (roll < 81) return history_change(p, sec);
    if (roll < 90) return history_delete(p, sec);
    if (roll < 93) {
      // The model is not touched, so quantities, costs, gains and balances must all come through a
      // flush unchanged.
      EXPECT_EQ(revalue_portfolios(*s), 0);
      return {"the flush"};
    }
    return open_lot(p, sec, 'B');
  }

  std::map<std::pair<int, int>, MHolding> holdings;
  std::map<std::string, double> balance;
  int sec_index[security_count] = {};
  int sec_record[security_count] = {};
  // Points at the generator local to the test, so it must be set before the first step.
  Rng* rng = nullptr;
};

TEST_F(EngineProperty, ARandomRunAgreesWithTheModelAtEveryStep) {
  const std::uint64_t seed = static_cast<std::uint64_t>(env_number("ORX_ENGINE_SEED", 19880630));
  const int steps = static_cast<int>(env_number("ORX_ENGINE_STEPS", default_steps));
  Rng r(seed);
  rng = &r;
  int refusals = 0;
  for (int n = 0; n < steps; ++n) {
    // Copied before each step, because whether it will be a refused one is known only afterwards.
    const Files before = files();
    const Step st = step();
    // The description exists once the step has run, so this trace covers the checks below. A
    // failure inside the step itself is placed by the replay line.
    SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(n) + ": " + st.what);
    if (st.refused) {
      ++refusals;
      Files now = files();
      EXPECT_TRUE(now == before) << "a refused step changed " << differing_files(before, now);
    }
    expect_consistent(dir);
    expect_model();
    // After one disagreement the model and the files have parted, and each later step would fail
    // for the same reason.
    if (HasFailure()) {
      // Steps count from 0, so a failure at step 41 needs a run of 42 to reach it.
      ADD_FAILURE() << "replay with ORX_ENGINE_SEED=" << seed << " ORX_ENGINE_STEPS=" << n + 1;
      break;
    }
  }
  // Integer division: a run of 600 needs more than 15 refusals, one of 200 more than 5.
  EXPECT_GT(refusals, steps / 40) << "the run tries the refusals too";
}

}  // namespace
}  // namespace orx::test
