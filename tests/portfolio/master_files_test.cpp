// The master files on disk: capacities, the portfolio, security, holding,
// price and type records byte for byte, the sorted list with its free
// chain, and everything found again by a fresh start on the same files.
#include "portfolio/master_fixture.h"
#include "platform/faults.h"
#include "portfolio/master_io.h"

namespace orx::test {
namespace {

// Bytes of text laid over a blank record at an offset.
std::string lay(std::string rec, std::size_t offset, const std::string& bytes) {
  // The same number of bytes is taken out as put in, so a record keeps its length as long as
  // offset plus the text stays inside it. Text running past the end would make the record longer.
  rec.replace(offset, bytes.size(), bytes);
  return rec;
}

// Builds the 80 bytes expected for one record of symbol.dat. The type goes in unpadded, so callers
// must pass exactly two characters ("S ", not "S"), or every later field shifts.
std::string security_bytes(const std::string& sym, const std::string& type, const std::string& name,
                           int number, int prev, int next) {
  // The text fields and blanks take 7 + 2 + 25 + 3 + 23 = 60 bytes, so the numbers start at 60:
  // price record at 60, prev at 64, next at 66 and own number at 68. A new security's price record
  // has the security's own number, which is why number appears twice.
  return pad(sym, 7) + type + pad(name, 25) + "YES" + std::string(23, ' ') + i16(number) +
         i16(-1) + i16(prev) + i16(next) + i16(number) + std::string(10, ' ');
}

// Builds the 160 bytes expected for a holding with nothing held. It starts from blanks, so every
// byte that is not laid over below must be a blank in the file as well.
std::string holding_bytes(const std::string& sym, const std::string& type, const std::string& name,
                          int number) {
  std::string h(160, ' ');
  h = lay(h, 0, pad(sym, 7) + type + pad(name, 25));
  // The amounts must be real zeros of eight bytes each, not blanks. The first one starts at 34,
  // right after symbol, type and name (7 + 2 + 25).
  for (std::size_t off : {34u, 57u, 68u, 79u, 98u, 118u}) h = lay(h, off, f64(0.0));
  // The links are -1 because 0 is a valid record number and would point at a real record.
  h = lay(h, 131, i16(-1) + i16(-1));
  return lay(h, 143, i16(number));
}

// The 10 bytes of symbol.inf. count is the number of records in symbol.dat including freed ones,
// so a delete leaves it as it is: three securities with record 1 deleted give 3, 0, 2, 1. A head,
// tail or free head of -1 means there is none.
std::string header_bytes(int count, int head, int tail, int free_head) {
  return i16(count) + i16(head) + i16(tail) + i16(free_head) + i16(0);
}

using MasterFiles = MasterTest;

TEST_F(MasterFiles, CapacitiesAreReadFromMemoryInf) {
  struct Case {
    const char* text;
    int result;
    Capacities expect;
  };
  // The five lines are portfolios, securities, lots, cash per account and accounts, in that order.
  // Zero is accepted and 99999 is cut to 32767, while a negative number, a word or a missing line
  // fails the whole read.
  const Case cases[] = {
      {"20\n500\n2000\n500\n20\n", 0, {20, 500, 2000, 500, 20}},
      {"  3\r\n 40 \r\n0\n7\n99999\n", 0, {3, 40, 0, 7, 32767}},  // blanks, CR LF, cut to i16
      {"20\n500\n2000\n500\n", -1, {}},                             // a line short
      {"20\nmany\n2000\n500\n20\n", -1, {}},                         // not a number
      {"20\n-5\n2000\n500\n20\n", -1, {}},
  };
  for (const Case& c : cases) {
    write("memory.inf", c.text);
    // Cleared for each case, so values left by the case before cannot make this one pass.
    s->portfolio.master.capacity = Capacities{};
    EXPECT_EQ(compute_capacities(*s), c.result) << c.text;
    if (c.result == 0) {
      const Capacities& got = s->portfolio.master.capacity;
      EXPECT_EQ(got.portfolios, c.expect.portfolios);
      EXPECT_EQ(got.securities, c.expect.securities);
      EXPECT_EQ(got.lots, c.expect.lots);
      EXPECT_EQ(got.cash_per_account, c.expect.cash_per_account);
      EXPECT_EQ(got.accounts, c.expect.accounts);
    }
  }
  // A missing file is reported in the same way as a malformed one.
  std::filesystem::remove(dir + "/memory.inf");
  EXPECT_EQ(compute_capacities(*s), -1);
}

TEST_F(MasterFiles, NewPortfolioWritesItsRecordTypesAndHoldings) {
  // Line i of the template is record i as it stands: blank totals stay
  // blank, a number the template holds is kept, a short line ends in blanks.
  std::string tmpl = type_template();
  const std::string filled = lay(type_line(5), 40, "ABCDEFGH");
  tmpl.replace(5 * 81, 80, filled);
  // This makes the line shorter than 80. It is the last of the 36 lines, so no line that is still
  // to be addressed by its offset moves.
  tmpl.replace(35 * 81, 80, "ZZShort");
  write("type.inf", tmpl);
  // The security is there before the portfolio, so making the portfolio has to build its holding
  // from the existing list.
  ASSERT_EQ(add_sec("XYZ", "B ", "Xyz Bonds"), MasterResult::ok);
  ASSERT_EQ(add_port("A B ", "Growth"), MasterResult::ok);

  // The fields add up to 120 bytes: 4 + 18 + 1 + 3 + 5 + 74 + 3 bring the portfolio's own record
  // number to offset 108, and 10 blanks follow it.
  EXPECT_EQ(read("port.inf"), pad("A B ", 4) + pad("Growth", 18) + "R" + "   " + "12/31" +
                                  std::string(74, ' ') + "YES" + i16(0) + std::string(10, ' '));
  // The blanks of the code leave the file names.
  ASSERT_TRUE(exists("AB.typ"));
  ASSERT_TRUE(exists("AB.sym"));
  const std::string typ = read("AB.typ");
  ASSERT_EQ(typ.size(), 36u * 80u);
  for (int i = 0; i < 36; ++i) {
    const std::string expect = i == 5 ? filled : i == 35 ? pad("ZZShort", 80) : type_line(i);
    EXPECT_EQ(typ.substr(static_cast<std::size_t>(i) * 80, 80), expect) << "type " << i;
  }
  EXPECT_EQ(read("AB.sym"), holding_bytes("XYZ", "B ", "Xyz Bonds", 0));
}

TEST_F(MasterFiles, PortfolioChecksAndDuplicates) {
  PortfolioRecord r = new_portfolio_record();
  EXPECT_EQ(add_portfolio(*s, r), MasterResult::blank_portfolio_code);
  // A code that starts with a blank counts as a blank code, even with letters after it.
  set_code(r, " AB");
  EXPECT_EQ(add_portfolio(*s, r), MasterResult::blank_portfolio_code);
  // The code names files: nothing that leads out of the directory or
  // makes a name the disk cannot hold.
  for (const char* bad : {"A\\B", "..", "A/B", "C:", "A*", "A.B", "A?"}) {
    set_code(r, bad);
    EXPECT_EQ(add_portfolio(*s, r), MasterResult::bad_portfolio_code) << bad;
  }
  EXPECT_NE(result_text(MasterResult::bad_portfolio_code), "");
  // A good code from here on, so that the results below come from the year end and the type.
  set_code(r, "AB");
  for (const char* bad : {"ab/cd", "13/01", "02/30", "     "}) {
    set_year_end(r, bad);
    EXPECT_EQ(add_portfolio(*s, r), MasterResult::bad_year_end) << bad;
  }
  // February 29 is accepted without a year to check it against. The result below shows this: the
  // year end passes and the type is what gets refused.
  set_year_end(r, "02/29");
  set_portfolio_type(r, 'X');
  EXPECT_EQ(add_portfolio(*s, r), MasterResult::bad_portfolio_type);
  EXPECT_EQ(message_line(MasterResult::bad_portfolio_type), 210);

  ASSERT_EQ(add_port("AB"), MasterResult::ok);
  // The refused duplicates must leave port.inf byte for byte as it is here.
  const std::string before = read("port.inf");
  EXPECT_EQ(add_port("AB"), MasterResult::duplicate_portfolio);
  // "A B" would share AB.sym and AB.typ, "ab" too on a case-blind disk.
  EXPECT_EQ(add_port("A B"), MasterResult::duplicate_portfolio);
  EXPECT_EQ(add_port("ab"), MasterResult::duplicate_portfolio);
  EXPECT_EQ(read("port.inf"), before);
  EXPECT_EQ(message_line(MasterResult::duplicate_portfolio), 0);  // dropped silently

  // The limit of two portfolios is read at the start, hence the restart. AB is already stored, so
  // CD fills the table and EF is refused.
  write_capacities(2, 500, 2000, 500, 20);
  restart();
  ASSERT_EQ(add_port("CD"), MasterResult::ok);
  EXPECT_TRUE(portfolio_table_full(*s));
  EXPECT_EQ(add_port("EF"), MasterResult::portfolio_table_full);
  EXPECT_EQ(message_line(MasterResult::portfolio_table_full), 238);
}

TEST_F(MasterFiles, PortfoliosLoadSortedAndDeleteClosesTheGap) {
  // Records are handed out in the order of adding, CC 0, AA 1 and BB 2, while the table in memory
  // is sorted by code. The checks below depend on the two orders being different.
  for (const char* c : {"CC", "AA", "BB"}) ASSERT_EQ(add_port(c), MasterResult::ok);
  EXPECT_EQ(portfolio_codes(), (std::vector<std::string>{"AA  ", "BB  ", "CC  "}));
  ASSERT_EQ(select_portfolio(*s, find_portfolio(*s, "CC")), MasterResult::ok);

  // AA is record 1 of port.inf: BB moves down to it.
  ASSERT_EQ(delete_portfolio(*s, find_portfolio(*s, "AA")), MasterResult::ok);
  EXPECT_FALSE(exists("AA.sym"));
  EXPECT_FALSE(exists("AA.typ"));
  EXPECT_EQ(record("port.inf", 0, 120).substr(0, 4), "CC  ");
  EXPECT_EQ(record("port.inf", 1, 120).substr(0, 4), "BB  ");
  // A record that moves must also have its own number at offset 108 rewritten, here from 2 to 1,
  // or it would no longer match its place in the file.
  EXPECT_EQ(record("port.inf", 1, 120).substr(108, 2), i16(1));
  // The file is not made shorter: the place BB left is filled with blanks.
  EXPECT_EQ(record("port.inf", 2, 120), std::string(120, ' '));
  EXPECT_EQ(current_portfolio_code(*s), "CC  ");  // still the current one

  // Unlike a current security, a current portfolio can be deleted. Its type table then goes from
  // memory with it, and no portfolio is current.
  ASSERT_EQ(delete_portfolio(*s, find_portfolio(*s, "CC")), MasterResult::ok);
  EXPECT_EQ(s->portfolio.current_portfolio, -1);
  EXPECT_TRUE(s->portfolio.master.types.empty());
  ASSERT_EQ(delete_portfolio(*s, 0), MasterResult::ok);
  EXPECT_EQ(record("port.inf", 0, 120), std::string(120, ' '));
  // The records in port.inf are all blank now, and a blank record must not load as a portfolio.
  restart();
  EXPECT_TRUE(s->portfolio.master.portfolios.empty());
}

TEST_F(MasterFiles, ChangedPortfolioCodeRenamesItsFiles) {
  ASSERT_EQ(add_sec("XYZ"), MasterResult::ok);
  ASSERT_EQ(add_port("OLD"), MasterResult::ok);
  ASSERT_EQ(add_port("ZED"), MasterResult::ok);
  ASSERT_EQ(select_portfolio(*s, find_portfolio(*s, "OLD")), MasterResult::ok);
  const std::string sym = read("OLD.sym");

  // The edit is made on a copy. The table keeps the old code, which the change needs to find the
  // files it has to rename.
  PortfolioRecord edited = s->portfolio.master.portfolios[static_cast<std::size_t>(find_portfolio(*s, "OLD"))];
  set_code(edited, "N W");
  EXPECT_EQ(change_portfolio(*s, find_portfolio(*s, "OLD"), edited), MasterResult::ok);
  EXPECT_FALSE(exists("OLD.sym"));
  EXPECT_FALSE(exists("OLD.typ"));
  EXPECT_EQ(read("NW.sym"), sym);
  EXPECT_TRUE(exists("NW.typ"));
  EXPECT_EQ(current_portfolio_code(*s), "N W ");
  // Renaming the current portfolio keeps it current, with its type table still loaded.
  EXPECT_EQ(s->portfolio.master.types.size(), 36u);
  EXPECT_EQ(record("port.inf", 0, 120).substr(0, 4), "N W ");

  edited = s->portfolio.master.portfolios[static_cast<std::size_t>(find_portfolio(*s, "N W"))];
  // ZED belongs to another portfolio, so the change must be refused before any file is renamed.
  set_code(edited, "ZED");
  EXPECT_EQ(change_portfolio(*s, find_portfolio(*s, "N W"), edited),
            MasterResult::duplicate_portfolio);
  EXPECT_TRUE(exists("NW.sym"));
}

TEST_F(MasterFiles, SecurityListLinksOnDisk) {
  ASSERT_EQ(add_sec("MMM"), MasterResult::ok);  // 0
  ASSERT_EQ(add_sec("AAA"), MasterResult::ok);  // 1, new head
  ASSERT_EQ(add_sec("ZZZ"), MasterResult::ok);  // 2, new tail
  ASSERT_EQ(add_sec("FFF"), MasterResult::ok);  // 3, between 1 and 0
  EXPECT_EQ(symbols(), (std::vector<std::string>{"AAA    ", "FFF    ", "MMM    ", "ZZZ    "}));
  // Four records, head AAA in record 1, tail ZZZ in record 2, and no freed record.
  EXPECT_EQ(read("symbol.inf"), header_bytes(4, 1, 2, -1));
  // Records lie in the order of adding, and only the links give the sorted order. From head 1,
  // next leads 1, 3, 0, 2, which is AAA, FFF, MMM, ZZZ; prev leads back the same way and is -1 at
  // the head.
  EXPECT_EQ(read("symbol.dat"), security_bytes("MMM", "S ", "MMM Corp", 0, 3, 2) +
                                    security_bytes("AAA", "S ", "AAA Corp", 1, -1, 3) +
                                    security_bytes("ZZZ", "S ", "ZZZ Corp", 2, 0, -1) +
                                    security_bytes("FFF", "S ", "FFF Corp", 3, 1, 0));
  // current_security is an index into the sorted table and current_security_record is a record
  // number on disk. FFF is second in the table but was the fourth record written, so they are 1
  // and 3 and must not be mixed up.
  EXPECT_EQ(s->portfolio.current_security, 1);  // the added one is current
  EXPECT_EQ(s->portfolio.current_security_record, 3);
  EXPECT_EQ(verify_security_list(*s), MasterResult::ok);
}

TEST_F(MasterFiles, SymbolsDifferingInCaseAreDifferentKeys) {
  ASSERT_EQ(add_sec("abc"), MasterResult::ok);
  ASSERT_EQ(add_sec("ABC"), MasterResult::ok);
  EXPECT_EQ(add_sec("ABC"), MasterResult::duplicate_symbol);
  EXPECT_EQ(message_line(MasterResult::duplicate_symbol), 212);
  EXPECT_EQ(symbols(), (std::vector<std::string>{"ABC    ", "abc    "}));  // byte order
  EXPECT_EQ(find_security(*s, "abc"), 1);
  EXPECT_EQ(find_security(*s, "ABC"), 0);
  EXPECT_EQ(find_security(*s, "Abc"), -1);
  // The key is padded with blanks, and a blank sorts before C, so "AB" comes before "ABC". "B"
  // falls between "ABC" and "abc" because capitals come before small letters in byte order.
  EXPECT_EQ(security_lower_bound(*s, "AB"), 0);
  EXPECT_EQ(security_lower_bound(*s, "B"), 1);
  EXPECT_EQ(add_sec("   "), MasterResult::blank_symbol);
}

TEST_F(MasterFiles, NewSecurityGetsAPriceRecordAndAHoldingInEveryPortfolio) {
  ASSERT_EQ(add_port("P1"), MasterResult::ok);
  ASSERT_EQ(add_port("P2"), MasterResult::ok);
  // Selected before the add, so the holding table is already in memory when the list grows and has
  // to be kept in step with it.
  ASSERT_EQ(select_portfolio(*s, 0), MasterResult::ok);
  ASSERT_EQ(add_sec("QQQ", "MC", "Quiet Quarry Fund"), MasterResult::ok);
  for (const char* f : {"P1.sym", "P2.sym"})
    EXPECT_EQ(read(f), holding_bytes("QQQ", "MC", "Quiet Quarry Fund", 0)) << f;
  std::string price(260, ' ');
  // The first 37 bytes are the record's own number (2), one byte for the type (1), symbol (7),
  // type code (2) and name (25). The rest is blank except for the -1 in the last two bytes.
  price = lay(price, 0, i16(0) + std::string(1, char(12)) + "QQQ    " + "MC" +
                            pad("Quiet Quarry Fund", 25));
  price = lay(price, 258, i16(-1));
  EXPECT_EQ(read("price.cur"), price);
  // The current portfolio's holding table follows the list.
  ASSERT_EQ(s->portfolio.master.holdings.size(), 1u);
  EXPECT_EQ(s->portfolio.current_holding, 0);
  EXPECT_EQ(security_number(*current_holding_record(*s)), 0);
}

TEST_F(MasterFiles, DeletedRecordNumberIsReusedWithFreshHoldingsAndPrice) {
  ASSERT_EQ(add_port("P1"), MasterResult::ok);
  ASSERT_EQ(add_port("P2"), MasterResult::ok);
  for (const char* sym : {"AAA", "BBB", "CCC"}) ASSERT_EQ(add_sec(sym), MasterResult::ok);
  // BBB (record 1) was held and priced.
  ASSERT_EQ(select_portfolio(*s, 1), MasterResult::ok);
  // The current holding is the one of the current security in the current portfolio, so both must
  // be selected before the quantity is set.
  ASSERT_EQ(select_security(*s, find_security(*s, "BBB")), 0);
  set_quantity(*current_holding_record(*s), 100.0);
  ASSERT_EQ(write_current_holding(*s), 0);
  std::string old_price = record("price.cur", 1, 260);
  // Date and price follow the name at offset 37, 16 bytes together. They are put in so that the
  // reused record has something old to lose.
  old_price = lay(old_price, 37, "01/02/90" + f64(12.5));
  std::string prices = read("price.cur");
  prices.replace(260, 260, old_price);
  write("price.cur", prices);

  // AAA becomes current for two reasons: the next line shows that a current security cannot be
  // deleted, and BBB is no longer current and can be.
  ASSERT_EQ(select_security(*s, find_security(*s, "AAA")), 0);
  EXPECT_EQ(delete_security(*s, find_security(*s, "AAA")), MasterResult::current_security);
  EXPECT_EQ(message_line(MasterResult::current_security), 232);
  ASSERT_EQ(delete_security(*s, find_security(*s, "BBB")), MasterResult::ok);
  EXPECT_EQ(symbols(), (std::vector<std::string>{"AAA    ", "CCC    "}));
  // A freed record stays in the file, marked by seven closing braces in place of its symbol.
  EXPECT_EQ(record("symbol.dat", 1, 80).substr(0, 7), "}}}}}}}");
  // The count is still 3 because the file keeps its three records. The free head is now 1, the
  // record the next add will take.
  EXPECT_EQ(read("symbol.inf"), header_bytes(3, 0, 2, 1));
  EXPECT_EQ(verify_security_list(*s), MasterResult::ok);
  EXPECT_EQ(s->portfolio.current_security, find_security(*s, "AAA"));  // kept by record number

  ASSERT_EQ(add_sec("NEW", "B ", "New Bonds"), MasterResult::ok);
  EXPECT_EQ(s->portfolio.current_security_record, 1);
  // NEW took record 1 and is the tail, so the free chain is empty again and the count has not
  // grown.
  EXPECT_EQ(read("symbol.inf"), header_bytes(3, 0, 1, -1));  // NEW sorts last
  for (const char* f : {"P1.sym", "P2.sym"})
    EXPECT_EQ(record(f, 1, 160), holding_bytes("NEW", "B ", "New Bonds", 1)) << f;
  // BBB had 100 in this same record. The holding in memory must start from zero as well as the one
  // on disk.
  EXPECT_EQ(quantity(*current_holding_record(*s)), 0.0);
  EXPECT_EQ(record("price.cur", 1, 260).substr(37, 16), std::string(16, ' '));
  EXPECT_EQ(record("price.cur", 1, 260).substr(0, 12), i16(1) + std::string(1, char(5)) + "NEW    B ");
  EXPECT_EQ(verify_security_list(*s), MasterResult::ok);
}

TEST_F(MasterFiles, ChangedSecurityIsResortedAndItsCopiesFollow) {
  ASSERT_EQ(add_port("P1"), MasterResult::ok);
  for (const char* sym : {"AAA", "MMM", "ZZZ"}) ASSERT_EQ(add_sec(sym), MasterResult::ok);
  const int m = find_security(*s, "MMM");
  SecurityRecord edited = s->portfolio.master.securities[static_cast<std::size_t>(m)];
  set_symbol(edited, "ZZZ");
  EXPECT_EQ(change_security(*s, m, edited), MasterResult::duplicate_symbol);
  // ZZZB sorts just after ZZZ, so MMM moves from the middle to the tail.
  set_symbol(edited, "ZZZB");
  set_type_code(edited, "SP");
  set_next(edited, 7);  // ignored: the links are the file's
  ASSERT_EQ(change_security(*s, m, edited), MasterResult::ok);
  EXPECT_EQ(symbols(), (std::vector<std::string>{"AAA    ", "ZZZ    ", "ZZZB   "}));
  EXPECT_EQ(verify_security_list(*s), MasterResult::ok);
  // The security stays in record 1 when it is sorted anew, since only the links change. Price and
  // holding records are found by that number, so they stay in place and only their copied fields
  // are rewritten. The third byte follows the type: SP is 1, the index find_type gives for it.
  EXPECT_EQ(record("price.cur", 1, 260).substr(0, 12), i16(1) + std::string(1, char(1)) + "ZZZB   SP");
  EXPECT_EQ(record("P1.sym", 1, 160).substr(0, 9), "ZZZB   SP");
  EXPECT_EQ(record("P1.sym", 1, 160).substr(34, 8), f64(0.0));  // amounts untouched

  // The first one moves to the end too.
  edited = s->portfolio.master.securities[0];
  // The tilde comes after all letters in byte order, so the head becomes the tail and both ends of
  // the list change at once.
  set_symbol(edited, "~");
  ASSERT_EQ(change_security(*s, 0, edited), MasterResult::ok);
  EXPECT_EQ(symbols(), (std::vector<std::string>{"ZZZ    ", "ZZZB   ", "~      "}));
  EXPECT_EQ(verify_security_list(*s), MasterResult::ok);
}

TEST_F(MasterFiles, FullSecurityTableTakesFreedRecords) {
  write_capacities(20, 2, 2000, 500, 20);
  restart();
  ASSERT_EQ(add_sec("A"), MasterResult::ok);
  ASSERT_EQ(add_sec("B"), MasterResult::ok);
  EXPECT_EQ(add_sec("C"), MasterResult::security_table_full);
  EXPECT_EQ(message_line(MasterResult::security_table_full), 237);
  // With no security current, the delete cannot be refused with current_security.
  select_security(*s, -1);
  ASSERT_EQ(delete_security(*s, 0), MasterResult::ok);
  // C takes the record that A freed, so the file still has no more than its two records.
  EXPECT_EQ(add_sec("C"), MasterResult::ok);
  EXPECT_EQ(symbols(), (std::vector<std::string>{"B      ", "C      "}));
}

// A symbol that sorts last goes at the tail: at most one read of the list,
// through the table that holds the whole list or on disk alone.
TEST_F(MasterFiles, SymbolSortingLastAppendsWithoutAWalk) {
  for (int i = 0; i < 60; ++i) ASSERT_EQ(add_sec("S" + std::to_string(100 + i)), MasterResult::ok);
  // The millionth read is never reached, so no fault fires. Arming it serves to count the reads of
  // symbol.dat.
  pc->faults.arm(1000000, FaultKind::IoError, fault_ops::read, false, "symbol.dat");
  ASSERT_EQ(add_sec("T1"), MasterResult::ok);
  EXPECT_LE(pc->faults.operations_seen(), 1);

  const master::ListFiles l = master::security_list_files(*s);
  master::RecordFile data(*s, l.data_name, l.record_length);
  // Armed again after the file object is made, so that the count is that of the search below.
  pc->faults.arm(1000000, FaultKind::IoError, fault_ops::read, false, "symbol.dat");
  // -2 is neither a record number nor the -1 for no neighbour, so a result that was never set
  // would show.
  int prev_no = -2;
  int next_no = -2;
  std::string damage;
  EXPECT_EQ(master::find_place_on_disk(data, l, s->portfolio.master.security_header.bytes,
                                       master::padded_key("T2", 7), -1, prev_no, next_no, damage),
            MasterResult::ok);
  // The tail comes from the header, and reading that one record is enough: T2 sorts after T1, so
  // its place is after record 60 with nothing following.
  EXPECT_EQ(pc->faults.operations_seen(), 1);
  EXPECT_EQ(prev_no, 60);  // T1
  EXPECT_EQ(next_no, -1);
  pc->faults.disarm();
  // T2 was only looked up, never added, so T1 is still the last.
  EXPECT_EQ(symbols().back(), "T1     ");
}

// Records are binary: a link of 2573 is the bytes CR LF.
TEST_F(MasterFiles, RecordBytesComeBackAsWritten) {
  SecurityRecord r = new_security_record();
  set_symbol(r, "CRLF");
  // CR and LF in both orders: a file opened in text mode could change or drop them and shift the
  // bytes that follow.
  set_name(r, "a\r\nb\n\r");
  // The record number decides where the record is written, and the read below asks for the same
  // number.
  set_record_number(r, 4);
  set_next(r, 2573);
  ASSERT_EQ(write_security(*s, r), 0);
  const std::optional<SecurityRecord> back = read_security(*s, 4);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->bytes, r.bytes);
}

TEST_F(MasterFiles, TypeTableLoadsWithThePortfolioAndSavesWhole) {
  ASSERT_EQ(add_port("P1"), MasterResult::ok);
  SecurityRecord r = new_security_record();
  set_symbol(r, "XYZ");
  // The valid types are those of the current portfolio's table, so without a portfolio a security
  // cannot be validated at all.
  EXPECT_EQ(validate_security(*s, r), MasterResult::no_current_portfolio);
  ASSERT_EQ(select_portfolio(*s, 0), MasterResult::ok);
  ASSERT_EQ(s->portfolio.master.types.size(), 36u);
  EXPECT_EQ(find_type(*s, "SP"), 1);
  EXPECT_EQ(find_type(*s, "S"), 0);  // padded to "S "
  EXPECT_EQ(find_type(*s, "sp"), -1);
  EXPECT_EQ(validate_security(*s, r), MasterResult::ok);  // a new security is an S
  set_type_code(r, "QQ");
  EXPECT_EQ(validate_security(*s, r), MasterResult::unknown_type);
  set_type_code(r, "  ");
  EXPECT_EQ(validate_security(*s, r), MasterResult::unknown_type);

  // Only the table in memory changes here. The restart after the save makes sure that the values
  // checked below come from the disk.
  set_included(s->portfolio.master.types[3], false);
  set_total_2(s->portfolio.master.types[3], 1234.5);
  ASSERT_EQ(save_type_table(*s), 0);
  restart();
  ASSERT_EQ(select_portfolio(*s, 0), MasterResult::ok);
  EXPECT_FALSE(included(s->portfolio.master.types[3]));
  EXPECT_EQ(total_2(s->portfolio.master.types[3]), 1234.5);
  EXPECT_EQ(total_1(s->portfolio.master.types[3]), 0.0);
}

TEST_F(MasterFiles, EverythingIsFoundAgainAfterARestart) {
  for (const char* c : {"P2", "P1"}) ASSERT_EQ(add_port(c), MasterResult::ok);
  const std::vector<std::string> syms = {"KLM", "abc", "ABC", "ZULU", "B", "MID"};
  for (const std::string& sym : syms) ASSERT_EQ(add_sec(sym), MasterResult::ok);
  // MID was added last and is therefore current, and a current security cannot be deleted.
  select_security(*s, -1);
  ASSERT_EQ(delete_security(*s, find_security(*s, "MID")), MasterResult::ok);
  for (const char* a : {"ZZ", "AA"}) ASSERT_EQ(add_acct(a), MasterResult::ok);

  restart();
  EXPECT_EQ(portfolio_codes(), (std::vector<std::string>{"P1  ", "P2  "}));
  EXPECT_EQ(symbols(), (std::vector<std::string>{"ABC    ", "B      ", "KLM    ", "ZULU   ",
                                                 "abc    "}));
  for (const std::string& sym : syms)
    EXPECT_EQ(find_security(*s, sym) >= 0, sym != "MID") << sym;
  EXPECT_EQ(account_codes(), (std::vector<std::string>{"AA  ", "ZZ  "}));
  // Six were added and MID deleted, which leaves five holdings.
  ASSERT_EQ(select_portfolio(*s, find_portfolio(*s, "P2")), MasterResult::ok);
  ASSERT_EQ(s->portfolio.master.holdings.size(), 5u);
  // Holding i must belong to security i, although the .sym file is laid out by record number and
  // the list is sorted by symbol.
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(symbol(s->portfolio.master.holdings[i]), symbol(s->portfolio.master.securities[i]));
  EXPECT_EQ(s->portfolio.master.damage, "");
}

// A change writes the security's own price record; a stored price record
// number that is not the security's own is damage and nothing is written.
TEST_F(MasterFiles, AChangedSecurityWhosePriceRecordNumberIsWrongIsRefused) {
  ASSERT_EQ(add_port("P1"), MasterResult::ok);
  for (const char* sym : {"AAA", "BBB"}) ASSERT_EQ(add_sec(sym), MasterResult::ok);
  std::string dat = read("symbol.dat");
  // Record 1 starts at 80 and its price record number is at 60 within it. The links are left
  // alone, so the list itself still loads and only the change can find the mismatch.
  dat.replace(80 + 60, 2, i16(0));  // BBB names AAA's price record
  write("symbol.dat", dat);
  restart();
  const std::string price = read("price.cur");
  const std::string sym = read("P1.sym");
  SecurityRecord edited = s->portfolio.master.securities[1];
  set_name(edited, "Renamed");
  EXPECT_EQ(change_security(*s, 1, edited), MasterResult::damaged);
  EXPECT_NE(s->portfolio.master.damage.find("price record 0"), std::string::npos) << s->portfolio.master.damage;
  // The check has to come before the first write, so all three files the change would touch are
  // compared.
  EXPECT_EQ(read("symbol.dat"), dat);
  EXPECT_EQ(read("price.cur"), price);
  EXPECT_EQ(read("P1.sym"), sym);
}

// A portfolio whose .sym is missing or short gets whole new holdings up to
// the new security's, never records of zero bytes (lots linked at 0).
TEST_F(MasterFiles, ANewSecurityFillsAMissingOrShortHoldingFile) {
  for (const bool missing : {true, false}) {
    // Both rounds start without master files, so the records are numbered from 0 each time.
    for (const char* f : {"port.inf", "symbol.inf", "symbol.dat", "price.cur", "P1.sym", "P1.typ"})
      std::filesystem::remove(dir + "/" + f);
    restart();
    ASSERT_EQ(add_port("P1"), MasterResult::ok);
    for (const char* sym : {"AAA", "BBB", "CCC"}) ASSERT_EQ(add_sec(sym), MasterResult::ok);
    select_security(*s, -1);
    // This frees record 1, in the middle of the file, so DDD goes below CCC's record 2.
    ASSERT_EQ(delete_security(*s, find_security(*s, "BBB")), MasterResult::ok);
    // DDD fills the file only up to record 1, so CCC's holding is still absent at that point.
    check_after_changes = false;  // P1.sym stays short until EEE fills it
    if (missing) std::filesystem::remove(dir + "/P1.sym");
    else write("P1.sym", record("P1.sym", 0, 160));  // only AAA's holding is left
    ASSERT_EQ(add_sec("DDD"), MasterResult::ok);     // record 1, the free one
    check_after_changes = true;
    ASSERT_EQ(add_sec("EEE"), MasterResult::ok);     // record 3
    // EEE goes to record 3, and the gap at record 2 has to be filled on the way, which gives four
    // whole records.
    ASSERT_EQ(read("P1.sym").size(), 4u * 160) << missing;
    // Kept from before when the file was short, built anew from the security list when it was
    // missing. The bytes are the same either way.
    EXPECT_EQ(record("P1.sym", 0, 160), holding_bytes("AAA", "S ", "AAA Corp", 0)) << missing;
    EXPECT_EQ(record("P1.sym", 1, 160), holding_bytes("DDD", "S ", "DDD Corp", 1)) << missing;
    EXPECT_EQ(record("P1.sym", 2, 160), holding_bytes("CCC", "S ", "CCC Corp", 2)) << missing;
    EXPECT_EQ(record("P1.sym", 3, 160), holding_bytes("EEE", "S ", "EEE Corp", 3)) << missing;
  }
}

// A change or a delete updates the tables in place: they must be what a
// fresh load of the files gives, the holdings and the current security too.
TEST_F(MasterFiles, TablesAfterAChangeOrDeleteAreThoseAFreshLoadGives) {
  for (const char* c : {"P1", "P2"}) ASSERT_EQ(add_port(c), MasterResult::ok);
  for (const char* sym : {"BBB", "DDD", "FFF", "HHH", "KKK"}) ASSERT_EQ(add_sec(sym), MasterResult::ok);
  ASSERT_EQ(select_portfolio(*s, 0), MasterResult::ok);
  // Two holdings get different quantities, so a holding that ends up beside the wrong security
  // shows in the comparison.
  for (const char* sym : {"DDD", "HHH"}) {
    ASSERT_EQ(select_security(*s, find_security(*s, sym)), 0);
    set_quantity(*current_holding_record(*s), sym[0] == 'D' ? 10.0 : 20.0);
    ASSERT_EQ(write_current_holding(*s), 0);
  }
  struct Step {
    const char* what;
    const char* symbol;    // the security changed or deleted
    const char* new_symbol;  // nullptr: a delete
  };
  // The steps build on each other. From B D F H K (each tripled) the symbols become D F H K Z,
  // then A D F H K, then A F G H K; the deletes then leave F G H K, F G H and F H.
  const Step steps[] = {
      {"a new name, same place", "FFF", "FFF"},
      {"the first to the end", "BBB", "ZZZ"},
      {"the last to the front", "ZZZ", "AAA"},
      {"into the middle, past the current one", "DDD", "GGG"},
      {"delete the first", "AAA", nullptr},
      {"delete the last", "KKK", nullptr},
      {"delete in the middle", "GGG", nullptr},
  };
  for (const Step& st : steps) {
    // Looked up by symbol at each step because its index moves: HHH is at 3 at first and at 2 once
    // BBB has become ZZZ. It is never deleted itself, as a current security would be refused.
    select_security(*s, find_security(*s, "HHH"));
    const int index = find_security(*s, st.symbol);
    ASSERT_GE(index, 0) << st.what;
    MasterResult r = MasterResult::ok;
    if (st.new_symbol != nullptr) {
      SecurityRecord edited = s->portfolio.master.securities[static_cast<std::size_t>(index)];
      set_symbol(edited, st.new_symbol);
      // Cut to 20 characters to fit the name field of 25.
      set_name(edited, std::string(st.what).substr(0, 20));
      r = change_security(*s, index, edited);
    } else {
      r = delete_security(*s, index);
    }
    ASSERT_EQ(r, MasterResult::ok) << st.what;
    // A full copy, taken before the restart loads the tables again. With a reference, the fresh
    // tables would be compared with themselves.
    const MasterLists kept = s->portfolio.master;
    const int current = s->portfolio.current_security;
    const int holding = s->portfolio.current_holding;
    const int record = s->portfolio.current_security_record;
    restart();
    ASSERT_EQ(select_portfolio(*s, 0), MasterResult::ok);
    // The current security is not kept on disk, so it is selected again before the indexes are
    // compared.
    ASSERT_EQ(select_security(*s, find_security(*s, "HHH")), 0);
    EXPECT_EQ(verify_security_list(*s), MasterResult::ok) << st.what;
    // The sizes must match before the loop, which uses one index for both tables.
    ASSERT_EQ(kept.securities.size(), s->portfolio.master.securities.size()) << st.what;
    for (std::size_t i = 0; i < kept.securities.size(); ++i)
      EXPECT_EQ(kept.securities[i].bytes, s->portfolio.master.securities[i].bytes) << st.what << " " << i;
    ASSERT_EQ(kept.holdings.size(), s->portfolio.master.holdings.size()) << st.what;
    for (std::size_t i = 0; i < kept.holdings.size(); ++i)
      EXPECT_EQ(kept.holdings[i].bytes, s->portfolio.master.holdings[i].bytes) << st.what << " " << i;
    EXPECT_EQ(kept.security_header.bytes, s->portfolio.master.security_header.bytes) << st.what;
    EXPECT_EQ(current, s->portfolio.current_security) << st.what;
    EXPECT_EQ(holding, s->portfolio.current_holding) << st.what;
    EXPECT_EQ(record, s->portfolio.current_security_record) << st.what;
  }
  EXPECT_EQ(symbols(), (std::vector<std::string>{"FFF    ", "HHH    "}));
  // HHH's own quantity, still with it after every move and delete around it. Had it been mixed up
  // with DDD's it would be 10.
  EXPECT_EQ(quantity(*current_holding_record(*s)), 20.0);
}

}  // namespace
}  // namespace orx::test
