// The option-list window: ticks, radio sets, dates and names, F2 and Esc,
// damaged files, the hot-list choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "reports/option_list.h"
#include "reports/state.h"
#include "ui/texts.h"
#include "reports_fixture.h"

namespace orx::test {
namespace {

// Six option lines: a radio pair (screen / printer), an on/off line, a radio
// pair of dates (as of / from-to, dates blank) and a file-name line.
std::string sample_file() {
  return option_file(52, 12, {
      option_line(1, 2, '4', '0', 1, 2, true, "Screen"),
      option_line(2, 2, '4', '1', 1, 2, false, "Printer"),
      option_line(3, 2, ';', '1', 3, 1, false, "Transactions"),
      option_line(4, 2, '5', '0', 4, 2, true, "As of     "),
      option_line(5, 2, '5', '1', 4, 2, false, "From     " + std::string(8, ' ') + " to "),
      option_line(6, 2, '9', '1', 6, 1, false, "Also to file:      temp.rpt    "),
  });
}

class OptionListTest : public ReportsTest {
 protected:
  // Written anew for each test, since F2 saves changed ticks into the file.
  OptionListTest() { write("sample.inf", sample_file()); }
};

TEST_F(OptionListTest, TicksFollowTheGroupRulesAndF2WritesThemBack) {
  struct Case {
    const char* keys;
    const char* ticks;  // of the six lines, as written back by F2
    int printer;        // option '4'
    int kind;           // option ';'
  };
  const std::vector<Case> cases = {
      {"", "*  *  ", 0, 0},
      {"b", " * *  ", 1, 0},     // a radio set: the other line goes off
      {"bb", " * *  ", 1, 0},    // and its ticked line stays on
      {"ba", "*  *  ", 0, 0},
      {"c", "* **  ", 0, 1},
      {"cc", "*  *  ", 0, 0},    // a one-line group toggles
      {"B", " * *  ", 1, 0},     // upper case acts as lower case
      {"gz", "*  *  ", 0, 0},    // letters beyond the last line do nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // F2 in the case before has changed the ticks, so each case needs the file as it was.
    write("sample.inf", sample_file());
    front.type(c.keys).press(key::f2).press(key::esc);
    EXPECT_EQ(run_window("sample.inf"), key::esc);
    EXPECT_EQ(ticks_of("sample.inf"), c.ticks);
    EXPECT_EQ(option('4'), c.printer);
    EXPECT_EQ(option(';'), c.kind);
  }
}

// Only F2 changes the file. F10 leaves it alone but still hands the choice on, as option '4'
// shows, and Alt-X ends the window with the result of Esc.
TEST_F(OptionListTest, EscWritesNothingAndF10EndsTheWindow) {
  const std::string before = read("sample.inf");
  front.type("bc").press(key::esc);
  EXPECT_EQ(run_window("sample.inf"), key::esc);
  EXPECT_EQ(read("sample.inf"), before);

  front.type("b").press(key::f10);
  EXPECT_EQ(run_window("sample.inf"), key::f10);
  EXPECT_EQ(read("sample.inf"), before);
  EXPECT_EQ(option('4'), 1);

  front.press(key::alt_x);
  EXPECT_EQ(run_window("sample.inf"), key::esc);
}

TEST_F(OptionListTest, OpeningResetsTheFilesCodesToTheirTicks) {
  // Options are indexed by the code less '0', so '4' is 4 and ';' is 11. Both hold stale values
  // here that opening must replace: '4' gets the 0 of its ticked line, and ';' gets 0 because its
  // line is not ticked.
  s->reports.options[4] = 7;
  s->reports.options[11] = 5;
  s->reports.options[1] = 3;  // code '1' is not in the file: kept
  front.press(key::esc);
  run_window("sample.inf");
  EXPECT_EQ(option('4'), 0);
  EXPECT_EQ(option(';'), 0);
  EXPECT_EQ(option('5'), 0);
  EXPECT_EQ(option('1'), 3);
}

TEST_F(OptionListTest, TheWindowShowsTheLinesTheTicksAndTheLastLetter) {
  // The shot is queued before Esc, so it is taken while the window is still open.
  shot();
  front.press(key::esc);
  run_window("sample.inf");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(shows(0, "<A-F> CHOOSE A LINE"));
  EXPECT_TRUE(shows(0, "Printer"));
  EXPECT_TRUE(shows(0, "As of     06/15/87"));  // a blank date is today
  // a blank start date is no lower bound, and says so
  EXPECT_TRUE(shows(0, "From     earliest to 06/15/87"));
}

TEST_F(OptionListTest, F10WhileADateIsEditedKeepsItAndGoesOn) {
  // F10 comes before the start date is confirmed with Enter. The typed date is still taken, and
  // the end date, never reached, keeps today's date.
  front.type("e").press(key::alt_b).type("03/01/87").press(key::f10);
  EXPECT_EQ(run_window("sample.inf"), key::f10);
  EXPECT_EQ(option('5'), 1);
  EXPECT_EQ(s->reports.start_date, "03/01/87");
  EXPECT_EQ(s->reports.end_date, "06/15/87");
  // An as-of date is kept in start_date too, so 05/01/87 replaces the start of the range.
  front.type("d").press(key::alt_b).type("05/01/87").press(key::f10);
  EXPECT_EQ(run_window("sample.inf"), key::f10);
  EXPECT_EQ(s->reports.start_date, "05/01/87");
}

TEST_F(OptionListTest, ABlankStartDateStaysBlankInTheFileAndTheReportDates) {
  // The two Enters accept both dates as shown. The end date has been filled with today and is
  // saved so, while the start date goes into the file as eight blanks.
  front.type("e").press(key::enter).press(key::enter).press(key::f2).press(key::f10);
  EXPECT_EQ(run_window("sample.inf"), key::f10);
  EXPECT_EQ(s->reports.start_date, "        ");
  EXPECT_EQ(s->reports.end_date, "06/15/87");
  EXPECT_EQ(file_lines("sample.inf")[5],
            option_line(5, 2, '5', '1', 4, 2, true, "From              to 06/15/87"));
}

TEST_F(OptionListTest, DatesAreEditedInPlaceAndBecomeTheReportDates) {
  // e: the from/to line; the start date is typed over, the end kept.
  front.type("e").press(key::alt_b).type("03/01/87").press(key::enter).press(key::enter);
  front.press(key::f2).press(key::f10);
  EXPECT_EQ(run_window("sample.inf"), key::f10);
  EXPECT_EQ(option('5'), 1);
  EXPECT_EQ(s->reports.start_date, "03/01/87");
  EXPECT_EQ(s->reports.end_date, "06/15/87");
  EXPECT_EQ(file_lines("sample.inf")[5], option_line(5, 2, '5', '1', 4, 2, true,
                                                     "From     03/01/87 to 06/15/87"));

  // the as-of line again: its (filled) date is the start date
  front.type("d").press(key::enter).press(key::f10);
  // Line d takes the tick from line e, so option '5' returns to 0 and the start date becomes the
  // as-of line's own date, not the 03/01/87 of the range.
  run_window("sample.inf");
  EXPECT_EQ(option('5'), 0);
  EXPECT_EQ(s->reports.start_date, "06/15/87");
}

TEST_F(OptionListTest, DatesAreShownAndTypedInTheDisplayOrderAndKeptAsStored) {
  // 13 cannot be a month, so 13/02/87 is accepted only if it is read day first. It is stored as
  // 02/13/87, in the state and in the file alike, whatever the display order.
  s->numbers.date_order = date_order_dmy;
  shot();
  // e: the start date typed day first (a day above 12), today kept
  front.type("e").press(key::alt_b).type("13/02/87").press(key::enter);
  // This second shot comes after the start date was entered and before the end date is accepted,
  // so it shows how the typed date is redrawn.
  shot_then(key::enter);
  front.press(key::f2).press(key::f10);
  EXPECT_EQ(run_window("sample.inf"), key::f10);
  EXPECT_TRUE(shows(0, "As of     15/06/87"));  // today, day first
  EXPECT_TRUE(shows(1, "From     13/02/87 to 15/06/87"));
  EXPECT_EQ(s->reports.start_date, "02/13/87");
  EXPECT_EQ(s->reports.end_date, "06/15/87");
  EXPECT_EQ(file_lines("sample.inf")[5], option_line(5, 2, '5', '1', 4, 2, true,
                                                     "From     02/13/87 to 06/15/87"));
}

// Codes '6' to '9' have the file names 0 to 3, so line f with code '9' sets file_names[3]. Opening
// the window also puts the default name back for a code that the file lacks, whereas the option
// value of such a code is kept.
TEST_F(OptionListTest, FileNamesAreOfTheReportDirectoryOnly) {
  s->reports.file_names[0] = "old.rpt     ";  // code '6' is not in the file
  front.type("f").press(key::alt_b).type("out.rpt").press(key::enter).press(key::f2);
  front.press(key::f10);
  run_window("sample.inf");
  EXPECT_EQ(s->reports.file_names[3], "out.rpt     ");
  EXPECT_EQ(s->reports.file_names[0], "temp.rpt    ");
  EXPECT_EQ(option('9'), 1);
  EXPECT_EQ(file_lines("sample.inf")[6].substr(30), "out.rpt     ");

  // Each name is paired with a part of the message it must bring up, so that a name refused for
  // the wrong reason fails as well.
  const struct {
    const char* name;
    const char* says;
  } refused[] = {{"..\\x.rpt", "OUT OF ITS DIRECTORY"}, {"C:x.rpt", "NAME A DRIVE"},
                 {"sub/x.rpt", "HOLD A PATH"},         {"\\x.rpt", "HOLD A PATH"},
                 {"zq*h", "HOLD * OR ?"},              {"zq?i", "HOLD * OR ?"}};
  // Each pass opens the file saved above, with line f ticked and naming out.rpt. A refused name
  // must leave that name in force.
  for (const auto& bad : refused) {
    SCOPED_TRACE(bad.name);
    // shows(0, ...) looks at the first shot, which must be this case's message and not an earlier
    // one.
    shots.clear();
    // f unticks the line, f again ticks it and edits its name
    front.type("ff").press(key::alt_b).type(bad.name).press(key::enter);
    // The Enter above submits the name, the shot catches the refusal, and this Enter dismisses it
    // so that F10 reaches the window.
    shot_then(key::enter);
    front.press(key::f10);
    run_window("sample.inf");
    EXPECT_TRUE(shows(0, bad.says));
    EXPECT_EQ(s->reports.file_names[3], "out.rpt     ");
  }
  // an unticked name line leaves the default name
  front.type("f").press(key::f10);
  // The file still names out.rpt here, but without a tick that name does not count.
  run_window("sample.inf");
  EXPECT_EQ(s->reports.file_names[3], "temp.rpt    ");
}

// Choosing line b first unticks "All securities" as its radio partner; then b loses its own tick
// because there is nothing to choose from. The group ends with no line ticked, and the first line
// does not get its tick back.
TEST_F(OptionListTest, AHotListChoiceWithNoHotListsUnticksItsLine) {
  write("hot.inf", option_file(52, 8, {
      option_line(1, 2, '1', '0', 1, 2, true, "All securities"),
      option_line(2, 2, '<', '1', 1, 2, false, "A hot list"),
  }));
  front.type("b");
  shot_then(key::enter);
  front.press(key::f2).press(key::esc);
  EXPECT_EQ(run_window("hot.inf"), key::esc);
  EXPECT_TRUE(shows(0, "NO HOT LISTS EXIST"));
  EXPECT_EQ(ticks_of("hot.inf"), "  ");
  EXPECT_EQ(option('<'), 0);
  EXPECT_EQ(option('1'), 0);
}

// Each line is a group of its own, so the group rule alone would let them all be ticked together.
// The tie between the "all" line and the single codes comes on top of it and works in both
// directions.
TEST_F(OptionListTest, TransactionCodeLinesAndTheAllLine) {
  write("codes.inf", option_file(52, 8, {
      option_line(1, 2, 'D', '1', 1, 1, true, "All codes"),
      option_line(2, 2, 'E', '1', 2, 1, false, "Buy"),
      option_line(3, 2, 'K', '1', 3, 1, false, "Sell"),
  }));
  front.type("bc").press(key::f2).press(key::esc);
  run_window("codes.inf");
  EXPECT_EQ(ticks_of("codes.inf"), " **");  // a single code unticks "all"
  EXPECT_EQ(option('D'), 0);
  EXPECT_EQ(option('E'), 1);

  front.type("a").press(key::f2).press(key::esc);
  run_window("codes.inf");
  EXPECT_EQ(ticks_of("codes.inf"), "*  ");  // "all" unticks every other line
  EXPECT_EQ(option('D'), 1);
  EXPECT_EQ(option('K'), 0);
}

TEST_F(OptionListTest, ADamagedFileSaysWhyAndOpensNoWindow) {
  struct Case {
    const char* what;
    std::string text;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"a line too long",
       option_file(30, 8, {option_line(1, 2, '4', '0', 1, 1, true, std::string(40, 'x'))}),
       "line 1 is too long"},
      {"an unknown form", option_file(52, 8, {"this is not an option line"}),
       "line 1 is not an option line"},
      {"an unknown code", option_file(52, 8, {option_line(1, 2, '~', '0', 1, 1, true, "x")}),
       "line 1 is not an option line"},
      {"a group it is not in", option_file(52, 8, {option_line(1, 2, '4', '0', 2, 1, true, "x")}),
       "line 1 names a group it is not in"},
      {"fewer lines than the count", "    4   52    8\n" + option_line(1, 2, '4', '0', 1, 1, true, "x") + "\n",
       "ends before line"},
      {"no header", "\n", "first line"},
      {"a window larger than the screen",
       option_file(90, 8, {option_line(1, 2, '4', '0', 1, 1, true, "x")}), "does not fit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("bad.inf", c.text);
    const std::string before = read("bad.inf");
    shots.clear();
    // The message is caught and dismissed with Enter. As the script must be used up at the end, a
    // file that brought up no message would fail.
    shot_then(key::enter);
    EXPECT_EQ(run_window("bad.inf"), -1);
    EXPECT_TRUE(shows(0, c.problem)) << (shots.empty() ? "" : shots[0]);
    EXPECT_FALSE(shows(0, "CHOOSE A LINE"));
    // A file that cannot be read must be left as it was, byte for byte.
    EXPECT_EQ(read("bad.inf"), before);
    EXPECT_TRUE(front.script_done());
  }
}

TEST_F(OptionListTest, AMissingFileEndsAfterTheDiskDialog) {
  // The dialog for the missing file is answered with C, which gives up, and the window's result is
  // then -1 as for a damaged file.
  shot_then('C');
  EXPECT_EQ(run_window("none.inf"), -1);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_FALSE(shows(0, "CHOOSE A LINE"));
  EXPECT_TRUE(shows(0, "NONE.INF") || shows(0, "none.inf")) << shots[0];
}

// What follows the three numbers of the header must survive the round trip, so that saving the
// ticks loses nothing else.
TEST(OptionListFormat, ParsedLinesAreWrittenBackAsRead) {
  const std::vector<std::string> lines = {
      "    3   52   10  header text kept",
      option_line(1, 2, '0', '0', 1, 2, true, "All portfolios"),
      option_line(2, 2, '0', '1', 1, 2, false, "Selected portfolios"),
  };
  const OptionListParse p = parse_option_list(lines);
  // Fatal on failure, because the list is dereferenced below.
  ASSERT_TRUE(p.list) << p.problem;
  EXPECT_EQ(format_option_list(*p.list), lines);
  EXPECT_EQ(p.list->lines[1].group_size, 2);
}

// A blank inside a name is accepted, but two dots in a row are refused even in the middle, as in
// x..y.
TEST(OptionListFormat, PlainFileNames) {
  for (const char* ok : {"temp.rpt", "OUT.WKS", "a b"}) EXPECT_TRUE(is_plain_file_name(ok)) << ok;
  for (const char* bad : {"..", "C:x", "a/b", "a\\b", "x..y", "zq*h", "zq?i"})
    EXPECT_FALSE(is_plain_file_name(bad)) << bad;
}

}  // namespace
}  // namespace orx::test

namespace orx::test {
namespace {

TEST_F(ReportsTest, TheShippedSplitListChoosesAllOrSelectedPortfolios) {
  copy_shipped("split.inf");
  shot();
  front.press(key::esc);
  EXPECT_EQ(run_window("split.inf"), key::esc);
  EXPECT_TRUE(shows(0, "<A-B> CHOOSE A LINE"));
  EXPECT_TRUE(shows(0, "All portfolios"));
  EXPECT_EQ(option('0'), 0);

  make_portfolio("MAIN");
  // Choosing b opens the portfolio list, where the blank switches MAIN off. The first F10 leaves
  // that list and the second ends the window.
  front.press('b').press(' ').press(key::f10).press(key::f10);  // MAIN off
  EXPECT_EQ(run_window("split.inf"), key::f10);
  EXPECT_EQ(option('0'), 1);
  EXPECT_FALSE(included(s->portfolio.master.portfolios[0]));
}

}  // namespace
}  // namespace orx::test

namespace orx::test {
namespace {

// Every option-list file that ships: each line starts with the letter that
// chooses it (A for the first), and the window holds the key line whole.
TEST(ShippedOptionLists, EveryLineCarriesItsLetterAndTheKeyLineFits) {
  // The environment variable takes precedence over the directory fixed at build time.
  const char* root = std::getenv("ORX_SOURCE_DIR");
  const std::string data = std::string(root != nullptr ? root : ORX_SOURCE_DIR_DEFAULT) + "/data/";
  auto read_lines = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  };
  const std::vector<std::string> strings = read_lines(data + "screen.inf");
  // String n stands at index n + 1 of screen.inf, so the file must have more than n + 1 lines
  // before the key line is read.
  ASSERT_GT(strings.size(), static_cast<std::size_t>(report_string::option_list_keys) + 1);
  const std::string& keys = strings[static_cast<std::size_t>(report_string::option_list_keys) + 1];
  for (const char* name : {"rwriter.inf", "trcodes.inf", "split.inf", "yearend.inf", "HOTLIST.INF",
                           "RETURNS.INF", "RPT.INF", "SELPRICE.INF"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> lines = read_lines(data + name);
    const OptionListParse p = parse_option_list(lines);
    ASSERT_TRUE(p.list) << p.problem;
    for (std::size_t k = 0; k < p.list->lines.size(); ++k) {
      const std::string& text = p.list->lines[k].text;
      EXPECT_EQ(text.substr(0, 2), std::string(1, static_cast<char>('A' + k)) + " ") << text;
    }
    // In a window 52 wide the key line may have at most 49 characters.
    EXPECT_LT(keys.size(), static_cast<std::size_t>(p.list->width - 2)) << "the key line ends inside";
  }
}

}  // namespace
}  // namespace orx::test

namespace orx::test {
namespace {

// The choices as a line of words, so that a case reads as what was chosen.
std::string said(const ReportChoices& c) {
  // The words come in a fixed order and a flag that is off adds none, so one comparison of strings
  // also catches a choice that nobody made. A key other than F10 and Esc appears as its number.
  std::string out = c.key == key::f10 ? "F10" : c.key == key::esc ? "Esc" : std::to_string(c.key);
  if (c.selected_portfolios) out += " portfolios";
  if (c.selected_securities) out += " securities";
  out += c.to_printer ? " printer" : " screen";
  // A list without a ticked date line says nothing of dates. An as-of date is read from dates.to,
  // the upper bound, not from dates.from.
  if (c.date_line_ticked)
    out += c.dates.range ? " from " + c.dates.from + " to " + c.dates.to : " as of " + c.dates.to;
  if (c.date_line_ticked && !c.dates.valid()) out += " (not a date)";
  out += c.kind == ReportKind::securities             ? " securities-report"
         : c.kind == ReportKind::grouped_transactions ? " grouped"
                                                      : " transactions";
  if (c.definition_to_load) out += " load " + *c.definition_to_load;
  if (c.definition_to_save) out += " save " + *c.definition_to_save;
  if (c.also_to_file) out += " also to " + c.output_file;
  if (c.all_codes) out += " all-codes";
  if (!c.codes.empty()) out += " codes " + c.codes;
  if (c.load_hot_list) out += " load-hot-list";
  if (c.hot_list_editor) out += " hot-list-editor";
  return out;
}

// A report's option list: portfolios, screen or printer, the dates (as
// given: blank ones are filled when the window opens; the as-of line
// ticked, or the range), the report kind and the three file names.
std::string report_file(const std::string& as_of, const std::string& from, const std::string& to,
                        bool range = false) {
  return option_file(52, 17, {
      option_line(1, 2, '0', '0', 1, 2, true, "All portfolios"),
      option_line(2, 2, '0', '1', 1, 2, false, "Selected portfolios"),
      option_line(3, 2, '4', '0', 3, 2, true, "Screen"),
      option_line(4, 2, '4', '1', 3, 2, false, "Printer"),
      option_line(5, 2, '5', '0', 5, 2, !range, "As of     " + as_of),
      option_line(6, 2, '5', '1', 5, 2, range, "From     " + from + "    " + to),
      option_line(7, 2, ';', '0', 7, 3, true, "Securities"),
      option_line(8, 2, ';', '1', 7, 3, false, "Grouped"),
      option_line(9, 2, ';', '2', 7, 3, false, "Transactions"),
      option_line(10, 2, '6', '1', 10, 1, false, "Load definition:   def.rpt     "),
      option_line(11, 2, '7', '1', 11, 1, false, "Save definition:   new.rpt     "),
      option_line(12, 2, '9', '1', 12, 1, false, "Also to file:      out.rpt     "),
  });
}

TEST_F(OptionListTest, TheWindowReturnsWhatItsLinesChose) {
  make_portfolio("MAIN");
  const std::string blank(8, ' ');
  const std::string shipped = report_file(blank, blank, blank);
  const std::string bad_as_of = report_file("13/45/87", blank, blank);
  const std::string bad_end = report_file(blank, "02/01/87", "2/x/87  ", true);
  const std::string codes = option_file(52, 8, {
      option_line(1, 2, 'D', '1', 1, 1, true, "All codes"),
      option_line(2, 2, 'E', '1', 2, 1, false, "Buy"),
      option_line(3, 2, 'K', '1', 3, 1, false, "Sell"),
  });
  const std::string hot = option_file(54, 6, {
      option_line(1, 2, '=', '1', 1, 1, true, "Load a hot list first"),
      option_line(2, 2, '>', '1', 2, 1, false, "The hot-list editor"),
  });
  // file refers to one of the strings above, which must live as long as the table does.
  struct Case {
    const std::string& file;
    std::vector<KeyCode> keys;  // then F10
    const char* gives;
  };
  // Esc does not undo what was chosen: the printer is still reported, and the key tells the caller
  // how the window ended. In the case of b the F10 leaves the portfolio list, and the loop adds
  // the one that ends the window. Codes E and K come out as the letters B and S.
  const std::vector<Case> cases = {
      {shipped, {}, "F10 screen as of 06/15/87 securities-report"},
      {shipped, {'d'}, "F10 printer as of 06/15/87 securities-report"},
      {shipped, {'d', key::esc}, "Esc printer as of 06/15/87 securities-report"},
      {shipped, {'b', key::f10}, "F10 portfolios screen as of 06/15/87 securities-report"},
      {shipped, {'h'}, "F10 screen as of 06/15/87 grouped"},
      {shipped, {'i'}, "F10 screen as of 06/15/87 transactions"},
      // a blank start date stays blank: the range has no lower bound
      {shipped, {'f', key::enter, key::enter}, "F10 screen from          to 06/15/87 securities-report"},
      {shipped, {'j', key::enter}, "F10 screen as of 06/15/87 securities-report load def.rpt     "},
      {shipped, {'k', key::enter, 'l', key::enter},
       "F10 screen as of 06/15/87 securities-report save new.rpt      also to out.rpt     "},
      // dates the file holds that are none are given as they stand
      {bad_as_of, {}, "F10 screen as of 13/45/87 (not a date) securities-report"},
      {bad_end, {}, "F10 screen from 02/01/87 to 2/x/87   (not a date) securities-report"},
      {codes, {}, "F10 screen securities-report all-codes"},
      {codes, {'b', 'c'}, "F10 screen securities-report codes BS"},
      {hot, {'b'}, "F10 screen securities-report load-hot-list hot-list-editor"},
      {hot, {'a'}, "F10 screen securities-report"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gives);
    write("choices.inf", c.file);
    // A fresh state keeps the choices of one case from reaching the next.
    s->reports = ReportsState{};
    for (KeyCode k : c.keys) front.press(k);
    // A case ending in Esc has closed the window already; an added F10 would stay in the script
    // and fail the check that it is done.
    if (c.keys.empty() || c.keys.back() != key::esc) front.press(key::f10);
    EXPECT_EQ(said(option_list_window(*s, report_file_name(*s, "choices.inf"))), c.gives);
    EXPECT_TRUE(front.script_done());
  }
  // A file it cannot read chooses nothing.
  shot_then('C');
  const ReportChoices none = option_list_window(*s, report_file_name(*s, "none.inf"));
  // The key of -1 makes ran() false, which tells a file that could not be read from a window that
  // was completed.
  EXPECT_EQ(none.key, -1);
  EXPECT_FALSE(none.ran());
}

TEST(ReportDates, TheBoundsOfAnAsOfDateAndOfARange) {
  // An as-of date takes in everything up to that day, so its lower key is -1. A range takes its
  // lower key from the start date and falls back to the same -1 when that is blank, and it still
  // counts as valid.
  ReportDates as_of;
  as_of.to = "06/15/87";
  EXPECT_EQ(as_of.lower_key(), -1);
  EXPECT_EQ(as_of.upper_key(), date_key("06/15/87"));
  ReportDates range{true, "02/01/87", "06/15/87"};
  EXPECT_EQ(range.lower_key(), date_key("02/01/87"));
  range.from = "        ";
  EXPECT_EQ(range.lower_key(), -1) << "a blank start is no lower bound";
  EXPECT_TRUE(range.valid());
}

}  // namespace
}  // namespace orx::test
