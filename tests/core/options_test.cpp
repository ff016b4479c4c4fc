/*
 * Checks how option fields take text lines, how the fields are applied to a core's settings, and
 * how they travel to and from PROGRAM.DAT and KVCONFIG.DAT. The table and line tests work on bare
 * fields. The apply tests fill the fields of a Core with take_option_line, call an apply function
 * and look at the resulting numbers or settings. The file tests put a file in the Core's temporary
 * directory, go through the read and write functions, and compare both the settings and the bytes
 * on disk.
 */
#include "core/options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/files.h"
#include "core/state.h"
#include "platform/headless.h"
#include "platform/pc.h"

namespace orx {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the chosen name over the six X's in place, so it needs a modifiable string
    // and not a literal.
    std::string tmpl = (fs::temp_directory_path() / "orx-options-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
  // The destructor removes the directory, so a copy going out of scope would delete it while the
  // original is still in use.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

// The stream is a temporary: it is closed at the end of the statement, so the file is complete
// before the tested code opens it. Binary mode keeps the newlines as single bytes.
void put_file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// 35 lines of KVCONFIG.DAT: the program directory, the rest as given.
std::string kvconfig(const std::string& program_dir, const std::string& portfolio_dir = "") {
  // Five directory lines (the last three empty), then five choice lines, 24 printer codes and the
  // final 4 for the chart printer: 5 + 5 + 24 + 1 = 35.
  std::string t = program_dir + "\n" + portfolio_dir + "\n\n\n\n3\n0\n0\n1\n0\n";
  // The first code is 27 and the others are 0, so sequence 1 is a single ESC byte and sequences 2
  // to 4 are empty.
  for (int i = 0; i < 24; ++i) t += i == 0 ? "27\n" : "0\n";
  return t + "4\n";
}

// A core on a fresh Pc started in a temporary directory.  Without a UI the
// file layer's dialog answers Cancel.
struct Core {
  // The order of these members matters: the front end needs the clock, the Pc needs all three
  // before it, and the state needs the Pc. They are destroyed in reverse, so the directory goes
  // last.
  TempDir dir;
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc{front, clock, dir.path.string()};
  CoreState s{pc};

  OptionField& program(int i) { return s.options.program[static_cast<std::size_t>(i)]; }
  OptionField& system(int i) { return s.options.system[static_cast<std::size_t>(i)]; }
  // Fills the program fields from index 0 in file order. A shorter list leaves the remaining
  // fields as they were.
  void set_program(std::initializer_list<const char*> lines) {
    int i = 0;
    for (const char* l : lines) take_option_line(program(i++), l);
  }
};

TEST(OptionTables, PositionsAndKinds) {
  ProgramOptions p = program_options_table();
  EXPECT_EQ(p[program_field::value_multiplier].row, 12);
  EXPECT_EQ(p[program_field::value_multiplier].columns[0], 37);
  EXPECT_EQ(p[program_field::value_multiplier].width(), 11);
  EXPECT_EQ(p[program_field::date_order].choices, 3);

  SystemOptions t = system_options_table();
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(t[static_cast<std::size_t>(i)].is_text());
    EXPECT_EQ(t[static_cast<std::size_t>(i)].row, 2 + i);
    EXPECT_EQ(t[static_cast<std::size_t>(i)].columns[0], 32);
    EXPECT_EQ(t[static_cast<std::size_t>(i)].width(), 25);
  }
  // The last code of the last sequence, and the chart printer's wrapped labels.
  const OptionField& last_code = t[system_field::first_printer_code + 23];
  // The codes lie in four sequences of six, so the last one is at offset 3 * 6 + 5 = 23.
  EXPECT_EQ(last_code.row, 9);
  EXPECT_EQ(last_code.columns[0], 49);
  EXPECT_EQ(last_code.width(), 3);
  const OptionField& g = t[system_field::graph_printer];
  EXPECT_EQ(g.choices, 5);
  std::vector<int> rows;
  for (int i = 0; i < 5; ++i) rows.push_back(g.choice_row(i));
  EXPECT_EQ(rows, (std::vector<int>{11, 11, 11, 12, 12}));
}

TEST(OptionLines, ChoiceDigitAndTextCutToWidth) {
  OptionField c = program_options_table()[program_field::date_order];
  take_option_line(c, "2");
  EXPECT_EQ(c.current, 2);
  EXPECT_EQ(option_line(c), "2");
  // There are three choices, so 7 is out of range. The empty line meets a current choice of 2,
  // which shows that bad input resets the field to 0 and does not leave it alone.
  for (const char* bad : {"", "7", "x", "-"}) {
    take_option_line(c, bad);
    EXPECT_EQ(c.current, 0) << '"' << bad << '"';
    EXPECT_EQ(option_line(c), "0");
  }
  OptionField t = program_options_table()[program_field::value_multiplier];
  take_option_line(t, "123456789012345");
  EXPECT_EQ(t.value, "12345678901");
  EXPECT_EQ(option_line(t), "12345678901");
}

TEST(ApplyProgramOptions, DecimalCounts) {
  struct Case {
    const char* style;
    const char* digits;
    int decimals;
  };
  // Style 1 gives -1 whatever the digits say; with style 0, blank or empty digits count as 0.
  for (const Case& c : {Case{"0", "3", 3}, Case{"0", " ", 0}, Case{"0", "", 0}, Case{"1", "3", -1},
                        Case{"1", " ", -1}}) {
    Core core;
    // The same style and digits go into the price pair and the quantity pair, so one case checks
    // both.
    core.set_program({c.style, c.digits, c.style, c.digits, "0", "0", "1.0", "0"});
    apply_program_options(core.s);
    EXPECT_EQ(core.s.numbers.price_decimals, c.decimals) << c.style << " '" << c.digits << "'";
    EXPECT_EQ(core.s.numbers.quantity_decimals, c.decimals) << c.style << " '" << c.digits << "'";
  }
}

TEST(ApplyProgramOptions, DateOrderRoundingMultiplier) {
  Core core;
  // The multiplier is padded on the left to its full width of 11, and the blanks must not disturb
  // the number.
  core.set_program({"0", "2", "1", "0", "2", "1", "     2.5000", "1"});
  apply_program_options(core.s);
  EXPECT_EQ(core.s.numbers.price_decimals, 2);
  EXPECT_EQ(core.s.numbers.quantity_decimals, -1);
  EXPECT_EQ(core.s.numbers.date_order, 2);
  EXPECT_TRUE(core.s.numbers.report_rounding);
  EXPECT_DOUBLE_EQ(core.s.numbers.value_multiplier, 2.5);
}

TEST(ApplySystemOptions, DirectoriesLoseTheirBlanksAndNameTheDerivedFiles) {
  Core core;
  // Blanks are dropped wherever they stand: around the text here, inside it and after it in the
  // next two.
  take_option_line(core.system(system_field::program_dir), " C:\\ORX\\ ");
  take_option_line(core.system(system_field::portfolio_dir), "C:\\MY DATA\\");
  take_option_line(core.system(system_field::report_dir), "A: ");
  apply_system_options(core.s);
  const Settings& st = core.s.settings;
  EXPECT_EQ(st.program_dir, "C:\\ORX\\");
  EXPECT_EQ(st.portfolio_dir, "C:\\MYDATA\\");
  EXPECT_EQ(st.price_dir, "");
  EXPECT_EQ(st.report_dir, "A:");
  // File names are appended to the directory with no separator added, so a directory has to bring
  // its own backslash or colon: "A:" gives "A:rpt.inf".
  EXPECT_EQ(st.buy_tr_name, "C:\\MYDATA\\buy.tr");
  EXPECT_EQ(st.cash_tr_name, "C:\\MYDATA\\cash.tr");
  EXPECT_EQ(st.cash_idx_name, "C:\\MYDATA\\cash.idx");
  EXPECT_EQ(st.rpt_inf_name, "A:rpt.inf");
  EXPECT_EQ(system_options_file_name(core.s), "C:\\ORX\\KVCONFIG.DAT");
  EXPECT_EQ(program_options_file_name(core.s), "C:\\MYDATA\\PROGRAM.DAT");
}

TEST(ApplySystemOptions, GraphicsCodeFollowsTheDisplay) {
  struct Case {
    const char* graphics;
    const char* display;
    int code;
    bool color;
  };
  // Only graphics choice 1 is split by the display, into codes 1 and 2. Choices 2 and 3 therefore
  // move up to codes 3 and 4, while the color flag follows the display alone.
  for (const Case& c : {Case{"0", "0", 0, true}, Case{"1", "0", 1, true}, Case{"1", "1", 2, false},
                        Case{"2", "0", 3, true}, Case{"2", "1", 3, false}, Case{"3", "1", 4, false}}) {
    Core core;
    take_option_line(core.system(system_field::graphics_type), c.graphics);
    take_option_line(core.system(system_field::display_type), c.display);
    apply_system_options(core.s);
    EXPECT_EQ(core.s.settings.graphics_code, c.code) << c.graphics << "/" << c.display;
    EXPECT_EQ(core.s.settings.color_display, c.color) << c.graphics << "/" << c.display;
  }
}

TEST(ApplySystemOptions, PrinterSettingsAndCodeSequences) {
  Core core;
  take_option_line(core.system(system_field::printer_port), "2");
  // Choice 1 means no pause here, but switches the memo print codes on in the next line.
  take_option_line(core.system(system_field::page_pause), "1");
  take_option_line(core.system(system_field::memo_print_codes), "1");
  take_option_line(core.system(system_field::graph_printer), "3");
  const char* seq1[6] = {" 27", "69", "  0", "12", "", ""};  // stops at the zero
  const char* seq4[6] = {"255", "1", "2", "3", "4", "5"};    // all six
  for (int c = 0; c < 6; ++c) {
    take_option_line(core.system(system_field::first_printer_code + c), seq1[c]);
    // Offset 18 skips three sequences of six, so these codes belong to sequence 4.
    take_option_line(core.system(system_field::first_printer_code + 18 + c), seq4[c]);
  }
  apply_system_options(core.s);
  const Settings& st = core.s.settings;
  EXPECT_EQ(st.printer_port, 2);
  EXPECT_FALSE(st.page_pause);
  EXPECT_TRUE(st.memo_print_codes);
  EXPECT_EQ(st.graph_printer, 3);
  // 27 and 69 are ESC and E; the 12 after the zero is not part of the result. The literal is split
  // because E is a hex digit and would otherwise join the escape.
  EXPECT_EQ(printer_code_sequence(st, 1), "\x1b" "E");
  EXPECT_EQ(printer_code_sequence(st, 2), "");
  EXPECT_EQ(printer_code_sequence(st, 4), "\xff\x01\x02\x03\x04\x05");
  // Sequences are numbered 1 to 4; a number outside that range gives an empty string.
  EXPECT_EQ(printer_code_sequence(st, 0), "");
  EXPECT_EQ(printer_code_sequence(st, 5), "");
}

TEST(OptionFiles, ReadAppliesAndWriteGivesTheSameLines) {
  Core core;
  const std::string text = "1\n3\n0\n2\n1\n0\n     2.0000\n1\n";
  put_file(core.dir.path / "PROGRAM.DAT", text);
  ASSERT_EQ(read_program_options(core.s), 0);
  EXPECT_EQ(core.s.numbers.price_decimals, -1);
  EXPECT_EQ(core.s.numbers.quantity_decimals, 2);
  EXPECT_EQ(core.s.numbers.date_order, 1);
  EXPECT_DOUBLE_EQ(core.s.numbers.value_multiplier, 2.0);
  // With the old file gone, the text compared below must come from the write. The unused price
  // digits "3" have to survive it as well.
  fs::remove(core.dir.path / "PROGRAM.DAT");
  ASSERT_EQ(write_program_options(core.s), 0);
  EXPECT_EQ(file_text(core.dir.path / "PROGRAM.DAT"), text);
}

TEST(OptionFiles, ShortOrMissingFileFailsAndAppliesNothing) {
  Core core;
  put_file(core.dir.path / "PROGRAM.DAT", "1\n3\n0\n4\n");  // 4 of 8 lines
  EXPECT_EQ(read_program_options(core.s), -1);
  EXPECT_EQ(core.program(program_field::quantity_decimals).value, "4");  // the lines read stay
  // The first line read, style 1, would have made this -1 if it had been applied.
  EXPECT_EQ(core.s.numbers.price_decimals, 2);                           // nothing applied
  EXPECT_FALSE(core.s.options.program_read);

  // 40 bytes hold 22 of the 35 lines: ten lines in 15 bytes, "27" in 3, and eleven zeros in 22.
  put_file(core.dir.path / "KVCONFIG.DAT", kvconfig("").substr(0, 40));
  EXPECT_EQ(read_system_options(core.s), -1);
  EXPECT_EQ(core.s.settings.graphics_code, 4);

  fs::remove(core.dir.path / "KVCONFIG.DAT");
  const int dialogs = core.s.files.dialogs_shown;
  EXPECT_EQ(read_system_options(core.s), -1);  // the PROGRAM disk prompt, cancelled
  EXPECT_EQ(core.s.files.dialogs_shown, dialogs + 1);
}

TEST(OptionFiles, SavingGoesToTheProgramDirectoryWhereverTheFileCameFrom) {
  Core core;
  fs::create_directory(core.dir.path / "PROG");
  // The blank in the program directory tells field and setting apart: the setting loses it, the
  // saved file keeps it.
  const std::string text = kvconfig("PRO G\\", "DATA\\");
  put_file(core.dir.path / "KVCONFIG.DAT", text);
  ASSERT_EQ(read_system_options(core.s), 0);  // from the current directory
  EXPECT_EQ(core.s.settings.program_dir, "PROG\\");
  EXPECT_EQ(core.s.settings.buy_tr_name, "DATA\\buy.tr");
  take_option_line(core.system(system_field::printer_port), "2");
  // Writing applies the fields too: the new port shows in the settings without a separate apply
  // call.
  ASSERT_EQ(write_system_options(core.s), 0);
  EXPECT_EQ(core.s.settings.printer_port, 2);
  EXPECT_EQ(file_text(core.dir.path / "KVCONFIG.DAT"), text);  // untouched
  std::string saved = file_text(core.dir.path / "PROG" / "KVCONFIG.DAT");
  EXPECT_EQ(saved.substr(0, 13), "PRO G\\\nDATA\\\n");
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 35);
  EXPECT_NE(saved.find("\n0\n2\n"), std::string::npos);  // display, then the printer port
}

TEST(OptionFiles, PrinterCodesGoToTheConfiguredPort) {
  Core core;
  put_file(core.dir.path / "KVCONFIG.DAT", kvconfig(""));
  ASSERT_EQ(read_system_options(core.s), 0);
  EXPECT_EQ(send_printer_codes(core.s, 1), 0);
  EXPECT_EQ(send_printer_codes(core.s, 2), 0);  // empty: nothing sent
  // The ports are closed before LPT1.PRN is read, so the comparison does not depend on output
  // still held by an open port.
  core.pc.printers.close_all();
  EXPECT_EQ(file_text(core.dir.path / "LPT1.PRN"), "\x1b");
}

}  // namespace
}  // namespace orx
