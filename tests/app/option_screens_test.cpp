/*
 * Drives the printer, display and system option screens with scripted keys and checks what reaches
 * the fields, the settings and the option files. A test builds a Ui, queues its keys and screen
 * checks, and only then calls the screen, which uses up the script until F10, F2 or Esc ends it.
 * F10 applies the fields for the run, F2 applies them and writes the file, and Esc puts the fields
 * back. The navigation tests call the next-field functions without a screen, and the layout test
 * compares the field positions with the drawn screen strings.
 */
#include "app/option_screens.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/options.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "support/system_fixture.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

namespace fs = std::filesystem;

// The data directory is looked for under ORX_SOURCE_DIR, or under the working directory when that
// is not set. A file that does not open gives no lines.
std::vector<std::string> shipped_lines(const char* name) {
  const char* root = std::getenv("ORX_SOURCE_DIR");
  std::ifstream in(fs::path(root ? root : ".") / "data" / name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

// The whole file as one string, so that a test can compare it before and after a screen and notice
// a change in any line.
std::string file_text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A UI on a fresh System started in a temporary directory that holds the
// shipped option files, read as a start-up reads them, and the shipped
// screen strings.
struct Ui {
  // Must stay the first member: members are initialised in the order they are declared, and pc, s
  // and front refer into it. setup() is static because it runs before the rest of the Ui exists.
  test::TestSystem t{setup()};
  Pc& pc = *t.pc;
  UiState& s = *t.s;
  HeadlessFrontEnd& front = t.front;

  static test::SystemSetup setup() {
    test::SystemSetup u;
    u.shipped = {"KVCONFIG.DAT", "PROGRAM.DAT"};
    u.devices_file = false;
    u.dialog = test::Dialog::screen;
    u.steps = 0;
    return u;
  }

  // The options are read before the base window is opened, as its bars take their colours from the
  // display type. The checks are EXPECT because an ASSERT, which returns from the function, does
  // not compile in a constructor.
  Ui() {
    auto strings = parse_screen_strings(shipped_lines("screen.inf"));
    if (strings) s.screens = *strings;
    EXPECT_EQ(read_system_options(s), 0);
    EXPECT_EQ(read_program_options(s), 0);
    open_base_window(s);
  }
  // One array holds the fields of both the system and the printer screen, in the order of the
  // lines of KVCONFIG.DAT counted from 0; the program array below belongs to the display screen.
  // Both helpers return references, so a test can set a field before the screen opens.
  OptionField& system(int i) { return s.options.system[static_cast<std::size_t>(i)]; }
  OptionField& program(int i) { return s.options.program[static_cast<std::size_t>(i)]; }
};

// ------------------------------------------------------------ navigation

struct Move {
  int from;
  KeyCode key;
  int to;
};

// A code row has six fields, so Up and Down move by 6 inside the rows: 13 goes to 7, and 19 to 25.
// Any code of the first row goes up to 1, and any of the last row down to 26. Enter moves on by
// one and Shift-Tab back by one, both across row ends, and Left stays on the field.
TEST(OptionScreenNavigation, PrinterGrid) {
  // 0 page pause, 1 memo codes, 2-7 / 8-13 / 14-19 / 20-25 the code rows,
  // 26 chart printer.
  for (const Move& m : std::initializer_list<Move>{
           {0, key::up, 26},        {1, key::up, 0},         {2, key::up, 1},
           {5, key::up, 1},         {7, key::up, 1},         {8, key::up, 2},
           {13, key::up, 7},        {25, key::up, 19},       {26, key::up, 25},
           {0, key::down, 1},       {1, key::down, 2},       {2, key::down, 8},
           {19, key::down, 25},     {20, key::down, 26},     {25, key::down, 26},
           {26, key::down, 0},      {26, key::enter, 0},     {7, key::enter, 8},
           {26, key::tab, 0},       {0, key::shift_tab, 26}, {9, key::shift_tab, 8},
           {9, key::left, 9},
       }) {
    EXPECT_EQ(printer_options_next_field(m.from, m.key), m.to) << m.from << " key " << m.key;
  }
}

// The display screen wraps over fields 0 to 7. The system screen moves only among 5, 6 and 7, so
// Up from 5 gives 7 and Down from 7 gives 5. Tab does not move on either screen.
TEST(OptionScreenNavigation, DisplayAndSystemWrap) {
  for (const Move& m : std::initializer_list<Move>{{0, key::up, 7}, {7, key::down, 0}, {7, key::enter, 0},
                                                   {3, key::down, 4}, {3, key::tab, 3},
                                                   {3, key::shift_tab, 3}}) {
    EXPECT_EQ(display_options_next_field(m.from, m.key), m.to) << m.from << " key " << m.key;
  }
  for (const Move& m : std::initializer_list<Move>{{5, key::up, 7}, {6, key::up, 5}, {7, key::down, 5},
                                                   {7, key::enter, 5}, {5, key::down, 6},
                                                   {6, key::tab, 6}}) {
    EXPECT_EQ(system_options_next_field(m.from, m.key), m.to) << m.from << " key " << m.key;
  }
}

// ----------------------------------------------------- shipped layouts

// Every field of a screen lies on blank cells of its layout, right of a
// label, and every choice label is drawn where its field paints it.
void expect_fields_fit_layout(Ui& ui, int top, int left, const int (&strings)[2],
                              std::span<const OptionField> fields) {
  // The border takes one row and one column, so field position 0,0 is the cell at top + 1, left +
  // 1 of the screen.
  auto cell = [&](int row, int col) {
    return row_bytes(ui.pc.video, top + 1 + row, left + 1 + col, 1)[0];
  };
  ScopedWindow w(ui.s);
  w.open(true, top, left, 60, 17, Border::single_line);
  draw_screen(ui.s, strings[0]);
  draw_screen(ui.s, strings[1]);
  for (const OptionField& f : fields) {
    if (f.is_text()) {
      // A text field must cover blanks only, or typing would overwrite part of the layout; the row
      // to its left must hold something, which is its label.
      for (int c = 0; c < f.width(); ++c)
        EXPECT_EQ(cell(f.row, f.columns[0] + c), ' ') << "row " << int(f.row) << " col " << int(f.columns[0]);
      std::string before = row_bytes(ui.pc.video, top + 1 + f.row, left + 1, f.columns[0]);
      EXPECT_NE(before.find_first_not_of(' '), std::string::npos) << "no label on row " << int(f.row);
      continue;
    }
    // The cells a choice will paint must begin with a blank and hold some text after it. A column
    // that is off by one would put a letter first or cut the label, and choice_row allows for
    // choices that stand on different rows.
    for (int i = 0; i < f.choices; ++i) {
      std::string label;
      for (int c = 0; c < f.widths[static_cast<std::size_t>(i)]; ++c)
        label += cell(f.choice_row(i), f.columns[static_cast<std::size_t>(i)] + c);
      EXPECT_EQ(label.front(), ' ') << "label '" << label << "' row " << int(f.row);
      EXPECT_NE(label.find_first_not_of(' '), std::string::npos) << "row " << int(f.row) << " choice " << i;
    }
  }
}

TEST(OptionScreenLayouts, ShippedStringsPlaceEveryField) {
  Ui ui;
  // Stops here when the table of strings is too short, since the layouts below are drawn from it
  // by number.
  ASSERT_GT(ui.s.screens.strings.size(), 147u);
  std::span<const OptionField> sys(ui.s.options.system);
  expect_fields_fit_layout(ui, 3, 3, system_options_strings, sys.first(system_field_count));
  expect_fields_fit_layout(ui, 3, 11, printer_options_strings, sys.subspan(system_field_count));
  expect_fields_fit_layout(ui, 2, 10, display_options_strings, ui.s.options.program);
}

// --------------------------------------------------------------- screens

TEST(PrinterOptionsScreen, CodesOutOfRangeAreRefusedAndOthersRightJustified) {
  Ui ui;
  // Set directly and left-justified, so the test can tell an untouched text from one the screen
  // has formatted. The refused "300" brings back "12" as it stood, and Enter still moves on, so
  // "27" lands in the next field and is stored as " 27", three wide.
  ui.system(system_field::first_printer_code).value = "12";
  ui.front.press(key::down).press(key::down);  // page pause -> memo codes -> first code
  ui.front.type("300").press(key::enter);       // refused: "12" comes back
  ui.front.type("27").press(key::enter);        // the second code of sequence 1
  ui.front.check([](const VideoMemory& v) {
    // Window row 5 is screen row 9; the codes sit at columns 24 and 29.
    EXPECT_EQ(row_bytes(v, 9, 12 + 24, 8), "12    27");
  });
  ui.front.press(key::f10);
  EXPECT_EQ(printer_options_screen(ui.s), key::f10);
  EXPECT_EQ(ui.system(system_field::first_printer_code).value, "12");
  EXPECT_EQ(ui.system(system_field::first_printer_code + 1).value, " 27");
  // F10 turns all the fields into settings, so the 12 that was never typed arrives as well as the
  // 27.
  EXPECT_EQ(ui.s.settings.printer_codes[0][0], 12);
  EXPECT_EQ(ui.s.settings.printer_codes[0][1], 27);
  // An unused script would mean that the screen ended early and that a queued check never ran.
  EXPECT_TRUE(ui.front.script_done());
}

TEST(PrinterOptionsScreen, EscLeavesTheSettingsAndTheFieldsAsTheyWere) {
  Ui ui;
  const int pause_choice = ui.system(system_field::page_pause).current;
  const bool pause = ui.s.settings.page_pause;
  const std::string screen_before = screen_text(ui.pc.video);
  ui.front.press(key::right);  // page pause: the other choice
  // Esc comes while "65" is still being typed, without an Enter, so both a finished edit (the page
  // pause) and an unfinished one have to be dropped.
  ui.front.press(key::down).press(key::down).type("65").press(key::esc);
  EXPECT_EQ(printer_options_screen(ui.s), key::esc);
  EXPECT_EQ(ui.system(system_field::page_pause).current, pause_choice);
  EXPECT_EQ(ui.s.settings.page_pause, pause);
  EXPECT_EQ(ui.s.settings.printer_codes[0][0], 0);
  EXPECT_EQ(ui.system(system_field::first_printer_code).value, "0");
  EXPECT_EQ(screen_text(ui.pc.video), screen_before);
}

TEST(PrinterOptionsScreen, IsTheAltPHotKey) {
  Ui ui;
  install_option_hooks(ui.s);
  ASSERT_TRUE(ui.s.keys.hot_keys.printer_options);
  bool busy_inside = false;
  ui.front.check([&](const VideoMemory& v) {
    // The flag is read inside the check because it is set only while the screen is open; after
    // handle_hot_key returns it must be clear again.
    busy_inside = ui.s.keys.busy.printer_options;
    EXPECT_NE(screen_text(v).find("PRINTER OPTIONS"), std::string::npos);
    // The chosen label of page_pause ("NO", window row 2, column 30) is
    // marked 15 on 4, the other one is not.
    EXPECT_EQ(row_attrs(v, 6, 12 + 30, 4), "4F4F4F4F");
    // Each cell gives two hex digits, background then foreground, so 07 is colour 7 on 0.
    EXPECT_EQ(row_attrs(v, 6, 12 + 24, 1), "07");
  });
  ui.front.press(key::esc);
  EXPECT_EQ(handle_hot_key(ui.s, key::alt_p), 1);
  EXPECT_TRUE(busy_inside);
  EXPECT_FALSE(ui.s.keys.busy.printer_options);
}

TEST(DisplayOptionsScreen, MultiplierShownWithFourDecimalsAndF10AppliesWithoutWriting) {
  Ui ui;
  // Kept to show that F10 changes the multiplier in memory and leaves the file alone.
  const std::string file_before = file_text(ui.t.path("PROGRAM.DAT"));
  for (int i = 0; i < 6; ++i) ui.front.press(key::down);  // to value_multiplier
  ui.front.press(key::alt_b).type("2.5").press(key::enter);
  ui.front.check([](const VideoMemory& v) {
    // Window row 12, column 37: screen row 15, column 48.
    EXPECT_EQ(row_bytes(v, 15, 48, 11), "     2.5000");
  });
  ui.front.press(key::f10);
  EXPECT_EQ(display_options_screen(ui.s), key::f10);
  EXPECT_DOUBLE_EQ(ui.s.numbers.value_multiplier, 2.5);
  EXPECT_EQ(file_text(ui.t.path("PROGRAM.DAT")), file_before);
}

TEST(DisplayOptionsScreen, AMultiplierTooWideForFourDecimalsKeepsTheTextTyped) {
  Ui ui;
  for (int i = 0; i < 6; ++i) ui.front.press(key::down);  // to value_multiplier
  // Eleven digits fill the field, and ".0000" would need five more cells, so the text stays as
  // typed. The search below includes both newlines, so the number has to stand alone on its line
  // of the file.
  ui.front.press(key::alt_b).type("12345678902").press(key::enter);
  ui.front.check([](const VideoMemory& v) { EXPECT_EQ(row_bytes(v, 15, 48, 11), "12345678902"); });
  ui.front.press(key::f2);
  EXPECT_EQ(display_options_screen(ui.s), key::f2);
  EXPECT_DOUBLE_EQ(ui.s.numbers.value_multiplier, 12345678902.0);
  EXPECT_NE(file_text(ui.t.path("PROGRAM.DAT")).find("\n12345678902\n"), std::string::npos);
}

TEST(DisplayOptionsScreen, F2WritesAndAppliesEscDoesNeither) {
  Ui ui;
  ASSERT_EQ(ui.s.numbers.price_decimals, 2);
  ui.front.press(key::right).press(key::esc);  // price style: fraction, then Esc
  EXPECT_EQ(display_options_screen(ui.s), key::esc);
  EXPECT_EQ(ui.s.numbers.price_decimals, 2);
  EXPECT_EQ(ui.program(program_field::price_style).current, 0);  // the edit is dropped

  // These keys are queued only after the first call has returned, because each call of the screen
  // uses its own part of the script.
  ui.front.press(key::right).press(key::f2);  // the screen re-read the file: decimal again
  EXPECT_EQ(display_options_screen(ui.s), key::f2);
  EXPECT_EQ(ui.s.numbers.price_decimals, -1);
  // One line for each of the eight fields, in field order: the 1 on the first is the price style
  // just chosen, and the seventh is the multiplier with its four decimals.
  EXPECT_EQ(file_text(ui.t.path("PROGRAM.DAT")), "1\n2\n0\n0\n0\n0\n1.0000\n0\n");
}

TEST(SystemOptionsScreen, GraphicsOnMonochromeAndTheBarsRepainted) {
  Ui ui;
  const std::string file_before = file_text(ui.t.path("KVCONFIG.DAT"));
  ui.front.press(key::right).press(key::right);  // graphics: none -> CGA -> EGA
  ui.front.press(key::down).press(key::right);   // display: monochrome
  ui.front.press(key::f10);
  EXPECT_EQ(system_options_screen(ui.s), key::f10);
  EXPECT_EQ(ui.s.settings.graphics_code, 2);
  EXPECT_FALSE(ui.s.settings.color_display);
  EXPECT_EQ(file_text(ui.t.path("KVCONFIG.DAT")), file_before);
  // Monochrome rules: the bars are black on white at once.
  EXPECT_EQ(row_attrs(ui.pc.video, 0, 0, 2), "7070");
  // The last two cells of the bottom row; 70 is colour 0 on 7.
  EXPECT_EQ(row_attrs(ui.pc.video, 24, 78, 2), "7070");
}

TEST(SystemOptionsScreen, UpWrapsToThePrinterPortAndF2Saves) {
  Ui ui;
  // The screen opens on field 5, so Up wraps to 7, the printer port, and Left wraps from choice 0
  // to choice 2. That is why lines[7] of the saved file is "2".
  ui.front.press(key::up).press(key::left).press(key::f2);  // LPT1 back to LPT3
  EXPECT_EQ(system_options_screen(ui.s), key::f2);
  EXPECT_EQ(ui.s.settings.printer_port, 2);
  std::vector<std::string> lines;
  std::stringstream in(file_text(ui.t.path("KVCONFIG.DAT")));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 35u);
  EXPECT_EQ(lines[7], "2");
  EXPECT_EQ(lines[5], "3");  // the rest as it was
}

TEST(SystemOptionsScreen, EscDropsTheEditsSoALaterPrinterSaveWritesTheOldValues) {
  // The printer screen's F2 writes the whole shared array, so a system edit that survived Esc
  // would reach the file through a screen that does not even show it. Three fields are edited
  // here, then the file and the settings are compared with their state before.
  Ui ui;
  install_option_hooks(ui.s);
  const std::string file_before = file_text(ui.t.path("KVCONFIG.DAT"));
  const Settings settings_before = ui.s.settings;
  ui.front.press(key::right);                    // graphics: none -> CGA
  ui.front.press(key::down).press(key::right);   // display: monochrome
  ui.front.press(key::down).press(key::left);    // printer port: LPT1 -> LPT3
  ui.front.press(key::esc);
  EXPECT_EQ(system_options_screen(ui.s), key::esc);
  EXPECT_EQ(ui.system(system_field::graphics_type).current, 3);
  EXPECT_EQ(ui.system(system_field::display_type).current, 0);
  EXPECT_EQ(ui.system(system_field::printer_port).current, 0);

  // ALT-P, then F2 saves all 35 fields: the system ones as the file had them.
  ui.front.press(key::f2);
  EXPECT_EQ(handle_hot_key(ui.s, key::alt_p), 1);
  EXPECT_TRUE(ui.front.script_done());
  EXPECT_EQ(file_text(ui.t.path("KVCONFIG.DAT")), file_before);
  EXPECT_EQ(ui.s.settings.graphics_code, settings_before.graphics_code);
  EXPECT_EQ(ui.s.settings.color_display, settings_before.color_display);
  EXPECT_EQ(ui.s.settings.printer_port, settings_before.printer_port);
}

}  // namespace
}  // namespace orx
