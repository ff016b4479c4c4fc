// The whole program, headless: start-up on a copy of the shipped data, the
// main loop, the menu and its dispatch, and the end of the run.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/app/app.h"
#include "platform/headless.h"
#include "platform/journal.h"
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
    return code;
  }

  // The two start-up pauses (the title screen and the help prompt), then
  // Esc out of the portfolio list that start-up shows.
  HeadlessFrontEnd& past_title() {
    return front.press(key::enter).press(key::enter).press(key::esc);
  }

  std::string final_screen;
};

TEST_F(Program, StartsShowsTheBarsAndEndsOnAltQ) {
  std::string title_row, top, bottom;
  front.check([&](const VideoMemory& v) { title_row = screen_text(v); })
      .press(key::enter)
      .check([&](const VideoMemory& v) {
        top = row_text(v, 24);
      })
      .press(key::enter)
      .check([&](const VideoMemory& v) { bottom = row_text(v, 24); })
      .press(key::alt_q);
  EXPECT_EQ(run(), 0);
  EXPECT_NE(title_row.find("\u2500"), std::string::npos) << "the title layout draws lines";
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
  EXPECT_EQ(run(), 0);
  EXPECT_NE(prompt.find("PROGRAM DATA DISK"), std::string::npos) << prompt;
  EXPECT_TRUE(front.script_done());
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
    if (j.begin_unit() != 0 || j.before_write(totals, 0, 10) != 0) ::_exit(2);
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
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(front.script_done()) << "one key, then the end: no title screen";
  EXPECT_NE(box.find("ORMELUX.JNL"), std::string::npos) << box;
  EXPECT_NE(box.find("half-posted"), std::string::npos) << box;
  EXPECT_NE(box.find("Press any key"), std::string::npos) << box;
  EXPECT_EQ(box.find("PORTFOLIO"), std::string::npos) << "nothing was loaded: " << box;
  EXPECT_EQ(read("ORMELUX.JNL"), journal) << "the journal is kept for the next start";
}

TEST_F(Program, AShortDisplayOptionsFileEndsTheRun) {
  write("PROGRAM.DAT", "0\n2\n0\n");
  EXPECT_EQ(run(), 0);  // no key was needed: the run ended before the title screen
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

}  // namespace
}  // namespace orx
