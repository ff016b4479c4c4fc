// Damaged files and failing disks: a corrupted chain never hangs a walk
// and never makes a change worse; a fault at any step of a change leaves
// the files as they were before it or as they are after it.
#include <map>
#include <random>

#include "platform/faults.h"
#include "portfolio/master_fixture.h"
#include "portfolio/screen_common.h"
#include "support/fault_rerun.h"
#include "support/kill_rerun.h"
#include "ui/window.h"

namespace orx::test {
namespace {

// These tests damage the files on purpose: the changes they make after
// the damage are checked by what the program reports, not by orx-check.
class MasterDamage : public MasterTest {
 public:
  MasterDamage() { check_after_changes = false; }
};

// Overwrites the i16 at offset of record n of a file.
void poke_i16(MasterTest& t, const std::string& name, int length, int n, int offset, int value) {
  std::string all = t.read(name);
  all.replace(static_cast<std::size_t>(n * length + offset), 2, i16(value));
  t.write(name, all);
}

TEST_F(MasterDamage, BrokenLinksStopTheWalkWithAReason) {
  struct Case {
    const char* what;
    int record;  // -1: the header
    int offset;
    int value;
    std::size_t loaded;
    const char* reason;
  };
  // The list is A(0) B(1) C(2) D(3).
  const Case cases[] = {
      {"next comes back", 2, 66, 0, 3, "loops"},
      {"next outside the file", 1, 66, 40, 2, "outside"},
      {"prev does not point back", 2, 64, 0, 2, "link back"},
      {"a wrong own number", 3, 68, 1, 3, "carries"},
      {"tail elsewhere", -1, 4, 1, 4, "ends at"},
      {"head outside", -1, 2, 9, 0, "outside"},
      {"count too small", -1, 0, 2, 2, "outside"},
  };
  for (const char* sym : {"A", "B", "C", "D"}) ASSERT_EQ(add_sec(sym), MasterResult::ok);
  const std::string dat = read("symbol.dat");
  const std::string inf = read("symbol.inf");
  for (const Case& c : cases) {
    write("symbol.dat", dat);
    write("symbol.inf", inf);
    if (c.record < 0) poke_i16(*this, "symbol.inf", 10, 0, c.offset, c.value);
    else poke_i16(*this, "symbol.dat", 80, c.record, c.offset, c.value);
    restart();
    EXPECT_EQ(load_securities(*s), MasterResult::damaged) << c.what;
    EXPECT_EQ(s->portfolio.master.securities.size(), c.loaded) << c.what;
    EXPECT_NE(s->portfolio.master.damage.find(c.reason), std::string::npos) << c.what << ": " << s->portfolio.master.damage;
    EXPECT_EQ(verify_security_list(*s), MasterResult::damaged) << c.what;
    // No change is made to a damaged list.
    const std::string now = read("symbol.dat");
    EXPECT_NE(add_sec("E"), MasterResult::ok) << c.what;
    EXPECT_EQ(read("symbol.dat"), now) << c.what;
  }
}

TEST_F(MasterDamage, MoreSecuritiesThanTheCapacityLoadTheFirstOnes) {
  for (const char* sym : {"A", "B", "C"}) ASSERT_EQ(add_sec(sym), MasterResult::ok);
  write_capacities(20, 2, 2000, 500, 20);
  restart();
  EXPECT_EQ(symbols(), (std::vector<std::string>{"A      ", "B      "}));
  EXPECT_NE(s->portfolio.master.damage.find("more than 2"), std::string::npos);
}

TEST_F(MasterDamage, StartUpShowsTheDamageAndGoesOn) {
  ASSERT_EQ(add_port("P1"), MasterResult::ok);
  for (const char* sym : {"A", "B"}) ASSERT_EQ(add_sec(sym), MasterResult::ok);
  poke_i16(*this, "symbol.dat", 80, 1, 66, 1);  // B's next is B
  restart();
  init_display(*s);
  open_base_window(*s);
  std::string shown;
  EXPECT_EQ(load_master_lists(*s), 0);
  EXPECT_NE(s->portfolio.master.damage.find("comes back"), std::string::npos);
  front.check([&](const VideoMemory& v) { shown = screen_text(v); }).press(13);
  show_master_damage(*s);
  EXPECT_NE(shown.find("comes back"), std::string::npos) << shown;
  EXPECT_EQ(s->portfolio.master.portfolios.size(), 1u);
  EXPECT_EQ(symbols(), (std::vector<std::string>{"A      ", "B      "}));
  EXPECT_EQ(s->portfolio.current_portfolio, -1);
}

// Random corruption of links and header fields: every walk ends, every
// change either works or reports the damage, and nothing crashes.
TEST_F(MasterDamage, CorruptedLinksNeverHangTheList) {
  for (int i = 0; i < 12; ++i) ASSERT_EQ(add_sec("S" + std::to_string(10 + i)), MasterResult::ok);
  select_security(*s, -1);
  ASSERT_EQ(delete_security(*s, 3), MasterResult::ok);
  ASSERT_EQ(delete_security(*s, 7), MasterResult::ok);
  const std::string dat = read("symbol.dat");
  const std::string inf = read("symbol.inf");
  std::mt19937 rng(1987);
  const int link_offsets[] = {64, 66, 68};
  for (int round = 0; round < 300; ++round) {
    write("symbol.dat", dat);
    write("symbol.inf", inf);
    const int pokes = 1 + static_cast<int>(rng() % 3);
    for (int p = 0; p < pokes; ++p) {
      const int value = static_cast<int>(rng() % 16) - 2;  // -2 .. 13, around the 12 records
      if (rng() % 4 == 0) {
        poke_i16(*this, "symbol.inf", 10, 0, static_cast<int>(rng() % 4) * 2, value);
      } else {
        poke_i16(*this, "symbol.dat", 80, static_cast<int>(rng() % 12),
                 link_offsets[rng() % 3], value);
      }
    }
    restart();
    const MasterResult loaded = load_securities(*s);
    ASSERT_TRUE(loaded == MasterResult::ok || loaded == MasterResult::damaged) << round;
    ASSERT_LE(s->portfolio.master.securities.size(), 12u) << round;
    const MasterResult verified = verify_security_list(*s);
    ASSERT_TRUE(verified == MasterResult::ok || verified == MasterResult::damaged) << round;
    const MasterResult added = add_sec("NEW");
    ASSERT_TRUE(added == MasterResult::ok || added == MasterResult::damaged ||
                added == MasterResult::duplicate_symbol || added == MasterResult::file_error)
        << round;
    if (verified == MasterResult::ok && added == MasterResult::ok) {
      EXPECT_EQ(verify_security_list(*s), MasterResult::ok) << round;
    }
    if (s->portfolio.master.securities.size() > 1) {
      select_security(*s, -1);
      const MasterResult deleted = delete_security(*s, 1);
      ASSERT_NE(deleted, MasterResult::not_found) << round;
    }
  }
}

class MasterFaults : public MasterTest {
 protected:
  // Runs `change` with the Nth disk operation failing, N = 1, 2, ... until
  // no fault fires; `check(ok)` looks at the files from a fresh start.
  template <class Change, class Check>
  void every_fault(Change change, Check check, bool persistent = false) {
    const int runs = for_each_fault(
        *this, FaultKind::IoError, fault_ops::any,
        [&](System&) {
          const MasterResult r = change();
          EXPECT_TRUE(r == MasterResult::ok || r == MasterResult::file_error)
              << "gives " << static_cast<int>(r) << " " << s->portfolio.master.damage;
          return r == MasterResult::ok;
        },
        [&](bool ok) {
          EXPECT_EQ(verify_security_list(*s), MasterResult::ok) << s->portfolio.master.damage;
          check(ok);
        },
        persistent);
    EXPECT_GT(runs, 5);
  }
};

TEST_F(MasterFaults, AnInsertIsAllOrNothing) {
  ASSERT_EQ(add_port("P1"), MasterResult::ok);
  ASSERT_EQ(add_port("P2"), MasterResult::ok);
  for (const char* sym : {"AAA", "CCC", "EEE"}) ASSERT_EQ(add_sec(sym), MasterResult::ok);
  select_security(*s, -1);
  ASSERT_EQ(delete_security(*s, 1), MasterResult::ok);  // the insert reuses record 1
  const Files start = files();
  for (bool persistent : {false, true}) {
    put_files(start);  // the last run of the loop before added BBB
    every_fault([&] { return add_sec("BBB"); },
                [&](bool ok) {
                  const std::vector<std::string> before = {"AAA    ", "EEE    "};
                  const std::vector<std::string> after = {"AAA    ", "BBB    ", "EEE    "};
                  EXPECT_EQ(symbols(), ok ? after : before);
                  if (!ok) return;
                  EXPECT_EQ(record("P1.sym", 1, 160).substr(0, 7), "BBB    ");
                  EXPECT_EQ(record("P2.sym", 1, 160).substr(0, 7), "BBB    ");
                  EXPECT_EQ(record("price.cur", 1, 260).substr(3, 7), "BBB    ");
                },
                persistent);
  }
}

// A security added touches symbol.dat, symbol.inf, price.cur and every
// portfolio's .sym.  Killed at every write of it, the next start finds it
// wholly there or wholly absent, byte for byte.
TEST_F(MasterFaults, AKilledInsertLeavesTheSecurityWhollyThereOrWhollyAbsent) {
  ASSERT_EQ(add_port("P1"), MasterResult::ok);
  ASSERT_EQ(add_port("P2"), MasterResult::ok);
  for (const char* sym : {"AAA", "CCC", "EEE"}) ASSERT_EQ(add_sec(sym), MasterResult::ok);
  select_security(*s, -1);
  ASSERT_EQ(delete_security(*s, 1), MasterResult::ok);  // the insert reuses record 1
  const Files before = files();
  ASSERT_EQ(add_sec("BBB"), MasterResult::ok);
  const Files after = files();
  put_files(before);

  int wholly_there = 0, wholly_absent = 0;
  const int kills = for_each_kill(
      *this, [&](System&) { return add_sec("BBB") == MasterResult::ok; },
      [&](const KillRun& run) {
        const bool there = expect_before_or_after(files(), before, after);
        ++(there ? wholly_there : wholly_absent);
        EXPECT_EQ(symbols(), there ? (std::vector<std::string>{"AAA    ", "BBB    ", "EEE    "})
                                   : (std::vector<std::string>{"AAA    ", "EEE    "}));
        EXPECT_EQ(verify_security_list(*s), MasterResult::ok) << s->portfolio.master.damage;
        EXPECT_TRUE(there || run.killed) << "the insert that ran to its end is kept";
      });
  EXPECT_GT(kills, 8);  // the journal appends, the writes of four files, the syncs
  EXPECT_GT(wholly_absent, 0);
  EXPECT_GT(wholly_there, 0);
}

TEST_F(MasterFaults, APortfolioDeleteIsAllOrNothing) {
  ASSERT_EQ(add_sec("AAA"), MasterResult::ok);
  for (const char* c : {"P1", "P2", "P3"}) ASSERT_EQ(add_port(c), MasterResult::ok);
  every_fault([&] { return delete_portfolio(*s, find_portfolio(*s, "P1")); },
              [&](bool ok) {
                EXPECT_EQ(portfolio_codes(), ok ? (std::vector<std::string>{"P2  ", "P3  "})
                                                : (std::vector<std::string>{"P1  ", "P2  ", "P3  "}));
                EXPECT_EQ(exists("P1.sym"), !ok);
                EXPECT_EQ(exists("P1.typ"), !ok);
                EXPECT_TRUE(exists("P3.sym"));
              });
}

TEST_F(MasterFaults, AnAccountRenameIsAllOrNothing) {
  for (const char* c : {"AA", "BB"}) ASSERT_EQ(add_acct(c), MasterResult::ok);
  std::string cash(2 * 160, ' ');
  for (int r = 0; r < 2; ++r) {
    cash.replace(static_cast<std::size_t>(r) * 160, 4, "AA  ");
    cash.replace(static_cast<std::size_t>(r) * 160 + 147, 6, i16(r == 0 ? -1 : 0) + i16(r == 0 ? 1 : -1) + i16(r));
  }
  write("cash.tr", cash);
  AccountRecord aa = s->portfolio.master.accounts[0];
  set_first_cash(aa, 0);
  set_last_cash(aa, 1);
  ASSERT_EQ(write_account(*s, aa), 0);
  set_cash_count(s->portfolio.master.cash_header, 2);
  ASSERT_EQ(write_cash_header(*s), 0);
  restart();
  every_fault(
      [&] {
        AccountRecord edited = s->portfolio.master.accounts[0];
        set_code(edited, "ZZ");
        return change_account(*s, 0, edited);
      },
      [&](bool ok) {
        const std::string code_now = ok ? "ZZ  " : "AA  ";
        EXPECT_EQ(account_codes(), ok ? (std::vector<std::string>{"BB  ", "ZZ  "})
                                      : (std::vector<std::string>{"AA  ", "BB  "}));
        EXPECT_EQ(record("cash.tr", 0, 160).substr(0, 4), code_now);
        EXPECT_EQ(record("cash.tr", 1, 160).substr(0, 4), code_now);
      });
}

// A rename or remove of a portfolio's files that fails asks the user;
// Retry goes on with the change, Cancel undoes all the unit had written.
TEST_F(MasterFaults, AFailedRenameOrRemoveAsksAndCancelUndoesTheChange) {
  ASSERT_EQ(add_sec("AAA"), MasterResult::ok);
  for (const char* c : {"OLD", "P2"}) ASSERT_EQ(add_port(c), MasterResult::ok);
  const Files start = files();
  struct Case {
    const char* what;
    std::uint32_t op;
    int nth;               // the failing call of that kind
    char answer;
    const char* asked_about;
  };
  const Case cases[] = {
      {"rename, cancelled", fault_ops::rename, 1, 'C', "OLD.sym"},
      {"rename, retried", fault_ops::rename, 2, 'R', "OLD.typ"},
      {"remove, cancelled", fault_ops::remove, 2, 'C', "OLD.typ"},  // after OLD.sym went
      {"remove, retried", fault_ops::remove, 1, 'R', "OLD.sym"},
  };
  for (const Case& c : cases) {
    put_files(start);
    std::vector<std::string> asked;
    s->files.dialog = [&](bool, std::string_view name, std::string_view) {
      asked.emplace_back(name);
      return c.answer;
    };
    pc->faults.arm(c.nth, FaultKind::IoError, c.op);
    const int old = find_portfolio(*s, "OLD");
    MasterResult r = MasterResult::ok;
    if (c.op == fault_ops::rename) {
      PortfolioRecord edited = s->portfolio.master.portfolios[static_cast<std::size_t>(old)];
      set_code(edited, "NEW");
      r = change_portfolio(*s, old, edited);
    } else {
      r = delete_portfolio(*s, old);
    }
    ASSERT_TRUE(pc->faults.fired()) << c.what;
    pc->faults.disarm();
    ASSERT_EQ(asked.size(), 1u) << c.what;
    EXPECT_TRUE(asked[0].ends_with(c.asked_about)) << c.what << ": " << asked[0];
    if (c.answer == 'C') {
      EXPECT_EQ(r, MasterResult::file_error) << c.what;
      EXPECT_EQ(files(), start) << c.what << ": the unit is rolled back";
      EXPECT_EQ(portfolio_codes(), (std::vector<std::string>{"OLD ", "P2  "})) << c.what;
    } else {
      EXPECT_EQ(r, MasterResult::ok) << c.what;
      EXPECT_FALSE(exists("OLD.sym") || exists("OLD.typ")) << c.what;
      const bool renamed = c.op == fault_ops::rename;
      EXPECT_EQ(exists("NEW.sym") && exists("NEW.typ"), renamed) << c.what;
      EXPECT_EQ(portfolio_codes(), renamed ? (std::vector<std::string>{"NEW ", "P2  "})
                                           : (std::vector<std::string>{"P2  "}))
          << c.what;
    }
  }
}

// A type table is written whole inside its unit, or not at all: not when
// the unit cannot begin (the journal cannot be made), nor when a write of
// it fails half-way.
TEST_F(MasterFaults, ATypeTableSaveIsAllOrNothing) {
  ASSERT_EQ(add_port("P1"), MasterResult::ok);
  const Files start = files();
  for (const bool journal_blocked : {true, false}) {
    put_files(start);
    if (journal_blocked) {
      std::filesystem::create_directory(dir + "/ORMELUX.JNL");  // no journal can be read or made
      restart();
    }
    ASSERT_EQ(select_portfolio(*s, 0), MasterResult::ok);
    for (TypeRecord& t : s->portfolio.master.types) set_included(t, false);
    if (!journal_blocked) pc->faults.arm(2, FaultKind::IoError, fault_ops::write, false, ".typ");
    EXPECT_EQ(save_type_table(*s), -1) << journal_blocked;
    pc->faults.disarm();
    EXPECT_EQ(read("P1.typ"), start.at("P1.typ")) << journal_blocked;
    std::filesystem::remove_all(dir + "/ORMELUX.JNL");
  }
}

// verify_security_list under a failing disk at every step: a clean result,
// never a bound of -1 taken for a size.
TEST_F(MasterFaults, VerifyingTheListOnAFailingDiskEndsCleanly) {
  for (const char* sym : {"AAA", "BBB", "CCC"}) ASSERT_EQ(add_sec(sym), MasterResult::ok);
  select_security(*s, -1);
  ASSERT_EQ(delete_security(*s, 1), MasterResult::ok);  // a free chain to walk too
  for (const bool persistent : {false, true}) {
    count_down_faults([&](int n) {
      pc->faults.arm(n, FaultKind::IoError, fault_ops::any, persistent);
      const MasterResult r = verify_security_list(*s);
      const bool fired = pc->faults.fired();
      pc->faults.disarm();
      EXPECT_TRUE(r == MasterResult::ok || r == MasterResult::file_error);
      if (!fired) {
        EXPECT_EQ(r, MasterResult::ok);
      }
      return fired;
    }, 200);
  }
}

// A code in port.inf that cannot name a file inside the data directory (a
// damaged or foreign file) is reported when the list loads, and none of
// that portfolio's files is ever opened, renamed or removed.
TEST_F(MasterDamage, ACodeThatCannotNameAFileLeavesItsFilesAlone) {
  ASSERT_EQ(add_sec("A"), MasterResult::ok);
  ASSERT_EQ(add_port("GOOD"), MasterResult::ok);
  ASSERT_EQ(add_port("BAD"), MasterResult::ok);
  // What such a code would reach: X\Q.sym and X\Q.typ in a subdirectory.
  std::filesystem::create_directory(dir + "/X");
  write("X/Q.sym", read("BAD.sym"));
  write("X/Q.typ", read("BAD.typ"));
  const std::string port = read("port.inf");
  int added = 0;
  for (const char* bad : {"X\\Q", "..\\Q", "C:Q", "X/Q"}) {
    std::string damaged = port;
    damaged.replace(120, 4, pad(bad, 4));
    write("port.inf", damaged);
    restart();
    EXPECT_EQ(load_portfolios(*s), MasterResult::damaged) << bad;
    EXPECT_NE(s->portfolio.master.damage.find(std::string("\"") + pad(bad, 4) + "\""), std::string::npos)
        << s->portfolio.master.damage;
    ASSERT_EQ(portfolio_codes().size(), 2u) << bad;
    const int i = find_portfolio(*s, pad(bad, 4));
    ASSERT_GE(i, 0) << bad;

    EXPECT_EQ(select_portfolio(*s, i), MasterResult::unusable_portfolio) << bad;
    EXPECT_EQ(s->portfolio.current_portfolio, -1) << bad;
    EXPECT_EQ(delete_portfolio(*s, i), MasterResult::unusable_portfolio) << bad;
    PortfolioRecord renamed = s->portfolio.master.portfolios[static_cast<std::size_t>(i)];
    set_code(renamed, "NEW");
    EXPECT_EQ(change_portfolio(*s, i, renamed), MasterResult::unusable_portfolio) << bad;
    EXPECT_LT(write_holding(*s, i, new_holding_record(s->portfolio.master.securities[0])), 0) << bad;
    EXPECT_NE(result_text(MasterResult::unusable_portfolio), "");
    // A new security reaches the good portfolio's holdings only.
    ASSERT_EQ(add_sec("B" + std::to_string(++added)), MasterResult::ok);
    EXPECT_EQ(read("port.inf"), damaged) << bad;
    EXPECT_EQ(read("X/Q.sym"), read("BAD.sym")) << bad;
    EXPECT_EQ(read("X/Q.typ"), read("BAD.typ")) << bad;
    EXPECT_FALSE(exists("NEW.sym")) << bad;
    EXPECT_FALSE(std::filesystem::exists(dir + "/../Q.sym")) << bad;
    EXPECT_EQ(select_portfolio(*s, find_portfolio(*s, "GOOD")), MasterResult::ok) << bad;
    EXPECT_EQ(s->portfolio.master.holdings.size(), s->portfolio.master.securities.size()) << bad;
  }
}

}  // namespace
}  // namespace orx::test
