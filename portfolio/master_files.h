// The master files: portfolios, the security list, holdings, security
// types and brokerage accounts, on disk and in memory.
//
// Files (all in the portfolio data directory):
//   memory.inf      five capacities, one integer a line
//   port.inf        PortfolioRecord, dense, in creation order
//   symbol.inf      SecurityHeader;  symbol.dat  SecurityRecord list
//   CODE.sym        a portfolio's HoldingRecords, parallel to symbol.dat
//   CODE.typ        a portfolio's 36 TypeRecords, made from type.inf
//   cash.inf        CashHeader;      cash.idx    AccountRecord list
//   price.cur       a new security's price record (bytes 0-36 and 258-259)
//   cash.tr         the account code of an account's cash records
// CODE is the portfolio code with every blank removed ("A B " -> AB.sym).
//
// Invariants kept by every change here:
//   - the in-memory tables (sys.portfolio.master) equal the files;
//   - a change of several records is one write unit of the file layer: it
//     reaches the disk whole or not at all, and after a failed unit the
//     tables are read again from disk;
//   - a walk along a chain (securities, accounts, an account's cash records,
//     a free chain) stops at a link outside the file, a link that comes
//     back, a prev that does not point back, or more records than the
//     capacity allows, with MasterResult::damaged and a description in
//     master.damage: damaged files never hang the program;
//   - a list whose last load failed or stopped at damage is marked
//     incomplete (master.*_complete) and is not changed (each change first
//     tries to read it again), so damage never spreads;
//   - a change that committed returns ok even when the tables cannot be
//     read again afterwards (they are then marked incomplete).
//
// Operations that change files return a MasterResult; the screens show
// message_line(result) (with line 157) for the results that have one.
// Plain operations return 0 or -1 as everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "portfolio/records.h"
#include "system/system.h"

namespace orx {

enum class MasterResult {
  ok = 0,
  file_error,              // a file could not be opened, read or written (dialog shown)
  damaged,                 // a chain or header is damaged: see master.damage
  not_found,               // an index outside its table
  portfolio_table_full,    // line 238
  security_table_full,     // line 237
  account_table_full,      // line 239
  duplicate_portfolio,     // the code (or its file name) is taken; an add drops it silently
  duplicate_symbol,        // line 212
  duplicate_account,       // line 240
  changed_account_exists,  // line 326
  no_current_portfolio,    // line 211
  current_security,        // line 232: the current security cannot be deleted
  blank_portfolio_code,    // line 209
  bad_portfolio_code,      // a character a file name cannot hold (the code names the files)
  unusable_portfolio,      // a loaded code that cannot name a file: its files are left alone
  bad_portfolio_type,      // line 210
  bad_year_end,            // the year end is not a month and a day "mm/dd"
  unknown_type,            // line 213: blank or not in the current type table
  blank_symbol,            // line 214
  blank_account_code,      // an account needs a code (no screen string)
  transaction_file_full,   // line 239: buy.tr holds memory.inf's maximum and none is free
};

// The screen-string line that reports the result, or 0 when it has none
// (ok, a silent duplicate portfolio, and the file errors whose dialog the
// file layer has shown).
int message_line(MasterResult r);
// A short text for the results without a screen string (damaged, file
// error, not found, blank account code); "" for the others.
std::string_view result_text(MasterResult r);
// 0 for ok, -1 otherwise.
inline int status(MasterResult r) { return r == MasterResult::ok ? 0 : -1; }

// ----------------------------------------------------------- start-up

// Clears the tables and the current selections (start-up step 14).
void reset_master_state(System& s);
// Reads memory.inf into master.capacity.  Each of the five lines must hold
// a whole number >= 0 (leading blanks ignored); a value above 32767 is cut
// to 32767, the record-number limit.  0, or -1 when the file is missing or
// a line is not a number.
[[nodiscard]] int compute_capacities(System& s);
// Loads the portfolio list, the security list, the cash header and the
// accounts, and buy.inf (portfolio/transactions.h); no portfolio is
// current.  A file that cannot be read gives -1.
// A damaged chain does not: what loaded before the damage stays,
// master.damage says what is wrong (show_master_damage shows it), and 0 is
// returned so the user can go on and repair the data.
[[nodiscard]] int load_master_lists(System& s);

// ------------------------------------------------------------- loading

[[nodiscard]] MasterResult load_portfolios(System& s);
[[nodiscard]] MasterResult load_securities(System& s);  // header, then the list
[[nodiscard]] MasterResult load_accounts(System& s);    // cash header, then the list
// The current portfolio's holdings (one per loaded security); none current
// empties the table.
[[nodiscard]] MasterResult load_holdings(System& s);

// "AB.sym" for the code "A B " and extension ".sym" (no directory).
std::string portfolio_file_name(std::string_view code, std::string_view extension);
// Whether two codes name the same files on a case-blind disk ("p 1" and
// "P1" do).
bool codes_share_files(std::string_view a, std::string_view b);
// Whether the code can name files inside the data directory: none of its
// characters is a control character or one of  " * + , . / : ; < = > ? [ \ ] |
// A portfolio whose code cannot is never selected, changed or deleted, and
// no file of it is opened.
bool code_names_files(std::string_view code);

// ----------------------------------------------------- single records
// Each opens, writes or reads and closes its file; 0 or -1.

[[nodiscard]] int write_portfolio(System& s, const PortfolioRecord& r);  // at its record number
[[nodiscard]] std::optional<SecurityRecord> read_security(System& s, int record_number);
[[nodiscard]] int write_security(System& s, const SecurityRecord& r);  // at its record number
// Writes the holding into portfolio `portfolio`'s .sym file at its security number.
[[nodiscard]] int write_holding(System& s, int portfolio, const HoldingRecord& h);
[[nodiscard]] int write_cash_header(System& s);
[[nodiscard]] int write_account(System& s, const AccountRecord& r);  // at its record number

// ---------------------------------------------------------- securities

// The checks of a security before it is saved: blank symbol, blank type or
// a type that is not in the current portfolio's type table.
MasterResult validate_security(const System& s, const SecurityRecord& r);
// Full: as many records as memory.inf allows (or 32767) and no free record.
bool security_table_full(const System& s);
// Adds a new security (its record numbers are given here: a free record or
// the next one), creates its price record and a new holding in every
// portfolio's .sym file, and makes it the current security.
[[nodiscard]] MasterResult add_security(System& s, SecurityRecord r);
// Writes the edited security in place, rewrites its price record's bytes
// 2-36 and the symbol, type and name of its holdings, and re-sorts it into
// the list.  The edited record's links and numbers are taken from disk.
[[nodiscard]] MasterResult change_security(System& s, int index, SecurityRecord edited);
// Unlinks the security, marks it deleted and puts it on the free chain;
// its holdings and price record stay for the next security of its number.
[[nodiscard]] MasterResult delete_security(System& s, int index);

// Index of the security with exactly this 7-byte symbol (blank-padded;
// case matters), or -1.
int find_security(const System& s, std::string_view symbol);
// Index of the first security whose symbol starts with `prefix` or sorts
// after it (master.securities.size() when none): where a find by leading
// characters lands.
int security_lower_bound(const System& s, std::string_view prefix);
// Makes the security at index current (with its holding when the holdings
// are loaded); -1 clears it.  0, or -1 for an index outside the table.
int select_security(System& s, int index);
const SecurityRecord* current_security_record(const System& s);
HoldingRecord* current_holding_record(System& s);
// Writes the current holding into the current portfolio's .sym file.
[[nodiscard]] int write_current_holding(System& s);

// Walks symbol.dat from head to tail and along the free chain and checks
// every link: prev matches, the tail ends the list, the free records are
// marked deleted, no record is in both.  ok or damaged (master.damage).
[[nodiscard]] MasterResult verify_security_list(System& s);

// ---------------------------------------------------------- portfolios

// The checks of a portfolio before it is saved: blank or blank-led code,
// a code that cannot name files, type not N, M, R or S, a bad year end.
MasterResult validate_portfolio(const PortfolioRecord& r);
bool portfolio_table_full(const System& s);
// Adds a portfolio: its .typ from type.inf, its record at the end of
// port.inf, its .sym with a holding for every security record.  A code
// that exists already, or whose file names another portfolio's files
// already use, gives duplicate_portfolio and writes nothing.
[[nodiscard]] MasterResult add_portfolio(System& s, PortfolioRecord r);
// Deletes the portfolio's .sym and .typ and closes the gap in port.inf
// (the last record becomes blanks).  When the deleted one was current,
// none is current afterwards; otherwise the current one stays current.
[[nodiscard]] MasterResult delete_portfolio(System& s, int index);
// Writes the edited record back (at the record number on disk); a new
// code renames the .sym and .typ files (a code already taken gives
// duplicate_portfolio).  The current portfolio is selected again.
[[nodiscard]] MasterResult change_portfolio(System& s, int index, PortfolioRecord edited);
// Makes the portfolio at index current and loads its holdings and type
// table; -1 makes none current.
[[nodiscard]] MasterResult select_portfolio(System& s, int index);
// Makes no portfolio current, as select_portfolio(s, -1) does.
void clear_current_portfolio(System& s);
// Index of the portfolio with exactly this 4-byte code, or -1.
int find_portfolio(const System& s, std::string_view code);
// The current portfolio's code, empty when none is current.
std::string current_portfolio_code(const System& s);

// ---------------------------------------------------------- type table

// Makes the portfolio's .typ from the first 36 lines of type.inf: line i
// gives the 80 bytes of record i as they stand (a short line is padded
// with blanks; a total slot left blank stays blank and reads as 0).  0 or -1.
[[nodiscard]] int create_type_table(System& s, std::string_view portfolio_code);
// Loads / writes back the current portfolio's 36 types.  0 or -1.
[[nodiscard]] int load_type_table(System& s);
[[nodiscard]] int save_type_table(System& s);
// Index 0..35 of the type with exactly this 2-byte code, or -1.
int find_type(const System& s, std::string_view code);

// ------------------------------------------------------------ accounts

bool account_table_full(const System& s);
// Adds an account with the record's code and include flag (no cash
// records yet).
[[nodiscard]] MasterResult add_account(System& s, AccountRecord r);
// Unlinks the account and frees its record.  Its cash records stay in
// cash.tr, but their account code is blanked, so that they are never taken
// for the records of a later account of the same code.
[[nodiscard]] MasterResult delete_account(System& s, int index);
// Writes the edited account back; a new code is written into each of its
// cash records and the account re-sorted.
[[nodiscard]] MasterResult change_account(System& s, int index, AccountRecord edited);
// Index of the account with exactly this 4-byte code, or -1.
int find_account(const System& s, std::string_view code);

}  // namespace orx
