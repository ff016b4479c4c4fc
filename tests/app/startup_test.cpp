// The whole program, headless: start-up on a copy of the shipped data, the
// main loop, the menu and its dispatch, and the end of the run.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "app/app.h"
#include "platform/headless.h"
#include "platform/journal.h"
#include "support/data_set_check.h"
#include "support/system_fixture.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace orx {
namespace {

class Program : public test::SystemTest {
 protected:
  Program() : SystemTest(setup_of_program()) {}

  // A fresh installation, no DEVICES.DAT, the program's own dialog; the
  // program runs its start-up itself.
  static test::SystemSetup setup_of_program() {
    test::SystemSetup u;
    u.fresh_installation = true;
    u.devices_file = false;
    u.dialog = test::Dialog::screen;
    u.steps = 0;
    u.start = false;
    return u;
  }

  // Runs the program to its end; the keys must have been scripted first.
  int run() {
    start();
    install_hooks(*s);
    const int code = run_program(*s);
    final_screen = screen_text(pc->video);
    exit_message = s->app.exit_message;
    return code;
  }
  // The program on another directory (a damaged copy of the shipped data).
  int run_on(const test::DataDir& dir) {
    Pc other_pc(front, clock, dir.path());
    System other(other_pc);
    install_hooks(other);
    const int code = run_program(other);
    final_screen = screen_text(other_pc.video);
    exit_message = other.app.exit_message;
    return code;
  }

  // The two start-up pauses (the title screen and the help prompt), then
  // Esc out of the portfolio list that start-up shows.
  HeadlessFrontEnd& past_title() {
    return front.press(key::enter).press(key::enter).press(key::esc);
  }

  std::string final_screen;
  std::string exit_message;
};

TEST_F(Program, StartsShowsTheBarsAndEndsOnAltQ) {
  std::string title_row, first_pause, top, bottom;
  front.check([&](const VideoMemory& v) {
         title_row = screen_text(v);
         first_pause = row_text(v, 24);
       })
      .press(key::enter)
      .check([&](const VideoMemory& v) {
        top = row_text(v, 24);
      })
      .press(key::enter)
      .check([&](const VideoMemory& v) { bottom = row_text(v, 24); })
      .press(key::alt_q);
  EXPECT_EQ(run(), 0);
  EXPECT_NE(title_row.find("\u2500"), std::string::npos) << "the title layout draws lines";
  // The space bar shows help only at the second pause, and only it says so.
  EXPECT_NE(first_pause.find("Press any key"), std::string::npos) << first_pause;
  EXPECT_EQ(first_pause.find("space bar"), std::string::npos) << first_pause;
  EXPECT_NE(top.find("space bar"), std::string::npos) << "the help pause: " << top;
  EXPECT_NE(bottom.find("HELP"), std::string::npos) << "the main key help: " << bottom;
  EXPECT_EQ(bottom.find("begin"), std::string::npos) << "the pause's longer prompt shows through";
  // quit_program leaves a clear screen behind.
  EXPECT_EQ(final_screen.find_first_not_of(" \n"), std::string::npos);
}

TEST_F(Program, TheMenuBarShowsEveryMenuAndTheDropDownItsItems) {
  std::string bar, drop;
  past_title()
      .check([&](const VideoMemory& v) {
        bar = row_text(v, 0);
        drop = screen_text(v);
      })
      .press(key::alt_q);
  EXPECT_EQ(run(), 0);
  for (const char* title : {"Portfolio", "Reports", "Analysis", "Prices", "Options"})
    EXPECT_NE(bar.find(title), std::string::npos) << title << " in " << bar;
  EXPECT_NE(drop.find("Transaction entry"), std::string::npos);
  EXPECT_NE(drop.find("Quit Ormelux"), std::string::npos);
  // Item 5 brings transactions in; nothing of the first menu exports.
  EXPECT_NE(drop.find("Import transactions          <I>"), std::string::npos) << drop;
  EXPECT_EQ(drop.find("xport"), std::string::npos) << drop;
}

TEST_F(Program, QuitItemEndsTheRun) {
  past_title().press(key::up).press(key::enter);  // Up from the first item wraps to Quit
  EXPECT_EQ(run(), 0);
}

TEST_F(Program, AFunctionKeyInTheMenuShowsItsTitleAndReturnsToTheSameItem) {
  std::string top, drop;
  past_title()
      .press(key::right)
      .press(key::down)
      .press(key::down)  // Reports, third item
      .press(key::f5)
      .press(key::esc)  // out of the portfolio list again
      .check([&](const VideoMemory& v) {
        drop = screen_text(v);
        top = row_text(v, 0);
      })
      .press(key::alt_q);
  EXPECT_EQ(run(), 0);
  EXPECT_NE(drop.find("Income by security"), std::string::npos);
  // Back in the same menu: the drop-down of Reports is open again.
  EXPECT_NE(drop.find("Report writer"), std::string::npos);
}

TEST_F(Program, ChartsWithoutGraphicsShowOnlyAMessage) {
  std::string screen, top;
  past_title()
      .press('Z')  // no hot letter Z in the first menu: nothing happens
      .press(key::right)
      .press(key::right)
      .press(key::enter)  // Analysis, Charts
      .check([&](const VideoMemory& v) {
        screen = screen_text(v);
        top = row_bytes(v, 0);
      })
      .press(key::enter)
      .press(key::alt_q);
  EXPECT_EQ(run(), 0);
  EXPECT_NE(screen.find("graphics"), std::string::npos) << screen;
  // While an action runs the top line names the portfolio and the item.
  EXPECT_EQ(top.substr(0, 11), " PORTFOLIO:");
  EXPECT_EQ(top.substr(25, 30), centre_title("Charts"));
}

TEST_F(Program, ABadDevicesLineIsShownByItsNumberAndSkipped) {
  write("DEVICES.DAT", "; the printer\nLPT1 = file:out.prn\nthis is no setting\n");
  std::string box;
  front.check([&](const VideoMemory& v) { box = screen_text(v); }).press(key::enter);
  past_title().press(key::alt_q);
  EXPECT_EQ(run(), 0);
  EXPECT_NE(box.find("DEVICES.DAT line 3"), std::string::npos) << box;
}

TEST_F(Program, AMissingConfigurationFileEndsTheRunAfterTheDiskPrompt) {
  remove("KVCONFIG.DAT");
  std::string prompt;
  front.check([&](const VideoMemory& v) { prompt = screen_text(v); }).press('C');
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(exit_message, "KVCONFIG.DAT: cannot be opened");
  EXPECT_NE(prompt.find("PROGRAM DATA DISK"), std::string::npos) << prompt;
  EXPECT_TRUE(front.script_done());
}

// The exit code and standard error of the real binary run with `args` in
// `dir` (no terminal: only what happens before the screen opens).
std::pair<int, std::string> run_binary_in(const std::string& dir, const std::string& args) {
  const std::string err = dir + "/../orx-stderr-" + std::to_string(::getpid());
  const std::string command = "cd '" + dir + "' && '" ORX_BINARY "' " + args + " 2>'" + err + "' >/dev/null";
  const int status = std::system(command.c_str());
  std::ifstream in(err);
  std::string text(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(err);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// A directory the init command lays out starts with its help and index,
// and holds a whole data set after a run; a second init over it changes
// nothing.
TEST_F(Program, TheInitCommandsDirectoryStartsShowsHelpAndIsWhole) {
  test::DataDir fresh(false);
  auto [code, err] = run_binary_in(fresh.path(), "--init " + fresh.path());
  ASSERT_EQ(code, 0) << err;
  EXPECT_TRUE(fresh.exists("HELP.IDX"));
  EXPECT_TRUE(fresh.exists("default.wks"));
  EXPECT_FALSE(fresh.exists("symbol.dat")) << "no records";
  std::string help;
  front.press(key::enter)
      .press(' ')
      .check([&](const VideoMemory& v) { help = screen_text(v); })
      .press(key::esc)
      .press(key::esc)
      .press(key::alt_q);
  EXPECT_EQ(run_on(fresh), 0) << exit_message;
  EXPECT_NE(help.find("GETTING STARTED"), std::string::npos) << "the help through its index: " << help;
  test::expect_data_set_whole(fresh.path());

  const std::string before = fresh.read("KVCONFIG.DAT");
  auto [again, again_err] = run_binary_in(fresh.path(), "--init " + fresh.path());
  EXPECT_EQ(again, 1);
  EXPECT_NE(again_err.find("already holds"), std::string::npos) << again_err;
  EXPECT_EQ(fresh.read("KVCONFIG.DAT"), before);
}

// Started where there is no KVCONFIG.DAT, the program says so in one line
// naming the directory and the init command, before any screen.
TEST(RealProgram, AStartOutsideADataDirectoryPrintsOneLineAndFails) {
  test::DataDir empty(false);
  auto [code, err] = run_binary_in(empty.path(), "");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find(empty.path()), std::string::npos) << err;
  EXPECT_NE(err.find("ormelux --init DIR"), std::string::npos) << err;
}

TEST_F(Program, AnUnfinishedPostingThatCannotBeUndoneIsReportedAndEndsTheRun) {
  // A process dies in the middle of a posting to TOTALS.DAT, leaving its
  // journal; then the file's name is taken by a directory, which the undo
  // cannot write back into.
  const std::string totals = path("TOTALS.DAT");
  write("TOTALS.DAT", "the totals before the posting");
  const pid_t pid = ::fork();
  if (pid == 0) {
    Journal j(path("ORMELUX.JNL"));
    // The before-image on disk, as just before the write reaches the file.
    if (j.begin_unit() != 0 || j.before_write(totals, 0, 10) != 0 || j.before_apply() != 0) ::_exit(2);
    ::_exit(0);  // no destructor: the unit stays unfinished
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  remove("TOTALS.DAT");
  std::filesystem::create_directory(totals);
  const std::string journal = read("ORMELUX.JNL");

  std::string box;
  front.check([&](const VideoMemory& v) { box = screen_text(v); }).press(key::enter);
  EXPECT_EQ(run(), 1);
  EXPECT_NE(exit_message.find("ORMELUX.JNL: "), std::string::npos) << exit_message;
  EXPECT_TRUE(front.script_done()) << "one key, then the end: no title screen";
  EXPECT_NE(box.find("ORMELUX.JNL"), std::string::npos) << box;
  EXPECT_NE(box.find("half-posted"), std::string::npos) << box;
  EXPECT_NE(box.find("Press any key"), std::string::npos) << box;
  EXPECT_EQ(box.find("PORTFOLIO"), std::string::npos) << "nothing was loaded: " << box;
  EXPECT_EQ(read("ORMELUX.JNL"), journal) << "the journal is kept for the next start";
}

// A start-up that cannot go on ends with exit code 1 and one line naming
// the file and what is wrong; no key is needed unless the file is read
// after the title pauses.
TEST_F(Program, ADamagedStartUpFileEndsTheRunSayingWhich) {
  struct Case {
    const char* file;
    const char* text;  // nullptr: the file is removed
    int pauses;        // keys before the file is read
    const char* message;
  };
  const Case cases[] = {
      {"KVCONFIG.DAT", "\n\n", 0, "KVCONFIG.DAT: ends before line 3 of 35"},
      {"kvii", "1\nPortfolio\n", 0, "kvii: is not a menu definition"},
      {"PROGRAM.DAT", "0\n2\n0\n", 0, "PROGRAM.DAT: ends before line 4 of 8"},
      {"screen.inf", nullptr, 0, "screen.inf: cannot be read"},
      {"memory.inf", "50\nmany\n2000\n500\n20\n", 2, "memory.inf: line 2 is not a count"},
      {"memory.inf", "50\n100\n", 2, "memory.inf: ends before line 3 of 5"},
  };
  for (const Case& c : cases) {
    test::DataDir damaged;
    if (c.text) damaged.write(c.file, c.text);
    else damaged.remove(c.file);
    for (int i = 0; i < c.pauses; ++i) front.press(key::enter);
    if (!c.text) front.press('C');  // the disk prompt for the missing file
    EXPECT_EQ(run_on(damaged), 1) << c.file;
    EXPECT_EQ(exit_message.rfind(c.message, 0), 0u) << c.file << ": " << exit_message;
    EXPECT_TRUE(front.script_done()) << c.file;
  }
}

// A choice line that is none of its choices: the first choice is taken, a
// notice says so, and the run goes on.
TEST_F(Program, AChoiceThatIsNoneOfItsChoicesIsReportedAndTheRunGoesOn) {
  std::string kv = read("KVCONFIG.DAT");
  std::size_t at = 0;
  for (int line = 1; line < 7; ++line) at = kv.find('\n', at) + 1;
  kv[at] = '9';  // line 7, the display type
  write("KVCONFIG.DAT", kv);
  std::string box;
  front.check([&](const VideoMemory& v) { box = screen_text(v); }).press(key::enter);
  past_title().press(key::alt_q);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(exit_message, "");
  EXPECT_NE(box.find("KVCONFIG.DAT: line 7 is not one of its choices"), std::string::npos) << box;
}

TEST_F(Program, APortfolioDiskOnDriveAAsksForDiskTwoFirstAndRemovesTheInstaller) {
  const std::string floppy = path("floppy");
  std::filesystem::create_directory(floppy);
  for (const char* f : {"kvii", "PROGRAM.DAT", "screen.inf", "FIRST.SCR", "memory.inf"})
    std::filesystem::copy_file(path(f), floppy + "/" + f);
  std::ofstream(floppy + "/INSTALL.EXE") << "x";
  write("DEVICES.DAT", "A = " + floppy + "\n");
  std::string kv = read("KVCONFIG.DAT");
  kv.replace(0, 2, "\nA:\n");  // the first two lines: program_dir empty, portfolio_dir A:
  write("KVCONFIG.DAT", kv);

  std::string first;
  front.check([&](const VideoMemory& v) { first = screen_text(v); }).press(key::enter);
  past_title().press(key::alt_q);
  EXPECT_EQ(run(), 0);
  EXPECT_NE(first.find("DISK #2"), std::string::npos) << first;
  EXPECT_FALSE(std::filesystem::exists(floppy + "/INSTALL.EXE"));
}

// The real binary under a pseudo-terminal of 80x25 with a damaged
// KVCONFIG.DAT: the terminal is restored, standard error has the one line,
// the exit code is 1.
TEST(RealProgram, ADamagedConfigurationEndsWithItsReasonOnStandardError) {
  test::DataDir dir;
  dir.write("KVCONFIG.DAT", "\n\n");
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(err[1], 2);
    ::close(err[0]);
    ::close(err[1]);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(99);
    ::setenv("TERM", "xterm", 1);
    ::execl(ORX_BINARY, "ormelux", static_cast<char*>(nullptr));
    ::_exit(98);
  }
  ::close(err[1]);
  // Drain the terminal side until the program has gone (EIO then).
  char buf[4096];
  while (::read(master, buf, sizeof buf) > 0) {
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  std::string stderr_text;
  for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) stderr_text.append(buf, static_cast<std::size_t>(n));
  ::close(err[0]);
  ::close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(stderr_text, "ormelux: KVCONFIG.DAT: ends before line 3 of 35\n");
}

}  // namespace
}  // namespace orx
