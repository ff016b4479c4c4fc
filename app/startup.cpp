// The start-up sequence, in its binding order: later steps rely on earlier
// ones.  Every required file that cannot be read (after the disk dialogs
// were cancelled) ends the run through fail_start_up: the screen is
// restored and one line on standard error names the file and what is
// wrong, with exit code 1.  A line the program can do without (a choice
// that is none of its choices) is taken as the first choice, and a notice
// says so.  A posting a crash left unfinished that cannot be undone ends
// the run too, once the screen strings are there to say so: its data is
// never loaded half-posted.
#include <string>
#include <string_view>
#include <vector>

#include "charts/charts.h"
#include "charts/graphics.h"
#include "app/app.h"
#include "core/files.h"
#include "core/numbers.h"
#include "core/options.h"
#include "desk/desk.h"
#include "online/online.h"
#include "portfolio/portfolio.h"
#include "portfolio/screen_common.h"
#include "prices/current_prices.h"
#include "prices/prices.h"
#include "research/research.h"
#include "ui/help_topics.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

constexpr int first_scr_lines = 19;

void require(System& s, int result, std::string_view file, std::string_view why) {
  if (result < 0) fail_start_up(s, file, why.empty() ? "cannot be read" : why);
}

bool portfolio_on_floppy(const System& s) { return s.settings.portfolio_dir == "A:"; }

// A key straight from the keyboard, without window moving or hot keys.
void wait_raw_key(System& s) { s.pc.read_key(); }

// The lines of FIRST.SCR, read before the title window opens.
std::vector<std::string> read_first_screen(System& s) {
  DataFile file;
  set_file_name(file, s.settings.portfolio_dir, "FIRST.SCR");
  require(s, open_read(s, file, false), "FIRST.SCR", "cannot be opened");
  std::vector<std::string> lines;
  for (int i = 0; i < first_scr_lines; ++i) {
    LineResult line = read_line(s, file, false);
    if (line.status != LineStatus::line) break;  // a missing line counts as empty
    lines.push_back(std::move(line.text));
  }
  release_file(s, file);
  lines.resize(first_scr_lines);
  return lines;
}

void title_screen(System& s) {
  const std::vector<std::string> lines = read_first_screen(s);
  {
    ScopedWindow title(s);
    title.open(true, 0, 0, 78, 23, Border::none);
    clear_window(s);
    draw_screen(s, app_string::title_layout);
    // Only the second pause offers the help: this one says any key.
    write_bottom_line(s, 3, screen_string(s, app_string::title_first_prompt));
    wait_raw_key(s);
  }
  set_colors(s, normal_colors);
  WindowGuard guard(s);
  select_window(s, s.windows.base_window);
  for (int i = 0; i < first_scr_lines; ++i) write_at(s, 2 + i, 1, lines[i]);
}

// The journal of an unfinished posting could not be undone: says so and
// ends the run.  The journal stays for the next start.
// A start-up notice over the key prompt, closed by any key (no hot keys yet).
void notice(System& s, std::string_view text) {
  const int previous = message_box(s, text, screen_string(s, ui_string::press_a_key));
  wait_raw_key(s);
  close_message_box(s, previous);
}

[[noreturn]] void quit_on_failed_recovery(System& s) {
  notice(s, "ORMELUX.JNL could not be undone: the data may be half-posted");
  fail_start_up(s, "ORMELUX.JNL", "an unfinished posting could not be undone");
}

// Shows the bad lines of DEVICES.DAT, one notice each.
void report_device_warnings(System& s) {
  for (const std::string& warning : s.pc.devices.warnings()) notice(s, warning);
}

}  // namespace

void start_up(System& s) {
  // 1-5: graphics state, window table, display.
  graphics_init_state(s);
  s.windows = WindowTable{};
  init_display(s);
  const bool recovered = recover_write_units(s) == 0;

  // 6-7: the system options from the current directory.
  s.settings.program_dir.clear();
  const int system_read = read_system_options(s);
  require(s, system_read, system_options_file_name(s), s.options.read_problem);
  std::vector<std::string> warnings;
  for (const std::string& w : s.options.read_warnings) warnings.push_back("KVCONFIG.DAT: " + w);
  if (portfolio_on_floppy(s)) {
    const int previous =
        message_box(s, "Insert a copy of ORMELUX DISK #2 in Drive A", "Press any key to continue");
    wait_raw_key(s);
    close_message_box(s, previous);
  }

  // 8-10: the menu, the display options, the company names, the screen strings.
  s.app.menu_file_name = s.settings.portfolio_dir + "kvii";
  load_help_index(s);
  s.help = HelpTopics{};
  std::string menu_problem;
  const int menu_read = load_main_menu(s, s.app.menu_file_name, s.main_menu, &menu_problem);
  require(s, menu_read, s.app.menu_file_name, menu_problem);
  const int program_read = read_program_options(s);
  require(s, program_read, program_options_file_name(s), s.options.read_problem);
  for (const std::string& w : s.options.read_warnings) warnings.push_back("PROGRAM.DAT: " + w);
  require(s, load_company_names(s), "COMPANY.NAM", "cannot be read");
  require(s, load_screen_strings(s), "screen.inf", "cannot be read or is not a list of screen strings");
  if (!recovered) quit_on_failed_recovery(s);

  // 11: the installer's files go once the program runs from the hard disk.
  if (portfolio_on_floppy(s)) {
    s.pc.dos.remove("A:KVINT.EXE");
    s.pc.dos.remove("A:INSTALL.EXE");
  }

  // 12-13: the base window and the title screen.
  open_base_window(s);
  report_device_warnings(s);
  for (const std::string& w : warnings) notice(s, w);
  title_screen(s);

  // 14-16: run-time state, today's date.
  reset_master_state(s);
  s.numbers.report_open = false;
  s.charts.graphics_active = false;
  s.app.today = today_text(s.pc.clock().date());

  // 17: the subsystems that load settings and files of their own.
  online_first_setup(s);
  graphics_startup(s);
  set_trading_dates(s);
  load_modem_settings(s);

  // 18: the second pause; the space bar shows the getting-started help.
  write_bottom_line(s, 1, screen_string(s, ui_string::title_prompt));
  set_help_topic(s, getting_started_topic);
  if (s.pc.read_key().ascii == ' ') show_help(s, getting_started_topic);
  set_help_topic(s, main_menu_help_topic);

  // 19-22: the bars, the master lists, the alerts.
  write_top_line(s, 0, " PORTFOLIO:");
  clear_bottom_line(s);  // the longer prompt of the pause must not show through
  write_bottom_line(s, 1, screen_string(s, app_string::main_key_help));
  if (compute_capacities(s) < 0) {
    // The reason names memory.inf.
    const std::string why = s.portfolio.master.damage;
    fail_start_up(s, "memory.inf", why.empty() ? "cannot be read" : why.substr(why.find(": ") + 2));
  }
  require(s, load_master_lists(s), "port.inf, symbol.dat or cash.idx", "cannot be read");
  show_master_damage(s);
  // The holdings' values and the portfolios' totals follow the prices and
  // holdings on disk, whatever a run cut short left unrevalued.
  s.portfolio.pending_update = true;
  flush_pending_update(s);
  require(s, load_alert_list(s), "alert.dat", "cannot be read");
  alert_startup_check(s);

  // 23-25: a clear work area, the menu at its first item, the portfolio list.
  {
    ScopedWindow work(s);
    work.open(false, 1, 1, 76, 21, Border::none);
  }
  s.main_menu.current_menu = 0;
  s.main_menu.current_item = 0;
  portfolio_list(s, 0, 0);
}

[[noreturn]] void quit_program(System& s) {
  leave_graphics(s);
  leave_graphics_mailbox(s);
  set_next_window_colors(s, 7, 0);
  set_colors(s, normal_colors);
  write_at(s, 0, 0, " ");
  s.pc.video.scroll_up(0, 0, VideoMemory::rows - 1, VideoMemory::cols - 1, 0, 0x07);
  s.pc.video.set_cursor(0, 0);
  restore_display(s);
  throw ProgramQuit{0, {}};
}

[[noreturn]] void fail_start_up(System& s, std::string_view file, std::string_view why) {
  try {
    quit_program(s);
  } catch (ProgramQuit& quit) {
    quit.exit_code = 1;
    quit.message = std::string(file) + ": " + std::string(why);
    throw;
  }
}

int run_program(System& s) {
  try {
    start_up(s);
    for (;;) main_loop_pass(s);
  } catch (const ProgramQuit& quit) {
    s.app.exit_message = quit.message;
    return quit.exit_code;
  }
}

}  // namespace orx
