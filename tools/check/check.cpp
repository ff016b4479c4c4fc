// The data-set checker (see check.h).
//
// A headless PC is started on the data directory, as Ormelux starts on it:
// DEVICES.DAT gives the drives, KVCONFIG.DAT the PORTFOLIO directory, and
// every name goes through the DOS file layer, case-blind.  Each file is
// read whole, read-only; the records are then looked at through the
// accessors and layouts of portfolio/records.h and the list descriptions
// of portfolio/master_io.h, so the checker and the program agree on every
// offset.  Unlike the program's walks, which stop at the first damage, a
// check goes on past what it can and reports every problem it meets.
#include "tools/check/check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/text.h"
#include "system/system.h"
#include "core/files.h"
#include "core/options.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"
#include "portfolio/transaction_records.h"
#include "portfolio/valuation.h"
#include "charts/chart_data.h"
#include "core/numbers.h"
#include "online/modem_settings.h"
#include "prices/alerts.h"
#include "prices/history.h"
#include "prices/hot_lists.h"
#include "reports/definition.h"
#include "reports/option_list.h"
#include "reports/returns_report.h"
#include "reports/standard_reports.h"

namespace orx::check {
namespace {

using master::ListFiles;

// Files longer than this are not read whole: no record number reaches so
// far (the links are i16), so the length alone is reported.
constexpr std::int64_t longest_read_bytes = 32768LL * 260;

// The attribute lets the compiler check each call's arguments against its format string, which a
// variadic function otherwise cannot have.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The text is cut at 511 characters, so a message built from long names loses its end instead of
// running past the buffer.
std::string format(const char* fmt, ...) {
  char buf[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

// A key or code as the user would read it: printable bytes kept, others
// as '?', trailing blanks dropped.
std::string shown(ByteView field) {
  std::string out;
  for (std::uint8_t c : field) out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
  return trimmed_right(out);
}

// A file as read: missing, unreadable, or its bytes.
struct FileData {
  std::string name;  // the DOS name
  // Three states matter to callers. Not present means missing, which load does not report; present
  // but not readable means load has already reported why; readable means bytes holds the whole
  // file.
  bool present = false;
  bool readable = false;  // present and read whole
  std::int64_t size = 0;
  Bytes bytes;

  // The division drops a partial record at the end, which whole_records reports. A file that is
  // missing has no bytes and so counts as zero records.
  int records(std::size_t length) const { return static_cast<int>(bytes.size() / length); }
  // A view into bytes, not a copy: it is good for as long as this FileData lives unchanged. n is
  // not checked here, so callers test it against the record count first.
  ByteView record(int n, std::size_t length) const {
    return ByteView(bytes).subspan(static_cast<std::size_t>(n) * length, length);
  }
  // Splits at line feeds and drops a carriage return in front of one. A last line without a line
  // feed is still returned, and a final line feed does not add an empty line after it.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::string line;
    for (std::uint8_t c : bytes) {
      if (c == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        line.clear();
      } else {
        line += static_cast<char>(c);
      }
    }
    if (!line.empty()) out.push_back(std::move(line));
    return out;
  }
};

// The records a list walk reached, for the holdings check.
struct ListReport {
  // Copies, because the file they were read from is released when the walk returns. live and where
  // run in step: live[i] was read at record where[i].
  std::vector<Bytes> live;  // in list order, as far as the walk went
  std::vector<int> where;   // the record number each was read at
  // The smaller of the header's count and the records the data file holds. It includes deleted
  // records, which still occupy their places.
  int bound = 0;            // record numbers the links may name
  bool usable = false;      // header and data could be read
};

// Runs the checks over one data set and gathers the findings in out_. The checks share state, so
// run() fixes their order: the options set the directories, the capacities set the limits, and the
// holdings read by check_portfolios supply the chain heads that check_transactions follows.
class Checker {
 public:
  Checker(System& s, CheckResult& out, const CheckOptions& options)
      : s_(s), out_(out), options_(options) {}

  // record is the record at fault, or -1 when the problem concerns the file as a whole; describe()
  // leaves the number out then.
  void problem(const std::string& file, int record, std::string text) {
    out_.problems.push_back(Problem{file, record, std::move(text)});
  }

  // A critical error is preferred to the plain DOS error when both are set. The text describes the
  // latest DOS operation, so it has to be taken before another call, and the errors cleared before
  // the operation it is meant for.
  std::string error_text() {
    DosFs& dos = s_.pc.dos;
    if (dos.critical().flag) return std::string(critical_error_text(dos.critical().code));
    return std::string(dos_error_text(dos.dos_error(), false));
  }

  // Whether the directory (a DOS prefix, "" for the current one) can be
  // listed; the reason when not.
  std::optional<std::string> unreadable_dir(const std::string& prefix) {
    DosFs& dos = s_.pc.dos;
    dos.clear_errors();
    DosFind f;
    if (dos.find_first(prefix + "*.*", 0, f) == 0) return std::nullopt;
    // An empty directory also finds nothing. That ends in "no more files" without a critical
    // error, and counts as readable.
    if (dos.dos_error() == dos_err::no_more_files && !dos.critical().flag) return std::nullopt;
    return error_text();
  }

  // Reports its own failures, so callers just test readable, or present where a missing file
  // matters, and add nothing more. A missing file comes back without a problem because some files
  // are optional.
  FileData load(const std::string& name) {
    FileData f;
    f.name = name;
    DosFs& dos = s_.pc.dos;
    dos.clear_errors();
    if (!dos.exists(name)) {
      // Just "file not found" means missing. With any other error the file is marked present but
      // unreadable, so a drive failure is not taken for an absent file.
      if (dos.dos_error() == dos_err::file_not_found && !dos.critical().flag) return f;
      f.present = true;
      problem(name, -1, "cannot be looked at: " + error_text());
      return f;
    }
    f.present = true;
    f.size = dos.file_size(name);
    // A negative size means the size could not be had; the open is then skipped and both cases end
    // in the same message.
    std::unique_ptr<DosStream> in = f.size < 0 ? nullptr : dos.open(name, "rb");
    if (!in) {
      problem(name, -1, "cannot be opened: " + error_text());
      return f;
    }
    if (f.size > longest_read_bytes) {
      problem(name, -1, format("is %lld bytes long, past any record a link can name",
                               static_cast<long long>(f.size)));
      return f;
    }
    f.bytes.resize(static_cast<std::size_t>(f.size));
    const std::size_t got = in->read(f.bytes.data(), f.bytes.size());
    // A short read counts as a failure even without an error flag. The bytes are dropped so that
    // no check looks at a half-filled buffer.
    if (got != f.bytes.size() || in->error()) {
      problem(name, -1, "cannot be read: " + error_text());
      f.bytes.clear();
      return f;
    }
    f.readable = true;
    return f;
  }

  // A record file's length: a partial record at the end is a problem.
  void whole_records(const FileData& f, std::size_t length) {
    // The problem is placed at the number the partial record would have had: 1,030 bytes in
    // records of 100 leave 30 over, reported at record 10.
    const std::size_t rest = f.bytes.size() % length;
    if (rest != 0)
      problem(f.name, f.records(length),
              format("a partial record of %zu bytes ends the file (records are %zu bytes)", rest,
                     length));
  }

  // ------------------------------------------------------------ capacities

  // memory.inf: five whole numbers (leading blanks allowed), each cut to
  // 32767.  Without the file nothing is checked against it.
  void read_capacities() {
    // Whenever this returns early, cap_ keeps its defaults of 32767 and capacities_checked stays
    // as it was, which summary() mentions for a consistent set.
    const FileData f = load(master::portfolio_path(s_, "memory.inf"));
    if (!f.readable) return;
    const std::vector<std::string> lines = f.lines();
    int values[5] = {};
    bool ok = true;
    for (int i = 0; i < 5; ++i) {
      if (static_cast<std::size_t>(i) >= lines.size()) {
        problem(f.name, -1, format("ends after %zu lines; five capacities are needed", lines.size()));
        return;
      }
      const std::string& line = lines[static_cast<std::size_t>(i)];
      std::size_t k = line.find_first_not_of(" \t");
      long v = 0;
      std::size_t digits = 0;
      // Capping v at 1,000,000 after each digit keeps a very long run of digits from overflowing.
      // The later cut makes 40000 come out as 32767.
      for (; k != std::string::npos && k < line.size() && std::isdigit(static_cast<unsigned char>(line[k]));
           ++k, ++digits)
        v = std::min(v * 10 + (line[k] - '0'), 1000000L);
      // After the digits just blanks, tabs or a carriage return may follow: "  500 " passes, "12
      // x" does not. A blank line has no starting position and is caught by digits being 0.
      const bool rest_blank =
          k == std::string::npos || line.find_first_not_of(" \t\r", k) == std::string::npos;
      if (digits == 0 || !rest_blank) {
        problem(f.name, -1, format("line %d (\"%s\") is not a whole number", i + 1,
                                   shown(ByteView(reinterpret_cast<const std::uint8_t*>(line.data()),
                                                  std::min<std::size_t>(line.size(), 40))).c_str()));
        // The loop goes on, so each bad line among the five gets its own problem.
        ok = false;
      }
      values[i] = static_cast<int>(std::min(v, 32767L));
    }
    // One bad line discards all five numbers, so no limit is taken from a file that is partly
    // wrong.
    if (!ok) return;
    cap_ = Capacities{values[0], values[1], values[2], values[3], values[4]};
    out_.capacities_checked = true;
  }

  // ----------------------------------------------------------------- lists

  // A doubly linked list with its header and free chain (symbol.dat or
  // cash.idx).  `marked_deleted`: the free records carry the deleted key.
  ListReport check_list(const ListFiles& l, const Bytes& empty_header, int capacity,
                        const char* what_kind, bool marked_deleted) {
    // Two walks mark the records they reach, first the list and then the free chain; records left
    // unmarked are reported at the end. A report returned before usable is set tells
    // check_holdings to leave the holdings alone.
    ListReport report;
    const FileData hf = load(l.header_name);
    const FileData df = load(l.data_name);
    if ((hf.present && !hf.readable) || (df.present && !df.readable)) return report;
    const auto hlen = static_cast<std::size_t>(l.header_length);
    const auto len = static_cast<std::size_t>(l.record_length);
    // Without a header file the caller's empty header stands in, so any records in the data file
    // then show up as lying past its count.
    Bytes header = empty_header;
    if (hf.present) {
      // A header that is too short ends the check, since its links cannot be read. One that is too
      // long is reported, and its first record is used.
      if (hf.bytes.size() < hlen) {
        problem(hf.name, 0, format("the header is %zu bytes, %zu are needed", hf.bytes.size(), hlen));
        return report;
      }
      if (hf.bytes.size() != hlen)
        problem(hf.name, -1, format("holds %zu bytes; the header is one record of %zu",
                                    hf.bytes.size(), hlen));
      header.assign(hf.bytes.begin(), hf.bytes.begin() + static_cast<std::ptrdiff_t>(hlen));
    }
    const std::string& hname = l.header_name;
    const std::string& dname = l.data_name;
    auto field = [](ByteView b, RecordField f) { return static_cast<int>(get_i16(b, f.offset)); };
    const int count = field(header, l.count);
    if (count < 0) {
      problem(hname, 0, format("the header counts %d records", count));
      return report;
    }
    whole_records(df, len);
    const int total = df.records(len);
    // With 12 counted and 10 held the header is at fault; with 10 counted and 12 held, records 10
    // to 11 of the data file are named. Either way the walk goes on.
    if (count > total)
      problem(hname, 0, format("the header counts %d records, %s holds %d", count, dname.c_str(), total));
    else if (count < total)
      problem(dname, count, format("records %d to %d lie past the %d records the header of %s counts",
                                   count, total - 1, count, hname.c_str()));
    // Taking the smaller number means a link that passes inside() names a record that is both
    // counted and really in the bytes.
    const int bound = std::min(count, total);
    report.bound = bound;
    report.usable = true;
    auto inside = [&](int link) { return link == no_record || (link >= 0 && link < bound); };
    auto outside_text = [&](const char* link, int n) {
      return format("%s names record %d, outside %s (%d records)", link, n, dname.c_str(), bound);
    };

    // 0 not reached, 1 on the list, 2 on the free chain.
    std::vector<char> mark(static_cast<std::size_t>(bound), 0);

    // The list, from its head.
    bool complete = true;
    int previous = no_record;
    int n = field(header, l.head);
    // Ends even on damaged links: each step marks a new record below bound, and meeting a marked
    // one breaks off.
    while (n != no_record) {
      // A bad link is blamed on the record that holds it: record 0 of the header while at the
      // head, the previous data record after that.
      const std::string& holder = previous == no_record ? hname : dname;
      const int holder_record = previous == no_record ? 0 : previous;
      const char* link = previous == no_record ? "the list head" : "next";
      if (!inside(n)) {
        problem(holder, holder_record, outside_text(link, n));
        // An unfinished walk has no known end, so the tail comparison and the search for unreached
        // records are skipped; they would just repeat the same damage.
        complete = false;
        break;
      }
      if (mark[static_cast<std::size_t>(n)]) {
        problem(holder, holder_record, format("%s names record %d again: the list loops", link, n));
        complete = false;
        break;
      }
      mark[static_cast<std::size_t>(n)] = 1;
      const ByteView rec = df.record(n, len);
      // A wrong number or back link is reported without stopping, because the walk itself follows
      // the next links alone.
      if (field(rec, l.record_number) != n)
        problem(dname, n, format("carries the record number %d", field(rec, l.record_number)));
      if (field(rec, l.prev) != previous)
        problem(dname, n, format("prev names record %d, but the list comes to it from %s",
                                 field(rec, l.prev),
                                 previous == no_record ? "the head"
                                                       : format("record %d", previous).c_str()));
      // Keys must rise strictly from one record to the next. Just neighbours are compared, so two
      // equal keys with others between them show up as an order problem, not as a duplicate.
      if (!report.live.empty()) {
        const Bytes& before = report.live.back();
        const int c = master::compare_keys(master::key_of(before, l.key), master::key_of(rec, l.key));
        if (c == 0)
          problem(dname, n, format("the key \"%s\" is also the key of record %d",
                                   shown(master::key_of(rec, l.key)).c_str(), previous));
        else if (c > 0)
          problem(dname, n, format("the key \"%s\" sorts before \"%s\" of record %d, which comes first",
                                   shown(master::key_of(rec, l.key)).c_str(),
                                   shown(master::key_of(before, l.key)).c_str(), previous));
      }
      report.live.emplace_back(rec.begin(), rec.end());
      report.where.push_back(n);
      // The test is for equality, so the limit is reported once, at the first record past it: the
      // 501st when 500 are allowed.
      if (static_cast<int>(report.live.size()) == capacity + 1)
        problem(dname, n, format("is %s %d of the list, past the %d memory.inf allows: it is not loaded",
                                 what_kind, capacity + 1, capacity));
      previous = n;
      n = field(rec, l.next);
    }
    // previous is now the last record reached, or no_record for an empty list, and the tail must
    // match it in both cases.
    const int tail = field(header, l.tail);
    if (complete && tail != previous)
      problem(hname, 0, previous == no_record
                            ? format("the list is empty, but the tail names record %d", tail)
                            : format("the tail names record %d, the list ends at record %d", tail, previous));

    // The free chain, from the free head.
    bool free_complete = true;
    // The same steps as for the list, but keys and back links are not compared: the free chain is
    // followed through next alone.
    previous = no_record;
    n = field(header, l.free_head);
    while (n != no_record) {
      const std::string& holder = previous == no_record ? hname : dname;
      const int holder_record = previous == no_record ? 0 : previous;
      const char* link = previous == no_record ? "the free head" : "next on the free chain";
      if (!inside(n)) {
        problem(holder, holder_record, outside_text(link, n));
        free_complete = false;
        break;
      }
      // A record already on the list is reported on itself. The walk stops there because its next
      // link leads along the live list, and following it would report every later record too.
      if (mark[static_cast<std::size_t>(n)] == 1) {
        problem(dname, n, format("is on the free chain (from %s) and on the list",
                                 previous == no_record ? "the free head"
                                                       : format("record %d", previous).c_str()));
        free_complete = false;
        break;
      }
      if (mark[static_cast<std::size_t>(n)] == 2) {
        problem(holder, holder_record, format("%s names record %d again: the free chain loops", link, n));
        free_complete = false;
        break;
      }
      mark[static_cast<std::size_t>(n)] = 2;
      const ByteView rec = df.record(n, len);
      if (field(rec, l.record_number) != n)
        problem(dname, n, format("carries the record number %d", field(rec, l.record_number)));
      if (marked_deleted && get_text(rec, l.key.offset, l.key.width) != deleted_symbol)
        problem(dname, n, format("is on the free chain, but its key \"%s\" is not the deleted mark",
                                 shown(master::key_of(rec, l.key)).c_str()));
      previous = n;
      n = field(rec, l.next);
    }

    // Every record is on one of the two, once both could be walked whole.
    if (complete && free_complete) {
      // Joins neighbouring unreached records into one problem: marks 1, 0, 0, 2 give "records 1 to
      // 2". Damage to a long stretch thus yields a single line.
      for (int k = 0; k < bound;) {
        if (mark[static_cast<std::size_t>(k)] != 0) {
          ++k;
          continue;
        }
        int last = k;
        while (last + 1 < bound && mark[static_cast<std::size_t>(last + 1)] == 0) ++last;
        problem(dname, k, last == k ? std::string("is on neither the list nor the free chain")
                                    : format("records %d to %d are on neither the list nor the free chain",
                                             k, last));
        k = last + 1;
      }
    }
    return report;
  }

  // ------------------------------------------------------------ portfolios

  void check_portfolios(const ListReport& securities) {
    const FileData f = load(master::portfolio_path(s_, "port.inf"));
    if (!f.readable) return;
    const std::size_t len = portfolio_layout::length;
    whole_records(f, len);
    const int total = f.records(len);
    int end = -1;  // the blank record that ends the list
    struct Loaded {
      int record;
      PortfolioRecord p;
      bool files_ok;
    };
    std::vector<Loaded> loaded;
    for (int n = 0; n < total; ++n) {
      const ByteView rec = f.record(n, len);
      // A blank first character of the code marks an unused record. The first such record ends the
      // list, and a used one after it is reported and skipped.
      if (rec[portfolio_layout::code.offset] == ' ') {
        if (end < 0) end = n;
        continue;
      }
      if (end >= 0) {
        problem(f.name, n, format("follows the blank record %d that ends the list: it is never loaded", end));
        continue;
      }
      PortfolioRecord p{Bytes(rec.begin(), rec.end())};
      if (record_number(p) != n) problem(f.name, n, format("carries the record number %d", record_number(p)));
      // loaded holds the portfolios found before this one, so equality is met once, at the first
      // portfolio past the limit.
      if (static_cast<int>(loaded.size()) == cap_.portfolios)
        problem(f.name, n, format("is portfolio %d, past the %d memory.inf allows: it is not loaded",
                                  cap_.portfolios + 1, cap_.portfolios));
      const std::string shown_code = shown(master::key_of(p.bytes, portfolio_layout::code));
      // The code alone (the other fields made valid), then the other fields.
      PortfolioRecord code_only = p;
      // validate_portfolio returns a single result, so one fault could hide another. Checking the
      // code with a known type and year end, then those two with a known code, lets a record
      // report both kinds.
      set_portfolio_type(code_only, 'R');
      set_year_end(code_only, "12/31");
      const bool code_ok = validate_portfolio(code_only) == MasterResult::ok;
      if (!code_ok)
        problem(f.name, n, format("the code \"%s\" cannot name a file in the directory: %s",
                                  shown_code.c_str(),
                                  std::string(result_text(MasterResult::bad_portfolio_code)).c_str()));
      PortfolioRecord rest = p;
      set_code(rest, "A");
      const MasterResult v = validate_portfolio(rest);
      // Of the type and the year end one at most is reported for a record, as v carries a single
      // result.
      if (v == MasterResult::bad_portfolio_type)
        problem(f.name, n, format("the portfolio type \"%c\" is not N, M, R or S", portfolio_type(p)));
      else if (v == MasterResult::bad_year_end)
        problem(f.name, n, format("the year end \"%s\" is not a month and a day (mm/dd)",
                                  shown(master::key_of(p.bytes, portfolio_layout::year_end)).c_str()));
      bool files_ok = code_ok;
      for (const Loaded& other : loaded) {
        // Equal codes are tested before codes that share files, so a plain duplicate gets the
        // plainer message.
        if (code(other.p) == code(p)) {
          problem(f.name, n, format("the code \"%s\" is also the code of record %d", shown_code.c_str(),
                                    other.record));
          files_ok = false;
          break;
        }
        if (codes_share_files(code(other.p), code(p))) {
          problem(f.name, n, format("the code \"%s\" names the same files as \"%s\" of record %d (%s)",
                                    shown_code.c_str(),
                                    shown(master::key_of(other.p.bytes, portfolio_layout::code)).c_str(),
                                    other.record, portfolio_file_name(code(p), ".sym").c_str()));
          files_ok = false;
          break;
        }
      }
      loaded.push_back(Loaded{n, std::move(p), files_ok});
    }
    out_.portfolios = static_cast<int>(loaded.size());
    for (const Loaded& l : loaded) {
      // Reading files that belong to an earlier portfolio would enter the same holdings twice in
      // lot_owners_, and each of their lots would then be reported as being on another chain
      // already.
      if (!l.files_ok) continue;
      const std::vector<HoldingRecord> holdings = check_holdings(l.p, securities);
      if (options_.totals_against_holdings) check_totals(f.name, l.record, l.p, holdings, securities);
      check_types(l.p);
    }
  }

  // Each holding's market value against its quantity at the current price
  // of price.cur (times the type's multiplier), and the portfolio's totals
  // against its holdings: what the revaluation of a posting leaves.
  void check_totals(const std::string& port_inf, int record, const PortfolioRecord& p,
                    const std::vector<HoldingRecord>& holdings, const ListReport& securities) {
    // Loaded for the first portfolio that asks and kept, so a price file that cannot be read is
    // reported once and not for every portfolio.
    if (!prices_) prices_ = load(master::portfolio_path(s_, "price.cur"));
    // Holdings and securities are paired by index below, so their numbers must agree. A missing or
    // short holdings file, already reported, or a missing price file leaves the totals unchecked.
    if (!prices_->readable || holdings.size() != securities.live.size()) return;
    const std::size_t len = price_layout::length;
    const std::string sym = master::portfolio_path(s_, portfolio_file_name(code(p), ".sym"));
    double cost_sum = 0, value_sum = 0, gain_sum = 0;
    for (std::size_t i = 0; i < holdings.size(); ++i) {
      const HoldingRecord& h = holdings[i];
      // A price record number that is negative or past the end of the price file gives a price of
      // 0, so such a holding is expected to be worth nothing.
      const int n = price_record(SecurityRecord{securities.live[i]});
      const std::size_t at = static_cast<std::size_t>(n) * len;
      const double price = n >= 0 && at + len <= prices_->bytes.size()
                               ? price_of_record(ByteView(prices_->bytes).subspan(at, len)).price
                               : 0.0;
      // For example a quantity of 50 at 2.00 with a multiplier of 100 is worth 10,000.
      const double value = price * quantity(h) * price_multiplier(type_code(h));
      if (!about_equal(market_value(h), value))
        problem(sym, securities.where[i],
                format("has a market value of %.2f, but its quantity of %.4f at the current price "
                       "%.4f is worth %.2f",
                       market_value(h), quantity(h), price, value));
      // The sums use the stored values, not the recomputed ones: a wrong market value is reported
      // on its holding, and the portfolio total is still judged against what the holdings say.
      cost_sum += cost(h);
      value_sum += market_value(h);
      gain_sum += total_gain(h);
    }
    const struct {
      const char* what;
      double stored, sum;
    } totals[] = {{"total cost", total_cost(p), cost_sum},
                  {"total market value", total_value(p), value_sum},
                  {"total gain", total_gain(p), gain_sum}};
    for (const auto& t : totals)
      if (!about_equal(t.stored, t.sum))
        problem(port_inf, record, format("holds a %s of %.2f, but its holdings add up to %.2f",
                                         t.what, t.stored, t.sum));
  }

  // Holdings are matched by position: record n of the .sym file belongs to security record n. The
  // result follows the order of securities.live and leaves out those past the end of a short file.
  std::vector<HoldingRecord> check_holdings(const PortfolioRecord& p, const ListReport& securities) {
    const std::string name = master::portfolio_path(s_, portfolio_file_name(code(p), ".sym"));
    const FileData f = load(name);
    if (!f.present) {
      problem(name, -1, format("is missing: portfolio \"%s\" has no holdings file",
                               shown(master::key_of(p.bytes, portfolio_layout::code)).c_str()));
      return {};
    }
    if (!f.readable || !securities.usable) return {};
    std::vector<HoldingRecord> read;
    const std::size_t len = holding_layout::length;
    whole_records(f, len);
    const int total = f.records(len);
    // All security records count here, deleted ones too, because the holdings file keeps a place
    // for each.
    const int wanted = securities.bound;
    if (total < wanted)
      problem(name, total, format("is short: it holds %d holdings, symbol.dat has %d security records",
                                  total, wanted));
    else if (total > wanted)
      problem(name, wanted, format("holds %d records, past the %d security records of symbol.dat",
                                   total, wanted));
    for (std::size_t i = 0; i < securities.live.size(); ++i) {
      const SecurityRecord sec{securities.live[i]};
      const int n = securities.where[i];  // its position, whatever number it carries
      if (n >= total) continue;           // reported above (and no totals checked)
      const HoldingRecord h{Bytes(f.record(n, len).begin(), f.record(n, len).end())};
      read.push_back(h);
      // Keeps the ends of the lot chain for check_transactions, which runs after all the
      // portfolios have been read.
      lot_owners_.push_back(LotOwner{name, n, first_lot(h), last_lot(h),
                                     shown(master::key_of(h.bytes, holding_layout::symbol)) + " in " +
                                         shown(master::key_of(p.bytes, portfolio_layout::code)),
                                     h});
      if (security_number(h) != n)
        problem(name, n, format("carries the security number %d", security_number(h)));
      // Compares the fields a holding takes over from its security and stops at the first that
      // differs, so a holding gets one such problem however many fields are wrong.
      for (const FieldCopy& c : holding_from_security_map) {
        if (std::equal(h.bytes.begin() + c.destination, h.bytes.begin() + c.destination + c.length,
                       sec.bytes.begin() + c.source))
          continue;
        problem(name, n, format("holds \"%s\" (%s), but security record %d is \"%s\" (%s)",
                                shown(master::key_of(h.bytes, holding_layout::symbol)).c_str(),
                                shown(master::key_of(h.bytes, holding_layout::name)).c_str(), n,
                                shown(master::key_of(sec.bytes, security_layout::symbol)).c_str(),
                                shown(master::key_of(sec.bytes, security_layout::name)).c_str()));
        break;
      }
    }
    return read;
  }

  void check_types(const PortfolioRecord& p) {
    const std::string name = master::portfolio_path(s_, portfolio_file_name(code(p), ".typ"));
    const FileData f = load(name);
    if (!f.present) {
      problem(name, -1, format("is missing: portfolio \"%s\" has no security-type table",
                               shown(master::key_of(p.bytes, portfolio_layout::code)).c_str()));
      return;
    }
    if (!f.readable) return;
    // Just the length is judged; the contents of the type table are not looked at.
    const std::size_t wanted = type_layout::length * static_cast<std::size_t>(type_layout::count);
    if (f.bytes.size() != wanted)
      problem(name, -1, format("holds %zu bytes; a type table is %d records of %zu (%zu bytes)",
                               f.bytes.size(), type_layout::count, type_layout::length, wanted));
  }


  // ------------------------------------------------------ chains in buy.tr

  // One chain headed in an owner record: a holding's lots, a lot's
  // closings, an account's cash records.  mark: 0 not reached, 1 on a
  // chain, 2 on the free chain.
  struct ChainSpec {
    const FileData* data = nullptr;
    std::size_t length = 0;
    int bound = 0;
    RecordField prev, next, number;
    // head_prev is what the first record's back link must hold: no_record for a chain that starts
    // at a holding or an account, the lot's own number for a chain of closings.
    int head = no_record, tail = no_record, head_prev = no_record;
    std::string owner_file;  // where the ends are
    int owner_record = -1;
    const char* head_name = "";  // "first lot"
    const char* tail_name = "";
    const char* next_name = "";  // "next lot"
    std::string what;            // "the lots of A in P1"
  };

  // Walks it, reporting what is wrong; the record numbers reached.
  std::vector<int> walk_owned(const ChainSpec& c, std::vector<char>& mark) {
    std::vector<int> order;
    const std::string& dname = c.data->name;
    int previous = no_record;
    bool complete = true;
    for (int n = c.head; n != no_record;) {
      const bool first = previous == no_record;
      const std::string& holder = first ? c.owner_file : dname;
      const int holder_record = first ? c.owner_record : previous;
      const char* link = first ? c.head_name : c.next_name;
      if (n < 0 || n >= c.bound) {
        problem(holder, holder_record, format("%s names record %d, outside %s (%d records)", link, n,
                                              dname.c_str(), c.bound));
        complete = false;
        break;
      }
      // mark is shared by all the chains in one file. A marked record found in order means this
      // chain loops; otherwise another chain got there first. The search through order runs just
      // on this fault, so its cost does not matter.
      if (mark[static_cast<std::size_t>(n)] != 0) {
        problem(holder, holder_record,
                std::find(order.begin(), order.end(), n) != order.end()
                    ? format("%s names record %d again: %s loop", link, n, c.what.c_str())
                    : format("%s names record %d, which is on another chain already", link, n));
        complete = false;
        break;
      }
      mark[static_cast<std::size_t>(n)] = 1;
      const ByteView rec = c.data->record(n, c.length);
      if (get_i16(rec, c.number.offset) != n)
        problem(dname, n, format("carries the record number %d", get_i16(rec, c.number.offset)));
      // The first record must point back to head_prev, later ones to the record the walk came
      // from. Closing 12 of lot 7 must thus name 7 when it is the first, and 11 when it follows
      // closing 11.
      const int expected = first ? c.head_prev : previous;
      if (get_i16(rec, c.prev.offset) != expected)
        problem(dname, n, format("its back link names record %d, but %s comes to it from %s",
                                 get_i16(rec, c.prev.offset), c.what.c_str(),
                                 first ? (c.head_prev == no_record ? std::string("its owner")
                                                                   : format("its lot %d", c.head_prev))
                                              .c_str()
                                       : format("record %d", previous).c_str()));
      order.push_back(n);
      previous = n;
      n = get_i16(rec, c.next.offset);
    }
    // For an empty chain previous is still no_record, so the owner's tail must be no_record as
    // well.
    if (complete && c.tail != previous)
      problem(c.owner_file, c.owner_record,
              format("%s names record %d, but %s ends at record %d", c.tail_name, c.tail, c.what.c_str(),
                     previous));
    // After a break this holds the records before it, so sums made from it cover just that part of
    // the chain.
    return order;
  }

  // A free chain through `next` from the header's free head.
  void walk_free(const FileData& df, std::size_t length, int bound, RecordField next,
                 RecordField number, int head, const std::string& hname, std::vector<char>& mark) {
    // To be run after the live chains have been walked, since a record that is both live and free
    // is recognized by the mark they left. The first damage ends the walk.
    int previous = no_record;
    for (int n = head; n != no_record;) {
      const std::string& holder = previous == no_record ? hname : df.name;
      const int holder_record = previous == no_record ? 0 : previous;
      const char* link = previous == no_record ? "the free head" : "next on the free chain";
      if (n < 0 || n >= bound) {
        problem(holder, holder_record, format("%s names record %d, outside %s (%d records)", link, n,
                                              df.name.c_str(), bound));
        return;
      }
      if (mark[static_cast<std::size_t>(n)] == 1) {
        problem(df.name, n, format("is on the free chain (from %s) and also live",
                                   previous == no_record ? "the free head"
                                                         : format("record %d", previous).c_str()));
        return;
      }
      if (mark[static_cast<std::size_t>(n)] == 2) {
        problem(holder, holder_record, format("%s names record %d again: the free chain loops", link, n));
        return;
      }
      mark[static_cast<std::size_t>(n)] = 2;
      const ByteView rec = df.record(n, length);
      if (get_i16(rec, number.offset) != n)
        problem(df.name, n, format("carries the record number %d", get_i16(rec, number.offset)));
      previous = n;
      n = get_i16(rec, next.offset);
    }
  }

  // A header's record count against its data file; the bound of the links.
  int counted_bound(const std::string& hname, int count, const FileData& df, std::size_t length) {
    whole_records(df, length);
    const int total = df.records(length);
    // Unlike check_list, this accepts more records than the header counts. The result is kept
    // between 0 and the records held: a count of -1 gives 0, a count of 12 over 10 records gives
    // 10.
    if (count < 0 || count > total)
      problem(hname, 0, format("counts %d records, %s holds %d", count, df.name.c_str(), total));
    return std::max(0, std::min(count, total));
  }

  // A holding whose lots the walk of buy.tr follows.
  struct LotOwner {
    std::string file;  // the .sym
    int record = 0;
    int first = no_record;
    int last = no_record;
    std::string what;  // "A in P1"
    HoldingRecord holding;
  };

  // What a holding's lots and their closings add up to: the holding's
  // quantity (short lots count negative), its cost, its realized gain.
  struct HoldingSums {
    double quantity = 0;
    double cost = 0;
    double realized = 0;
    void add_lot(ByteView rec) {
      // Code H marks a short lot: an ordinary lot of 100 and a short one of 30 add up to 70, and
      // their costs are signed the same way.
      const double sign = rec[transaction_layout::lot_code.offset] == 'H' ? -1.0 : 1.0;
      quantity += sign * field_f64(rec, transaction_layout::quantity_a);
      cost += sign * field_f64(rec, transaction_layout::amount_a);
    }
    void add_closing(ByteView rec) { realized += field_f64(rec, transaction_layout::gain); }
  };

  // Equal as stored numbers of money and quantity are: to a millionth of
  // their size (and of 1 near zero).
  static bool about_equal(double a, double b) {
    // The tolerance grows with the larger amount: 1.00 at 1,000,000, and 0.000001 for anything up
    // to 1. A value that is not a number compares as unequal and so is reported.
    return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
  }

  void compare_holding(const LotOwner& o, const HoldingSums& sums) {
    const HoldingRecord& h = o.holding;
    // Three separate tests, so one holding can be reported for its quantity, its cost and its
    // realized gain at once.
    if (!about_equal(quantity(h), sums.quantity))
      problem(o.file, o.record, format("holds a quantity of %.4f, but its open lots add up to %.4f",
                                       quantity(h), sums.quantity));
    if (!about_equal(cost(h), sums.cost))
      problem(o.file, o.record,
              format("has a cost of %.2f, but its open lots add up to %.2f", cost(h), sums.cost));
    if (!about_equal(realized_gain(h), sums.realized))
      problem(o.file, o.record,
              format("has a realized gain of %.2f, but the closings of its lots add up to %.2f",
                     realized_gain(h), sums.realized));
  }

  // buy.inf and buy.tr: every live holding's lot chain, every lot's
  // closing chain, the free chain.  (Records on none of them are the lots
  // of deleted securities: they are left in the file.)
  void check_transactions() {
    // Needs lot_owners_ as filled by check_portfolios. Both live walks and the free walk share one
    // mark vector, which is how a record claimed by two chains comes to light.
    const FileData hf = load(master::portfolio_path(s_, "buy.inf"));
    const FileData df = load(s_.settings.buy_tr_name);
    if ((hf.present && !hf.readable) || (df.present && !df.readable)) return;
    TransactionHeader header;
    if (hf.present) {
      if (hf.bytes.size() < transaction_header_layout::length) {
        problem(hf.name, 0, format("the header is %zu bytes, %zu are needed", hf.bytes.size(),
                                   transaction_header_layout::length));
        return;
      }
      header.bytes.assign(hf.bytes.begin(),
                          hf.bytes.begin() + static_cast<std::ptrdiff_t>(transaction_header_layout::length));
    } else if (df.present && !df.bytes.empty()) {
      // Reported as a problem, but the check goes on with the header as TransactionHeader builds
      // it.
      problem(df.name, -1, "holds records, but buy.inf is missing");
    }
    const std::size_t len = transaction_layout::length;
    const int bound = counted_bound(hf.name, record_count(header), df, len);
    if (record_count(header) > cap_.lots)
      problem(hf.name, 0, format("counts %d records, past the %d memory.inf allows", record_count(header),
                                 cap_.lots));
    std::vector<char> mark(static_cast<std::size_t>(bound), 0);
    for (const LotOwner& o : lot_owners_) {
      ChainSpec lots;
      lots.data = &df;
      lots.length = len;
      lots.bound = bound;
      lots.prev = transaction_layout::prev_lot;
      lots.next = transaction_layout::next_lot;
      lots.number = transaction_layout::record_number;
      lots.head = o.first;
      lots.tail = o.last;
      lots.owner_file = o.file;
      lots.owner_record = o.record;
      lots.head_name = "first lot";
      lots.tail_name = "last lot";
      lots.next_name = "next lot";
      lots.what = "the lots of " + o.what;
      HoldingSums sums;
      // The whole lot chain is walked and marked before the closings of its first lot are looked
      // at, so a closing link that leads to one of these lots is reported as naming another chain.
      for (int lot : walk_owned(lots, mark)) {
        const ByteView rec = df.record(lot, len);
        sums.add_lot(rec);
        // Closings lie in the same file as the lots, so the copy keeps the data, the length, the
        // bound and the record-number field; what differs is set below.
        ChainSpec closings = lots;
        closings.prev = transaction_layout::prev_closing;
        closings.next = transaction_layout::next_closing;
        // The lot itself heads its closings: its next-closing link names the first and its
        // last-closing link the final one, which makes the lot the owner record in messages.
        closings.head = get_i16(rec, transaction_layout::next_closing.offset);
        closings.tail = get_i16(rec, transaction_layout::last_closing.offset);
        closings.head_prev = lot;
        closings.owner_file = df.name;
        closings.owner_record = lot;
        closings.head_name = "first closing";
        closings.tail_name = "last closing";
        closings.next_name = "next closing";
        closings.what = format("the closings of lot %d", lot);
        for (int closing : walk_owned(closings, mark)) sums.add_closing(df.record(closing, len));
      }
      if (options_.holdings_against_lots) compare_holding(o, sums);
    }
    walk_free(df, len, bound, transaction_layout::next_lot, transaction_layout::record_number,
              free_head(header), hf.name, mark);
  }

  // cash.tr: each account's chain in date order with balances that add
  // up, the account's last record and latest date, the free chain.
  // (Records on none of them belong to deleted accounts.)
  void check_cash_records(const ListReport& accounts) {
    const FileData hf = load(master::portfolio_path(s_, "cash.inf"));
    const FileData df = load(s_.settings.cash_tr_name);
    // Without a complete header neither the count nor the free head is known, so the chains are
    // not walked.
    if (!hf.readable || hf.bytes.size() < cash_header_layout::length) return;
    if (df.present && !df.readable) return;
    const std::size_t len = cash_layout::length;
    whole_records(df, len);
    const int count = get_i16(hf.bytes, cash_header_layout::cash_count.offset);
    const int bound = std::max(0, std::min(count, df.records(len)));  // the count itself: check_cash_count
    std::vector<char> mark(static_cast<std::size_t>(bound), 0);
    const std::string idx = s_.settings.cash_idx_name;
    for (std::size_t i = 0; i < accounts.live.size(); ++i) {
      const AccountRecord a{accounts.live[i]};
      const std::string acct = shown(master::key_of(a.bytes, account_layout::code));
      ChainSpec c;
      c.data = &df;
      c.length = len;
      c.bound = bound;
      c.prev = cash_layout::prev;
      c.next = cash_layout::next;
      c.number = cash_layout::record_number;
      c.head = first_cash(a);
      c.tail = last_cash(a);
      c.owner_file = idx;
      c.owner_record = accounts.where[i];
      c.head_name = "first cash record";
      c.tail_name = "last cash record";
      c.next_name = "next";
      c.what = "the cash records of account " + acct;
      const std::vector<int> order = walk_owned(c, mark);
      // An account's first record is judged as if the balance in front of it were zero.
      double before = 0.0;
      int previous = no_record;
      for (int n : order) {
        const CashRecord r{Bytes(df.record(n, len).begin(), df.record(n, len).end())};
        if (account_code(r) != code(a))
          problem(df.name, n, format("carries the account \"%s\", but is on the chain of account \"%s\"",
                                     shown(master::key_of(r.bytes, cash_layout::account_code)).c_str(),
                                     acct.c_str()));
        if (previous != no_record) {
          const CashRecord p{Bytes(df.record(previous, len).begin(), df.record(previous, len).end())};
          // Compared through date_key because the stored text starts with the month and would not
          // sort by year. Equal dates are accepted.
          if (date_key(date(r)) < date_key(date(p)))
            problem(df.name, n, format("is dated %s, before record %d (%s) in front of it",
                                       date(r).c_str(), previous, date(p).c_str()));
        }
        const double expected = balance_after(before, r);
        // Half a cent of rounding is let through. Written as a negated test, so a balance that is
        // not a number is reported too.
        if (!(std::fabs(balance(r) - expected) <= 0.005))
          problem(df.name, n, format("the balance is %.2f, but the records up to it add up to %.2f",
                                     balance(r), expected));
        // The stored balance is carried on, not the expected one, so one error is not repeated
        // down the chain. With deposits of 100, 50 and 50 stored as 100, 250 and 300, just the
        // second is reported.
        before = balance(r);
        previous = n;
      }
      // The date is compared when the walk ended at the record the account names as its last;
      // otherwise it is unclear which record the date should match.
      if (!order.empty() && order.back() == last_cash(a)) {
        const CashRecord last{Bytes(df.record(order.back(), len).begin(), df.record(order.back(), len).end())};
        if (latest_date(a) != date(last))
          problem(idx, accounts.where[i],
                  format("the latest cash date \"%s\" is not the date %s of the last record %d",
                         shown(master::key_of(a.bytes, account_layout::latest_date)).c_str(),
                         date(last).c_str(), order.back()));
      }
    }
    walk_free(df, len, bound, cash_layout::next, cash_layout::record_number,
              get_i16(hf.bytes, cash_header_layout::cash_free_head.offset), hf.name, mark);
  }

  // ----------------------------------------------------------------- whole

  void run() {
    note_unfinished_journal();
    // Has to come before anything in the portfolio directory is opened, because the directory and
    // several file names are taken from these options.
    read_system_options();
    if (const auto why = unreadable_dir(s_.settings.portfolio_dir)) {
      out_.readable = false;
      out_.error = format("the PORTFOLIO directory \"%s\" named in KVCONFIG.DAT cannot be read: %s",
                          s_.settings.portfolio_dir.c_str(), why->c_str());
      return;
    }
    read_capacities();
    // The last argument differs between the two lists: free security records must carry the
    // deleted key, free account records are not tested for one.
    const ListReport securities =
        check_list(master::security_list_files(s_), SecurityHeader{}.bytes, cap_.securities,
                   "security", true);
    out_.securities = static_cast<int>(securities.live.size());
    const ListReport accounts = check_list(master::account_list_files(s_), CashHeader{}.bytes,
                                           cap_.accounts, "account", false);
    out_.accounts = static_cast<int>(accounts.live.size());
    check_cash_count();
    check_portfolios(securities);
    // Comes after check_portfolios, which collects the holdings whose lots are followed here.
    check_transactions();
    check_cash_records(accounts);
    check_user_files();
  }

  // ORMELUX.JNL in the program directory: a posting a crash left unfinished.
  // The files are checked as they stand, but the program rolls the posting
  // back first.
  void note_unfinished_journal() {
    DosFs& dos = s_.pc.dos;
    // Just the presence of the journal is looked at; its contents are neither read nor applied.
    dos.clear_errors();
    if (dos.exists("ORMELUX.JNL"))
      problem("ORMELUX.JNL", -1,
              "a change that a crash left unfinished: starting Ormelux rolls it back; "
              "the files are checked as the crash left them");
  }

  // KVCONFIG.DAT of the program directory, as the start-up reads it.  A
  // set without one (a bare data set) keeps every file in the directory.
  void read_system_options() {
    const FileData f = load("KVCONFIG.DAT");
    if (!f.readable) return;
    const std::vector<std::string> lines = f.lines();
    // Lines past the number of options are ignored. A file that is too short is reported, yet the
    // lines it has are still applied, so the check can go on with them.
    const std::size_t n = std::min<std::size_t>(lines.size(), system_option_count);
    for (std::size_t i = 0; i < n; ++i) take_option_line(s_.options.system[i], lines[i]);
    if (lines.size() < static_cast<std::size_t>(system_option_count))
      problem(f.name, -1, format("ends after %zu lines of %d: Ormelux cannot start with it",
                                 lines.size(), system_option_count));
    apply_system_options(s_);
  }

  // The cash-record count of cash.inf against cash.tr (whose chains are
  // the cash registers' own).
  void check_cash_count() {
    const std::string inf = master::portfolio_path(s_, "cash.inf");
    const FileData h = load(inf);
    if (!h.readable || h.bytes.size() < cash_header_layout::length) return;
    const int count = get_i16(h.bytes, cash_header_layout::cash_count.offset);
    const FileData tr = load(s_.settings.cash_tr_name);
    // A missing cash.tr goes on as zero records, so a count above 0 in cash.inf is then reported
    // and a count of 0 is accepted.
    if (tr.present && !tr.readable) return;
    const int total = tr.records(cash_layout::length);
    if (count < 0 || count > total)
      problem(inf, 0, format("counts %d cash records, %s holds %d", count, tr.name.c_str(), total));
  }

  // ------------------------------------- the other files with a layout

  // The files a user's settings, selections and reports live in, each read
  // as the program reads it: a file that is missing is not a problem (the
  // program makes it or goes without), one it would refuse or misread is.
  void check_user_files() {
    check_definitions();
    check_option_lists();
    check_modem_settings();
    check_alerts();
    check_hot_lists();
    check_history();
    check_chart_settings();
  }

  // The DOS names of the files matching a pattern, in directory order.
  std::vector<std::string> matching(const std::string& directory, const std::string& pattern) {
    // The directory is put in front of each name, so the results can be handed straight to load().
    // The search is finished before any file is opened, and when nothing matches the result is
    // empty without a problem.
    std::vector<std::string> names;
    DosFs& dos = s_.pc.dos;
    dos.clear_errors();
    DosFind f;
    for (int r = dos.find_first(directory + pattern, 0, f); r == 0; r = dos.find_next(f))
      names.push_back(directory + f.entry.name);
    return names;
  }

  // Report definitions (*.DEF of the REPORT directory).
  void check_definitions() {
    for (const std::string& name : matching(s_.settings.report_dir, "*.DEF")) {
      const FileData f = load(name);
      if (!f.readable) continue;
      // A new state for each file, so nothing parsed from one definition carries over to the next.
      // An empty answer means the definition was accepted.
      ReportsState scratch;
      const std::string why = parse_definition(scratch, f.lines());
      if (!why.empty()) problem(f.name, -1, "the report writer refuses it: " + why);
    }
  }

  // The option-list files of the screens that read one.
  void check_option_lists() {
    const std::string report_files[] = {"RPT.INF",     std::string(std_report_options),
                                        "rwriter.inf", "trcodes.inf",
                                        "split.inf",   "SELPRICE.INF",
                                        std::string(returns_options)};
    std::vector<std::string> names;
    for (const std::string& n : report_files) names.push_back(report_file_name(s_, n));
    names.push_back(without_blanks(s_.settings.portfolio_dir + "HOTLIST.INF"));
    names.push_back(without_blanks(s_.settings.portfolio_dir + "yearend.inf"));
    // Different entries may lead to the same path, and a damaged file should be reported once.
    // unique() drops just neighbouring equals, hence the sort first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) {
      const FileData f = load(name);
      if (!f.readable) continue;
      const OptionListParse parsed = parse_option_list(f.lines());
      if (!parsed.list) problem(f.name, -1, "the option list is damaged: " + parsed.problem);
    }
  }

  // MODEM.DAT: the 24 lines of the three services.
  void check_modem_settings() {
    const FileData f = load(master::portfolio_path(s_, "MODEM.DAT"));
    // The load settles whether the file is there and can be read; read_modem_settings then reads
    // it by itself and judges its contents.
    if (!f.readable) return;
    std::string why;
    if (read_modem_settings(s_, &why) == 0) return;
    // Drops the ten characters of "MODEM.DAT " from the front, as describe() prints the file name
    // already.
    if (why.rfind("MODEM.DAT ", 0) == 0) why.erase(0, 10);  // the problem names the file
    problem(f.name, -1, why);
  }

  // alert.inf's count against the records of alert.dat.
  void check_alerts() {
    const FileData info = load(master::portfolio_path(s_, "alert.inf"));
    if (!info.present) return;
    if (!info.readable) return;
    if (info.bytes.size() < static_cast<std::size_t>(alert_layout::info_length)) {
      problem(info.name, 0, format("is %zu bytes long; its record is %d", info.bytes.size(),
                                   alert_layout::info_length));
      return;
    }
    const int count = get_i16(info.bytes, 0);
    const FileData data = load(master::portfolio_path(s_, "alert.dat"));
    if (data.present && !data.readable) return;
    whole_records(data, alert_layout::length);
    const int held = data.records(alert_layout::length);
    // The count has to stay within both the fixed capacity and the records really held. A missing
    // alert.dat holds none, so any count above 0 is then reported.
    if (count < 0 || count > alert_layout::capacity || count > held)
      problem(info.name, 0, format("counts %d alerts; %s holds %d (at most %d)", count,
                                   data.name.c_str(), held, alert_layout::capacity));
  }

  // Each hot list's count against its symbol records.
  void check_hot_lists() {
    for (const std::string& name : matching(s_.settings.portfolio_dir, "*.HOT")) {
      const FileData f = load(name);
      if (!f.readable) continue;
      whole_records(f, hot_record_length);
      const int held = f.records(hot_record_length);
      // Record 0 carries the count, so even an empty hot list needs one record. A file of 11
      // records may count 10 symbols at most.
      if (held == 0) {
        problem(f.name, -1, "holds no count record");
        continue;
      }
      const int count = get_i16(f.bytes, 0);
      if (count < 0 || count > held - 1)
        problem(f.name, 0, format("counts %d symbols; the file holds %d", count, held - 1));
    }
  }

  // HISTORY.LST's header and records, HISTORY.PRC's slots.
  void check_history() {
    namespace hl = history_layout;
    const FileData list = load(s_.settings.price_dir + "HISTORY.LST");
    if (list.readable) {
      whole_records(list, hl::entry_length);
      const int held = list.records(hl::entry_length);
      if (held > 0) {
        const ByteView head = list.record(0, hl::entry_length);
        const int count = get_i16(head, hl::count.offset);
        const int days = parse_count(get_text(head, hl::days.offset, hl::days.width), 3);
        if (count < 0 || count > held - 1)
          problem(list.name, 0, format("counts %d entries; the file holds %d", count, held - 1));
        // The number of days is kept as text, unlike the binary count. It is judged just when
        // there are entries, so an empty list may leave it unset.
        if (count > 0 && (days < hl::min_days || days > hl::max_days))
          problem(list.name, 0, format("the number of days kept is not %d to %d", hl::min_days,
                                       hl::max_days));
      }
    }
    const FileData slots = load(s_.settings.price_dir + "HISTORY.PRC");
    // The slots are checked for whole records alone; their number is not compared with the entries
    // of the list.
    if (slots.readable) whole_records(slots, hl::slot_length);
  }

  // gswindow.dat: the chart composition settings.
  void check_chart_settings() {
    const FileData f = load(master::portfolio_path(s_, "gswindow.dat"));
    // The load tells a missing file, which is no problem, from one that is there; the settings are
    // then read again by the chart code, whose answer decides.
    if (f.readable && read_composition_settings(s_) != 0)
      problem(f.name, -1, "the chart settings are damaged: the charts take their defaults");
  }

 private:
  // Both references belong to the caller and have to outlive the Checker.
  System& s_;
  CheckResult& out_;
  CheckOptions options_;
  // The defaults are the largest number an i16 link can hold, so without memory.inf the limits
  // stay out of the way.
  Capacities cap_{32767, 32767, 32767, 32767, 32767};
  // The live holdings, as heads of their lot chains.
  std::vector<LotOwner> lot_owners_;
  std::optional<FileData> prices_;  // price.cur, read once
};

}  // namespace

// A directory that cannot be used is returned as readable = false with an error, not as a problem.
// Otherwise the findings are in problems, which may be empty.
CheckResult check_data_set(const std::string& data_dir, const CheckOptions& options) {
  CheckResult out;
  std::error_code ec;
  const std::string dir = std::filesystem::absolute(data_dir, ec).lexically_normal().string();
  if (ec || dir.empty()) {
    out.readable = false;
    out.error = "no such directory: " + data_dir;
    return out;
  }
  // Built in this order because each object is handed the earlier ones; they are destroyed in
  // reverse, so none is left referring to something already gone.
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc(front, clock, dir);
  System s(pc);
  // There is no user to ask, so each dialog is answered 'C' at once and the check does not wait.
  s.files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
  Checker c(s, out, options);
  if (const auto why = c.unreadable_dir("")) {
    out.readable = false;
    out.error = "cannot read the data directory " + data_dir + ": " + *why;
    return out;
  }
  c.run();
  return out;
}

// Record 0 is printed like any other, so a header fault reads "buy.inf record 0: ..."; just a
// negative number drops the record.
std::string describe(const Problem& p) {
  if (p.record < 0) return p.file + ": " + p.text;
  return p.file + " record " + std::to_string(p.record) + ": " + p.text;
}

// An unreadable set gives its error alone, even if problems were noted before the reading stopped.
// The line with the totals appears just when there are no problems.
std::string summary(const CheckResult& r) {
  if (!r.readable) return r.error;
  if (!r.problems.empty())
    return std::to_string(r.problems.size()) +
           (r.problems.size() == 1 ? " problem found" : " problems found");
  std::string line = format("consistent: %d portfolios, %d securities, %d accounts", r.portfolios,
                            r.securities, r.accounts);
  if (!r.capacities_checked) line += " (no memory.inf: the capacities were not checked)";
  return line;
}

}  // namespace orx::check
