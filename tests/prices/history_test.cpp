// The price history: slot arithmetic, the header and its fixed number of
// days, storing and moving days, deleted entries and their blocks, the
// copy from current prices, and the history screens.
#include <cmath>

#include "prices/history.h"
#include "prices/history_screens.h"
#include "prices/prices_fixture.h"
#include "support/fault_rerun.h"
#include "support/kill_rerun.h"

namespace orx::test {
namespace {

namespace hl = history_layout;

// The expected slots follow from five slots a week counted from the start date, not from calendar
// days. From Monday 01/08/24, 01/06/25 is 52 weeks on, so it is slot 260: outside 260 kept days (0
// to 259) but inside 261. From Wednesday 12/29/99, Thursday and Friday are slots 1 and 2, which
// makes Monday 01/03/00 slot 3.
TEST(HistorySlots, BusinessDaysFromTheStartDate) {
  struct Case { const char* start; const char* date; int days; int slot; };  // -1: not kept
  const Case cases[] = {
      {"01/08/24", "01/08/24", 260, 0},    // Monday: slot 0
      {"01/08/24", "01/12/24", 260, 4},    // Friday
      {"01/08/24", "01/13/24", 260, -1},   // Saturday holds no day
      {"01/08/24", "01/15/24", 260, 5},    // the Monday after: the weekend skipped
      {"01/08/24", "01/05/24", 260, -1},   // before the start date
      {"12/29/99", "01/03/00", 260, 3},    // Wednesday to Monday across the century
      {"01/08/24", "01/03/25", 260, 259},  // the last slot kept
      {"01/08/24", "01/06/25", 260, -1},   // one beyond it
      {"01/08/24", "01/06/25", 261, 260},
      {"01/08/24", "13/01/24", 260, -1},   // not a date
  };
  for (const Case& c : cases) {
    // A date without a slot comes back as an empty optional, whether it is a weekend, too early,
    // too late or no date at all. The table writes all of these as -1, which no real slot can
    // equal.
    const std::optional<int> slot = history_slot(c.start, c.date, c.days);
    EXPECT_EQ(slot.value_or(-1), c.slot) << c.start << " " << c.date;
  }
  // The slot of every slot's date is the slot itself.
  for (int i = 0; i < 520; ++i)
    ASSERT_EQ(history_slot("03/16/90", history_slot_date("03/16/90", i), 520).value_or(-1), i);
}

// Shared setting for the history tests: a header with no entries and 260 days, and a security
// master holding AAA, BBB, xom, IDX and BND. With 16 bytes a slot, each entry owns a block of 4160
// bytes in HISTORY.PRC, laid out in record order. Tests compute file offsets from these numbers,
// so changing the 260 here breaks them.
class History : public PricesTest {
 protected:
  void SetUp() override {
    copy_shipped("SELPRICE.INF");
    portfolio_with({"AAA", "BBB", "xom"});
    make_security("IDX", "OI", "INDEX OPTION");
    make_security("BND", "B ", "BOND 9%");
    // The header has to be on disk before the first entry is added, because an entry takes its
    // number of days from it.
    ASSERT_EQ(write_history_header(*s, HistoryHeader{0, 260}), 0);
  }
  // Adds an entry through the same call the program uses. The returned copy carries the record
  // number and number of days that the addition filled in, and the slot reads and writes need
  // both. A failed addition is reported with EXPECT, since ASSERT cannot be used in a function
  // that returns a value.
  HistoryEntry track(const std::string& sym, const std::string& start, char method = '0') {
    HistoryEntry e;
    e.rec = new_history_entry();
    set_field_text(e.rec, hl::symbol, sym);
    set_field_text(e.rec, hl::type, "S ");
    set_field_text(e.rec, hl::name, sym + " INC");
    set_history_start_date(e.rec, start);
    set_history_method(e.rec, method);
    EXPECT_EQ(add_history_entry(*s, e), 0) << sym;
    return e;
  }
  // The members are in the order close, high, low, volume. High and low are set one away from the
  // close so that a mix-up of fields shows in a comparison.
  static HistoryDay day(float close) { return HistoryDay{close, close + 1, close - 1, 1000}; }
  // The close of slot i, or NaN for a blank slot.
  float close_at(const HistoryEntry& e, int slot) {
    HistoryDay d;
    // read_day gives 1 for a stored day, 0 for a blank slot and a negative value for failure. NaN
    // stands for blank because it cannot be confused with a stored price; callers must test it
    // with isnan, as NaN compares unequal even to itself.
    const int r = read_day(*s, e, slot, d);
    EXPECT_GE(r, 0);
    return r == 1 ? d.close : std::nanf("");
  }
  // Reads the entries afresh from disk, so a check on the result proves what was written and not
  // just what a test holds in memory. Index 0 is record 1 of HISTORY.LST, because record 0 is the
  // header. The header must be readable, as its result is dereferenced directly.
  std::vector<HistoryEntry> all() {
    return *read_history_entries(*s, *read_history_header(*s));
  }
};

TEST_F(History, TheNumberOfDaysIsSetOnlyWhileNoEntryExists) {
  HistoryHeader h;
  // Out of range: the previous value stays; then 300, saved with F2.
  front.type("100").press(key::enter).type("300").press(key::f2);
  ASSERT_EQ(history_setup(*s, 0, h), key::f10);
  EXPECT_EQ(h.days, 300);
  // The number of days is kept as three digits at offset 10 of the header record.
  EXPECT_EQ(record("HISTORY.LST", 0, 53).substr(10, 4), "3004");

  const HistoryEntry e = track("AAA", "01/08/24");
  EXPECT_EQ(e.days, 300);
  // With an entry the set-up shows nothing and takes no key.
  front.type("520").press(key::f2);
  ASSERT_EQ(history_setup(*s, 0, h), key::f10);
  EXPECT_EQ(h.days, 300);
  EXPECT_EQ(read_history_header(*s)->days, 300);
  EXPECT_EQ(front.keys_left(), 4u);
  // The four keys left over are the three digits and F2. Reading them back shows that they were
  // untouched and also empties the queue; otherwise they would be fed to the set-up window opened
  // below.
  EXPECT_EQ(read_key_code(*s), '5');
  EXPECT_EQ(read_key_code(*s), '2');
  EXPECT_EQ(read_key_code(*s), '0');
  EXPECT_EQ(read_key_code(*s), key::f2);

  // Esc on the set-up window ends without writing.
  ASSERT_EQ(delete_history_entry(*s, e), 0);
  front.type("400").press(key::esc);
  // Getting Esc back, and not F10, shows that the window did open again: with its only entry
  // deleted, the history counts as empty and the number of days may be changed.
  EXPECT_EQ(history_setup(*s, 0, h), key::esc);
  EXPECT_EQ(read_history_header(*s)->days, 300);
}

TEST_F(History, ADayOutsideTheKeptRangeIsNotStored) {
  HistoryEntry e = track("AAA", "01/08/24");
  const std::string prc = read("HISTORY.PRC");
  // Adding an entry already writes its whole block as blanks, so the file has its full size before
  // any day is stored.
  EXPECT_EQ(prc, std::string(260 * 16, ' '));
  // The result 1 means the date has no slot and was passed over; 0 means it was stored. The
  // comparison of the whole file afterwards makes sure that a refused day did not land in some
  // other slot.
  EXPECT_EQ(store_history_day(*s, e, "01/05/24", day(10)), 1);  // before the start
  EXPECT_EQ(store_history_day(*s, e, "01/06/25", day(10)), 1);  // slot 260
  EXPECT_EQ(store_history_day(*s, e, "01/13/24", day(10)), 1);  // a Saturday
  EXPECT_EQ(read("HISTORY.PRC"), prc);
  EXPECT_EQ(history_last_date(e.rec), "        ");

  EXPECT_EQ(store_history_day(*s, e, "01/03/25", day(12)), 0);  // slot 259
  EXPECT_EQ(store_history_day(*s, e, "01/10/24", day(11)), 0);  // an earlier day
  EXPECT_FLOAT_EQ(close_at(e, 259), 12);
  EXPECT_FLOAT_EQ(close_at(e, 2), 11);
  // 01/10/24 was stored after 01/03/25 but is the earlier day, so the last date stays. It follows
  // the latest date held, not the latest call.
  EXPECT_EQ(history_last_date(all()[0].rec), "01/03/25");  // only a later day moves it
  EXPECT_EQ(read("HISTORY.PRC").size(), 260u * 16);
}

TEST_F(History, MovingTheStartDateMovesTheStoredDays) {
  HistoryEntry e = track("AAA", "01/08/24");
  track("BBB", "01/08/24");  // a neighbour block that must not change
  for (int slot : {0, 1, 5, 259}) ASSERT_EQ(write_day(*s, e, slot, day(100.0f + slot)), 0);
  // The last date is set to the day in slot 259 so that the record agrees with the stored days
  // before the move starts.
  set_history_last_date(e.rec, history_slot_date("01/08/24", 259));
  ASSERT_EQ(write_history_entry(*s, e), 0);
  const std::string neighbour = read("HISTORY.PRC").substr(260 * 16);

  // Later by two business days (Wednesday): the first two days are dropped.
  HistoryEntry later = e;
  // 01/10/24 was slot 2, so every day moves down by two: slot 5 goes to 3 and 259 to 257. Slots 0
  // and 1 have nowhere to go, and the two slots freed at the end, 258 and 259, must become blank
  // and not keep old copies. That leaves two of the four days.
  set_history_start_date(later.rec, "01/10/24");
  ASSERT_EQ(change_history_entry(*s, e, later), 0);
  EXPECT_TRUE(std::isnan(close_at(later, 258)));
  EXPECT_FLOAT_EQ(close_at(later, 3), 105);
  EXPECT_FLOAT_EQ(close_at(later, 257), 359);
  int stored = 0;
  for (int i = 0; i < 260; ++i) stored += std::isnan(close_at(later, i)) ? 0 : 1;
  EXPECT_EQ(stored, 2);
  EXPECT_EQ(history_last_date(all()[0].rec), history_slot_date("01/08/24", 259));

  // Earlier by one week: all that fit stay; the last day no longer fits,
  // so the last date goes back to the latest day kept.
  HistoryEntry earlier = all()[0];
  // Five business days earlier moves every day up by five: slot 3 goes to 8, while 257 would
  // become 262, past the last slot 259, and is dropped. The last date can then no longer be
  // 01/03/25 and falls back to slot 8, 01/15/24. The days dropped by the first move do not come
  // back.
  set_history_start_date(earlier.rec, "01/03/24");
  ASSERT_EQ(change_history_entry(*s, later, earlier), 0);
  EXPECT_FLOAT_EQ(close_at(earlier, 8), 105);  // 01/15/24 stays on its day
  EXPECT_TRUE(std::isnan(close_at(earlier, 259)));
  EXPECT_EQ(history_last_date(all()[0].rec), "01/15/24");
  EXPECT_EQ(read("HISTORY.PRC").substr(260 * 16), neighbour);

  // A start date after every stored day clears the last date.
  HistoryEntry past = all()[0];
  set_history_start_date(past.rec, "06/03/24");
  ASSERT_EQ(change_history_entry(*s, earlier, past), 0);
  EXPECT_EQ(history_last_date(all()[0].rec), "        ");
  EXPECT_EQ(read("HISTORY.PRC").substr(0, 260 * 16), std::string(260 * 16, ' '));
}

TEST_F(History, AKillDuringTheStartDateMoveLeavesItAllOrNothing) {
  HistoryEntry e = track("AAA", "01/08/24");
  for (int slot : {0, 3, 100}) ASSERT_EQ(write_day(*s, e, slot, day(50.0f + slot)), 0);
  HistoryEntry later = e;
  set_history_start_date(later.rec, "01/11/24");
  // The state after the change is obtained by letting it run once undisturbed; the files are then
  // put back so that the interrupted runs start from the same point.
  const Files before = files();
  HistoryEntry copy = later;
  ASSERT_EQ(change_history_entry(*s, e, copy), 0);
  const Files after = files();
  put_files(before);
  const int kills = for_each_kill(
      *this,
      [&](System& sys) {
        // Each run gets its own copy of the entry, so nothing a previous run left in it can carry
        // over.
        HistoryEntry moved = later;
        return change_history_entry(sys, e, moved) == 0;
      },
      [&](const KillRun& r) {
        // The helper returns true when the files match the state after the change. A killed run
        // may end in either state, but a run that was not killed must have completed the move.
        const bool whole = expect_before_or_after(files(), before, after);
        if (!r.killed) {
          EXPECT_TRUE(whole);
        }
      });
  // Without this the test would also pass if the change were never interrupted at all.
  EXPECT_GT(kills, 2);
}

TEST_F(History, ADeletedEntryKeepsItsBlockUntilItsRecordIsReused) {
  HistoryEntry a = track("AAA", "01/08/24");
  track("BBB", "01/08/24");
  ASSERT_EQ(write_day(*s, a, 7, day(20)), 0);
  ASSERT_EQ(delete_history_entry(*s, a), 0);
  // Deletion overwrites the whole 53-byte record with x and leaves the other records where they
  // are. Record numbers therefore stay valid, and so do the block positions that depend on them.
  EXPECT_EQ(record("HISTORY.LST", 1, 53), std::string(53, 'x'));
  EXPECT_FLOAT_EQ(close_at(a, 7), 20);  // the block stays
  EXPECT_EQ(count_live_history_entries(*s, *read_history_header(*s)), 1);

  const HistoryEntry c = track("xom", "02/01/24");
  // The new entry takes over record 1 and its block, so neither the count nor HISTORY.PRC grows.
  // The block must be cleared on the way: AAA's price in slot 7 belonged to 01/17/24, but under
  // the start date 02/01/24 the same slot means 02/12/24.
  EXPECT_EQ(c.record, 1);
  EXPECT_EQ(read_history_header(*s)->count, 2);
  EXPECT_TRUE(std::isnan(close_at(c, 7)));  // cleared when reused
  EXPECT_EQ(read("HISTORY.PRC").size(), 2u * 260 * 16);
}

TEST_F(History, AFaultAtAnyStepOfAnAdditionLeavesItAllOrNothing) {
  HistoryEntry a = track("AAA", "01/08/24");
  track("BBB", "01/08/24");
  ASSERT_EQ(write_day(*s, a, 7, day(20)), 0);
  ASSERT_EQ(delete_history_entry(*s, a), 0);
  auto add = [](System& sys) {
    // The disk error dialog is answered with cancel, so an injected fault makes the addition fail
    // at once without waiting for a key.
    sys.files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
    HistoryEntry e;
    e.rec = new_history_entry();
    set_field_text(e.rec, hl::symbol, "xom");
    set_history_start_date(e.rec, "02/01/24");
    return add_history_entry(sys, e) == 0;
  };
  // The addition reuses a deleted record, the harder case: the old block has to be cleared and the
  // record and header written as one change, or a fault could leave xom with AAA's prices.
  const Files before = files();
  ASSERT_TRUE(add(*s));
  const Files after = files();
  put_files(before);
  int befores = 0;
  const int fired = for_each_fault(*this, FaultKind::IoError, fault_ops::any, add, [&](bool ok) {
    const bool is_after = expect_before_or_after(files(), before, after);
    // The result must agree with the disk: success only with the complete new state, failure only
    // with the old one.
    EXPECT_EQ(is_after, ok);
    befores += !is_after;
  });
  EXPECT_GT(fired, 5);
  EXPECT_GT(befores, 5);
}

TEST_F(History, ALowerCaseSymbolStartingWithXIsLive) {
  track("xom", "01/08/24");
  // The deletion mark is all 53 bytes being x. One differing byte, even the last, makes the entry
  // live, so a symbol such as xom is not mistaken for a deleted one.
  Bytes almost(53, 'x');
  almost[52] = ' ';
  EXPECT_FALSE(is_deleted_history_entry(almost));
  EXPECT_TRUE(is_deleted_history_entry(Bytes(53, 'x')));
  EXPECT_EQ(count_live_history_entries(*s, *read_history_header(*s)), 1);
  const std::vector<HistoryEntry> list = history_list(*s, all(), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(history_symbol(list[0].rec), "xom    ");
}

TEST_F(History, TheListKeepsSecuritiesOfTheMasterAndTheIndexOnlyTypeOI) {
  track("BBB", "01/08/24");
  track("AAA", "01/08/24");
  HistoryEntry idx = track("IDX", "01/08/24");
  // track gives every entry type S, so the index option's type is corrected on disk before the
  // index list, asked for with 1, can pick it out.
  set_field_text(idx.rec, hl::type, "OI");
  ASSERT_EQ(write_history_entry(*s, idx), 0);
  track("GONE", "01/08/24");  // not in the security master
  std::string symbols;
  for (const HistoryEntry& e : history_list(*s, all(), 0)) symbols += history_symbol(e.rec);
  EXPECT_EQ(symbols, "AAA    BBB    IDX    ");
  const std::vector<HistoryEntry> index = history_list(*s, all(), 1);
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(history_symbol(index[0].rec), "IDX    ");
}

TEST_F(History, TheCopyFillsMethodZeroEntriesAndReadsARateAsAFloat) {
  set_price("AAA", 10.5, 11, 10, "01/09/24");
  set_price("BBB", 20, 21, 19, "01/09/24");
  // The bond's second slot is its rate, a 4-byte float.
  {
    const SecurityRecord& sec =
        s->portfolio.master.securities[static_cast<std::size_t>(find_security(*s, pad("BND")))];
    Bytes rec = *price_of_security(*s, sec);
    put_text(rec, price_layout::date.offset, 8, "01/09/24");
    put_f64(rec, price_layout::last.offset, 98.5);
    put_text(rec, price_layout::second.offset, 11, "");
    put_f32(rec, price_layout::second.offset, 9.25f);
    ASSERT_EQ(write_price(*s, price_record(sec), rec, 89), 0);
  }
  set_price("xom", 30, 31, 29, "01/05/24");  // before its entry's start
  track("AAA", "01/08/24");
  track("BBB", "01/08/24", '1');  // not a copy entry
  track("BND", "01/08/24");
  track("xom", "01/08/24");
  std::vector<HistoryEntry> list = history_list(*s, all(), 0);
  ASSERT_EQ(copy_current_prices(*s, list), 0);  // no message box: the screen says it
  const std::vector<HistoryEntry> now = all();
  HistoryDay d;
  ASSERT_EQ(read_day(*s, now[0], 1, d), 1);
  EXPECT_FLOAT_EQ(d.close, 10.5f);
  EXPECT_FLOAT_EQ(d.high, 11);
  EXPECT_FLOAT_EQ(d.low, 10);
  EXPECT_EQ(history_last_date(now[0].rec), "01/09/24");
  EXPECT_EQ(read_day(*s, now[1], 1, d), 0);
  EXPECT_EQ(history_last_date(now[1].rec), "        ");
  ASSERT_EQ(read_day(*s, now[2], 1, d), 1);
  EXPECT_FLOAT_EQ(d.close, 98.5f);
  EXPECT_FLOAT_EQ(d.high, 9.25f);
  EXPECT_EQ(history_last_date(now[3].rec), "        ");
}

TEST_F(History, DaysTypedAsTextAndBlanked) {
  HistoryEntry e = track("AAA", "01/08/24");
  // The texts are in the order close, high, low, volume, and a fraction is accepted, so 12 1/4
  // becomes 12.25. Four empty or blank texts make the slot blank again; they do not store zeros.
  ASSERT_EQ(write_day(*s, e, 3, {"12.5", "13", "12 1/4", "1500"}), 0);
  HistoryDay d;
  ASSERT_EQ(read_day(*s, e, 3, d), 1);
  EXPECT_FLOAT_EQ(d.close, 12.5f);
  EXPECT_FLOAT_EQ(d.low, 12.25f);
  EXPECT_FLOAT_EQ(d.volume, 1500);
  ASSERT_EQ(write_day(*s, e, 3, {"", "  ", "", ""}), 0);
  EXPECT_EQ(read_day(*s, e, 3, d), 0);
  EXPECT_EQ(write_day(*s, e, 260, d), -1);
  EXPECT_EQ(read_day(*s, e, -1, d), -1);
}

TEST_F(History, AShortSlotFileReadsBlankAndGrowsWithBlanks) {
  track("AAA", "01/08/24");
  HistoryEntry b = track("BBB", "01/08/24");
  // Only ten slots of AAA's block remain. BBB's slot 5 is slot 265 of the file, at byte 4240, far
  // past the end: reading there gives a blank day and no error, and writing there extends the file
  // to the full 8320 bytes of both blocks.
  write("HISTORY.PRC", std::string(10 * 16, ' '));  // cut short
  HistoryDay d;
  EXPECT_EQ(read_day(*s, b, 5, d), 0);
  ASSERT_EQ(write_day(*s, b, 5, day(3)), 0);
  const std::string prc = read("HISTORY.PRC");
  ASSERT_EQ(prc.size(), 2u * 260 * 16);
  std::string others = prc;
  others.erase(265 * 16, 16);
  EXPECT_EQ(others, std::string(others.size(), ' ')) << "the gap grew with blanks";
  EXPECT_FLOAT_EQ(close_at(b, 5), 3);
}

TEST_F(History, ADamagedNumberOfDaysIsReportedAndNothingIsWritten) {
  check_at_end = false;  // the header is damaged on purpose
  track("AAA", "01/08/24");
  put_record("HISTORY.LST", 0, 53, "999", 10);
  const std::string before = read("HISTORY.LST");
  front.press(key::enter);
  EXPECT_FALSE(read_history_header(*s).has_value());
  HistoryHeader h;
  front.press(key::enter);
  EXPECT_EQ(history_setup(*s, 0, h), key::esc);
  EXPECT_EQ(read("HISTORY.LST"), before);
}

TEST_F(History, TheEntriesThatNeedDataForARange) {
  HistoryEntry a = track("AAA", "01/08/24");
  HistoryEntry b = track("BBB", "01/08/24");
  track("xom", "06/03/24");  // starts after the range
  // A last date equal to the end of the range is enough to leave BBB out. AAA has no last date and
  // needs the data; xom starts on 06/03/24 and has no slot for the range.
  set_history_last_date(b.rec, "01/19/24");  // has the range already
  ASSERT_EQ(write_history_entry(*s, b), 0);
  std::string symbols;
  for (const HistoryEntry& e : entries_needing_data(history_list(*s, all(), 0), "01/15/24",
                                                    "01/19/24"))
    symbols += history_symbol(e.rec);
  EXPECT_EQ(symbols, "AAA    ");
}

TEST_F(History, TheDateRangeTakesWeekdaysInOrder) {
  std::string from = "01/10/24", to = "01/10/24";
  // A Saturday refused (246), then an end before the start (247), then
  // a good range.
  front.type("01/13/24").press(key::tab);
  shot_then(key::enter);
  front.type("01/05/24").press(key::f10);
  shot_then(key::enter);
  front.press(key::tab).type("01/03/24").press(key::f10);
  EXPECT_EQ(history_date_range(*s, from, to), key::f10);
  EXPECT_TRUE(shows(0, line(246)));
  EXPECT_TRUE(shows(1, line(247)));
  EXPECT_TRUE(shows(0, "<F10> CONTINUE   <ESC> CANCEL\u2500")) << "the footer whole";
  EXPECT_EQ(from, "01/03/24");
  EXPECT_EQ(to, "01/05/24");
}

// ------------------------------------------------------------ screens

TEST_F(History, AnEntryAddedOnTheScreenAndADayTyped) {
  remove("HISTORY.LST");
  // The set-up (260 days), the list, F2 and the form.
  front.press(key::f10);
  front.press(key::f2).type("AAA").press(key::enter).press(key::enter).press(key::enter);
  front.type("01/08/24").press(key::f2);
  shot();
  // The day window: down to slot 2, Enter, high, low, close, volume; the
  // close typed as the screens show fractions.
  front.press(key::alt_h).press(key::down).press(key::down).press(key::enter);
  front.type("11").press(key::tab).type("9").press(key::tab).type("10 17/32").press(key::tab);
  front.type("500").press(key::enter);
  shot();
  front.press(key::esc).press(key::esc);
  EXPECT_EQ(price_history(*s, 1, 0), key::esc);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(shows(0, "AAA      S   AAA INC")) << shots[0];
  EXPECT_TRUE(shows(0, "01/08/24")) << shots[0];
  EXPECT_TRUE(shows(1, "01/10/24")) << shots[1];
  const std::vector<HistoryEntry> now = all();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(history_type(now[0].rec), "S ");
  EXPECT_EQ(history_last_date(now[0].rec), "01/10/24");
  HistoryDay d;
  ASSERT_EQ(read_day(*s, now[0], 2, d), 1);
  EXPECT_FLOAT_EQ(d.high, 11);
  EXPECT_FLOAT_EQ(d.low, 9);
  EXPECT_FLOAT_EQ(d.close, 10.53125f);
  EXPECT_FLOAT_EQ(d.volume, 500);
  EXPECT_EQ(s->prices.history_start_date, "01/08/24");
}

TEST_F(History, TheFormRefusesWhatCannotBeTracked) {
  track("BBB", "01/08/24");
  set_history_start_date(all()[0].rec, "01/08/24");
  struct Case { const char* symbol; int index; int message; };
  const Case cases[] = {
      {"ZZZ", 0, 215},  // not a security
      {"BBB", 0, 212},  // tracked already
      {"AAA", 1, 228},  // the index takes type OI only
  };
  // Each refusal leaves the form open, so after Enter has closed the message an Esc is needed to
  // leave it.
  for (const Case& c : cases) {
    shots.clear();
    front.type(c.symbol).press(key::enter);
    shot_then(key::enter);
    front.press(key::esc);
    HistoryEntry e;
    e.rec = new_history_entry();
    EXPECT_EQ(edit_history_entry(*s, e, c.index, true), key::esc);
    EXPECT_TRUE(shows(0, line(c.message))) << c.symbol;
  }
  // A Saturday start date is refused with 246.
  s->prices.history_start_date = "01/13/24";
  front.type("AAA").press(key::f2);
  shot_then(key::enter);
  front.press(key::esc);
  HistoryEntry e;
  e.rec = new_history_entry();
  shots.clear();
  EXPECT_EQ(edit_history_entry(*s, e, 0, true), key::esc);
  EXPECT_TRUE(shows(0, line(246)));
}

TEST_F(History, ALaterStartDateOnTheScreenNeedsF10) {
  HistoryEntry e = track("AAA", "01/08/24");
  ASSERT_EQ(write_day(*s, e, 0, day(5)), 0);
  // Esc has to come first: it leaves the entry unchanged, so the F10 round starts from the same
  // state. After F10 the start is one business day later and the price in slot 0 is dropped; after
  // Esc it is still there.
  for (const KeyCode answer : {key::esc, key::f10}) {
    // F3, to the start date, a later one, F2, the answer to 263.
    front.press(key::f10).press(key::f3).press(key::up).type("01/09/24").press(key::f2);
    shot_then(answer);
    if (answer == key::esc) front.press(key::esc);  // the form, still open
    front.press(key::esc);
    shots.clear();
    EXPECT_EQ(price_history(*s, 1, 0), key::esc);
    EXPECT_TRUE(shows(0, line(263)));
    const HistoryEntry now = all()[0];
    EXPECT_EQ(history_start_date(now.rec), answer == key::f10 ? "01/09/24" : "01/08/24");
    EXPECT_EQ(std::isnan(close_at(now, 0)), answer == key::f10);
  }
}

TEST_F(History, TheModemUpdateStopsWhenNoEntryNeedsTheRange) {
  HistoryEntry e = track("AAA", "01/08/24");
  set_history_last_date(e.rec, "01/10/24");
  ASSERT_EQ(write_history_entry(*s, e), 0);
  std::vector<HistoryEntry> list = history_list(*s, all(), 0);
  // The trading date (01/10/24), the range 01/10/24 to 01/10/24: AAA has it.
  front.press(key::f10).press(key::f10);
  shot_then(key::enter);
  // Both halves of this test return -1, so only the captured screen tells a range already held
  // from a download given up.
  EXPECT_EQ(automatic_history_update(*s, list), -1);
  EXPECT_TRUE(shows(0, line(206)));
  // A range AAA lacks reaches the download: the service chooser, given up.
  shots.clear();
  // Moving the end to 01/11/24 goes one day past AAA's last date, which is enough to make it need
  // data.
  front.press(key::f10).press(key::tab).type("01/11/24").press(key::f10);
  shot_then(key::esc);
  EXPECT_EQ(automatic_history_update(*s, list), -1);
  EXPECT_TRUE(shows(0, "MODEM CONFIGURATION")) << shots[0];
  EXPECT_EQ(history_last_date(all()[0].rec), "01/10/24");
}

// Twelve tracked securities: the list pages as the price list does, Enter
// moves down as Down does, F4 finds by symbol, and after F5 the list is
// read again (its screen tracked one more); Shift-F5 does nothing here.
TEST_F(History, TheListPagesLikeThePriceListAndIsReadAgainAfterF5) {
  for (int i = 1; i <= 12; ++i) {
    const std::string sym = "C" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    make_security(sym);
    track(sym, "01/08/24");
  }
  make_security("D13");
  int f5_runs = 0;
  s->keys.quick_view.f5 = [&] {
    ++f5_runs;
    track("D13", "01/08/24");
    return static_cast<KeyCode>(key::esc);
  };
  const ListStep steps[] = {
      {key::pgdn, "C03", "C03"}, {key::pgdn, "C03", "C03"},  // the last full page
      {key::enter, "C03", "C04"}, {key::down, "C03", "C05"}, {key::pgup, "C01", "C01"},
      {key::end, "C03", "C12"},   {key::home, "C01", "C01"}, {key::f4, "C01", "C07"},
      {key::shift_f5, "C01", "C07"}, {key::f5, "C01", "C07"}, {key::end, "C04", "D13"},
  };
  front.press(key::f10).press(key::f10);  // the set-up, the option list
  script_list_steps(steps, 7, 4);
  front.press(key::esc);
  EXPECT_EQ(price_history(*s, 1, 0), key::esc);
  EXPECT_TRUE(front.script_done());
  EXPECT_EQ(f5_runs, 1);
}

// An entry added with F2 is the current one afterwards, also when it sorts
// after every entry the list held.
TEST_F(History, AnAddedEntryIsCurrentEvenWhenItSortsLast) {
  for (const char* sym : {"C01", "C02", "C03"}) {
    make_security(sym);
    track(sym, "01/08/24");
  }
  make_security("D13");
  front.press(key::f10).press(key::f10);  // the set-up, the option list
  front.press(key::f2).type("D13").press(key::enter).press(key::enter).press(key::enter);
  front.type("01/08/24").press(key::f2);
  std::string lit = "?";
  front.check([&lit](const VideoMemory& v) {
    for (int r = 7; r < 17; ++r)
      if (row_attrs(v, r, 4, 1) == "4F") lit = row_bytes(v, r, 4, 3);
  });
  front.press(key::esc);
  EXPECT_EQ(price_history(*s, 1, 0), key::esc);
  EXPECT_EQ(lit, "D13");
}

// The day window opens on the last day stored and scrolls by the list
// rule; neither F4 nor a quick-view key does anything in it.
TEST_F(History, TheDayWindowStartsOnTheLastDayStored) {
  HistoryEntry e = track("AAA", "01/08/24");
  ASSERT_EQ(write_day(*s, e, 9, day(5)), 0);
  set_history_last_date(e.rec, history_slot_date("01/08/24", 9));
  std::vector<std::string> lit;
  auto lit_date = [&](const VideoMemory& v) {
    for (int r = 0; r < 25; ++r)
      if (row_attrs(v, r, 13, 1) == "4F") lit.push_back(row_bytes(v, r, 12, 8));
  };
  front.check(lit_date).press(key::pgdn).check(lit_date).press(key::f4).check(lit_date);
  front.press(key::f5).check(lit_date).press(key::esc);
  EXPECT_EQ(history_day_window(*s, e), key::esc);
  EXPECT_TRUE(front.script_done());
  const std::string on9 = history_slot_date("01/08/24", 9);
  const std::string on21 = history_slot_date("01/08/24", 21);
  EXPECT_EQ(lit, (std::vector<std::string>{on9, on21, on21, on21}));
}

TEST_F(History, DeleteNeedsAltDTwice) {
  track("AAA", "01/08/24");
  track("BBB", "01/08/24");
  front.press(key::f10);                          // the option list
  front.press(key::alt_d).press(key::esc);        // not confirmed
  // The Esc above cancelled the first Alt-D, so two fresh ones are needed here. BBB stays in
  // record 2 and does not move up into the freed record.
  front.press(key::alt_d).press(key::alt_d);      // confirmed: AAA goes
  front.press(key::esc);
  EXPECT_EQ(price_history(*s, 1, 0), key::esc) << "the option list, then the history";
  EXPECT_EQ(record("HISTORY.LST", 1, 53), std::string(53, 'x'));
  EXPECT_EQ(record("HISTORY.LST", 2, 53).substr(0, 3), "BBB");
}

}  // namespace
}  // namespace orx::test
