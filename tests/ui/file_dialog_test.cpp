// The disk prompt and the disk and printer error reports, driven through
// the file layer with scripted keys.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/files.h"
#include "platform/headless.h"
#include "ui/state.h"

namespace orx {
namespace {

namespace fs = std::filesystem;

constexpr int f10 = -60;
// The dialog's interior starts at screen row 11, column 21.
constexpr int top = 11;
// The frame runs from (10, 20) to (21, 61), which leaves 10 rows of 40 columns inside. A centred
// text of n characters therefore starts at (40 - n) / 2.
constexpr int left = 21;

// Drive A: is a floppy directory without its PORTFOLIO sub-directory; C:
// is the start-up directory.
class FileDialogTest : public ::testing::Test {
 protected:
  FileDialogTest() {
    // mkdtemp writes the unique name into this buffer, so it has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/orx-dialog-XXXXXX";
    dir = ::mkdtemp(tmpl);
    fs::create_directory(dir / "floppy");
    // The temporary stream is closed at the end of the statement, so the drive list is complete on
    // disk before Pc is built on the directory.
    std::ofstream(dir / "DEVICES.DAT") << "A = " << (dir / "floppy").string() << "\n"
                                       << "C = " << dir.string() << "\n";
    pc = std::make_unique<Pc>(front, clock, dir.string());
    s = std::make_unique<UiState>(*pc);
    s->settings.program_dir = "C:\\";
    s->settings.portfolio_dir = "A:\\PORTFOLIO\\";
    s->settings.price_dir = "A:\\PRICE\\";
    s->settings.report_dir = "C:\\REPORT\\";
    s->settings.help_dir = "C:\\HELP\\";
  }
  ~FileDialogTest() override {
    // s was built on pc, so it goes first.
    s.reset();
    pc.reset();
    std::error_code ec;
    // RO may have lost its write permission, which would keep its contents from being removed. Few
    // tests create it, and the error code takes the failure for the others, since a destructor
    // must not throw.
    fs::permissions(dir / "RO", fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
  // Interior text of the dialog at (row, col), `n` characters.
  static std::string at(const VideoMemory& v, int row, int col, int n) {
    return row_bytes(v, top + row, left + col, n);
  }
  // A create in RO refused with "Access denied"; cancel gives -1.
  void expect_create_denied() {
    DataFile f;
    set_file_name(f, "C:\\RO\\", "NEW.DAT");
    std::string message;
    // The whole 40-column row is read, so the comparison also catches remains of other text beside
    // the message: 13 blanks, 13 letters, 14 blanks.
    front.check([&](const VideoMemory& v) { message = at(v, 6, 0, 40); }).press('C');
    EXPECT_EQ(open_create(*s, f, false), -1);
    EXPECT_EQ(message, "             Access denied              ");
    EXPECT_FALSE(fs::exists(dir / "RO" / "NEW.DAT"));
  }

  fs::path dir;
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  // Pointers, because both can be built only after the constructor has made the directory and its
  // drive list.
  std::unique_ptr<Pc> pc;
  std::unique_ptr<UiState> s;
};

TEST_F(FileDialogTest, AMissingDataDirectoryOnAFloppyAsksForItsDiskAndF10Retries) {
  pc->video.put(15, 30, 'Q', 0x1F);  // under the dialog: must come back
  DataFile f;
  set_file_name(f, s->settings.portfolio_dir, "port.inf");
  // Without this flag the test could pass although the dialog never came up and none of its checks
  // ran.
  bool seen = false;
  front.check([&](const VideoMemory& v) {
    seen = true;
    EXPECT_EQ(at(v, 2, 11, 18), "PLEASE INSERT YOUR");
    EXPECT_EQ(at(v, 4, 11, 19), "PORTFOLIO DATA DISK");  // 15 - 9 / 2
    EXPECT_EQ(at(v, 6, 14, 12), "INTO DRIVE A");
    EXPECT_EQ(at(v, 8, 7, 27), "[C] Cancel   [F10] Continue");
    EXPECT_EQ(at(v, 1, 0, 40), std::string(40, ' '));
    // The frame: double line at row 10, column 20, in 14 on 0; text 7 on 0.
    EXPECT_EQ(row_bytes(v, 10, 20, 1), "\xC9");
    EXPECT_EQ(row_bytes(v, 21, 61, 1), "\xBC");
    EXPECT_EQ(row_attrs(v, 10, 20, 1), "0E");
    EXPECT_EQ(row_attrs(v, top + 2, left + 11, 1), "07");
    // The user puts the disk in.
    fs::create_directory(dir / "floppy" / "Portfolio");
    std::ofstream(dir / "floppy" / "Portfolio" / "PORT.INF") << "Growth fund\n";
  });
  front.press(f10);
  ASSERT_EQ(open_update(*s, f, false), 0);
  EXPECT_TRUE(seen);
  EXPECT_EQ(read_line(*s, f, false).text, "Growth fund");
  EXPECT_EQ(close_file(*s, f, true), 0);
  // The screen under the dialog is restored in both character and colour, and the frame is gone.
  EXPECT_EQ(row_bytes(pc->video, 15, 30, 1), "Q");
  EXPECT_EQ(row_attrs(pc->video, 15, 30, 1), "1F");
  EXPECT_EQ(row_bytes(pc->video, 10, 20, 1), " ");
}

TEST_F(FileDialogTest, TheSameErrorOnAHardDiskIsReportedAndCancelled) {
  DataFile f;
  set_file_name(f, "C:\\PORTFOLIO\\", "PORT.INF");
  // Makes this the portfolio directory as well, so the drive is what decides between a prompt for
  // a disk and an error report.
  s->settings.portfolio_dir = "C:\\PORTFOLIO\\";
  front.check([&](const VideoMemory& v) {
    EXPECT_EQ(at(v, 1, 11, 19), "D I S K   E R R O R");
    EXPECT_EQ(at(v, 3, 7, 24), "occurred while accessing");
    EXPECT_EQ(at(v, 4, 9, 21), "C:\\PORTFOLIO\\PORT.INF");  // (40 - 21) / 2
    EXPECT_EQ(at(v, 6, 13, 14), "Path not found");
    EXPECT_EQ(at(v, 8, 7, 23), "[C] Cancel    [R] Retry");
  });
  front.type("x").type("c");  // other keys are ignored; either case
  EXPECT_EQ(open_update(*s, f, false), -1);
  // Both keys were read but only one dialog was shown, so the x neither closed nor repeated it.
  EXPECT_TRUE(front.script_done());
  EXPECT_EQ(s->files.dialogs_shown, 1);
}

// Esc and ALT-Q are Cancel, as everywhere else.
TEST_F(FileDialogTest, EscAndAltQCancel) {
  DataFile f;
  set_file_name(f, "C:\\PORTFOLIO\\", "PORT.INF");
  for (const KeyCode k : {key::esc, key::alt_q}) {
    // The count runs on through the loop, so each pass checks for exactly one more dialog.
    const int shown = s->files.dialogs_shown;
    front.press(k);
    EXPECT_EQ(open_update(*s, f, false), -1) << k;
    EXPECT_TRUE(front.script_done()) << k;
    EXPECT_EQ(s->files.dialogs_shown, shown + 1) << k;
  }
}

TEST_F(FileDialogTest, AMissingConfigurationFileAsksForTheProgramDisk) {
  DataFile f;
  set_file_name(f, s->settings.program_dir, "KVCONFIG.DAT");
  front.check([&](const VideoMemory& v) {
    // The line moves with the length of the disk's name: PROGRAM has 7 letters, and 15 - 7 / 2 is
    // 12 in integers.
    EXPECT_EQ(at(v, 4, 12, 17), "PROGRAM DATA DISK");
    EXPECT_EQ(at(v, 6, 14, 12), "INTO DRIVE C");
    std::ofstream(dir / "kvconfig.dat") << "1\n";
  });
  // R retries here too, although the prompt names only F10.
  front.press('R');
  EXPECT_EQ(open_update(*s, f, false), 0);
}

TEST_F(FileDialogTest, ACreateInAReadOnlyDirectoryIsDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "as root the read-only directory is writable";
  fs::create_directory(dir / "RO");
  // Read and execute still let the directory be searched, so what fails is the creation of the
  // file itself.
  fs::permissions(dir / "RO", fs::perms::owner_read | fs::perms::owner_exec);
  expect_create_denied();
}

TEST_F(FileDialogTest, AnInjectedRefusalIsDeniedTheSameWay) {
  fs::create_directory(dir / "RO");
  FaultPlan p;
  // The directory stays writable and the refusal comes from the fault plan, so this path is tested
  // even when run as root.
  p.kind = FaultKind::AccessDenied;
  p.ops = fault_ops::open;
  pc->faults.arm(p);
  expect_create_denied();
}

TEST_F(FileDialogTest, AFullDiskIsReportedOnATextWrite) {
  DataFile f;
  set_file_name(f, "C:\\", "NOTES.TXT");
  ASSERT_EQ(open_create(*s, f, true), 0);
  FaultPlan p;
  p.kind = FaultKind::DiskFull;
  p.ops = fault_ops::write;
  // Armed after the create, and for writes only, so the file is already open when the fault
  // strikes.
  pc->faults.arm(p);
  std::string message;
  front.check([&](const VideoMemory& v) { message = at(v, 6, 8, 23); }).press('r');
  // The fault is used up by the first attempt; the retry succeeds, and the caller sees 0 as if
  // nothing had happened.
  EXPECT_EQ(write_line(*s, f, "a note", false), 0);
  EXPECT_EQ(message, "Insufficient disk space");
  EXPECT_EQ(close_file(*s, f, true), 0);
}

TEST_F(FileDialogTest, APrinterThatIsOffIsReportedUntilCancelled) {
  // Printers are counted from 0 here and from 1 on the screen, so 1 is shown as Port 2.
  pc->faults.switch_off_printer(1);
  int reports = 0;
  auto look = [&](const VideoMemory& v) {
    ++reports;
    EXPECT_EQ(at(v, 1, 7, 25), "P R I N T E R   E R R O R");
    EXPECT_EQ(at(v, 4, 13, 14), "Printer Port 2");
    EXPECT_EQ(at(v, 6, 11, 17), "Printer not ready");
  };
  // The printer stays off, so R and F10 each lead to the same report again: two retries and the
  // cancel make three. The copies of look share one counter, which is captured by reference.
  front.check(look).press('R').check(look).press(f10).check(look).press('C');
  EXPECT_EQ(print_string(*s, 1, "report line\n"), -1);
  EXPECT_EQ(reports, 3);
}

TEST_F(FileDialogTest, CancellingInsideAWriteUnitUndoesTheUnit) {
  std::ofstream(dir / "CASH.TR") << std::string(20, 'c');
  ASSERT_EQ(begin_write_unit(*s), 0);
  // With records of ten bytes, the twenty in the file are records 0 and 1.
  DataFile f(10);
  set_file_name(f, "C:\\", "CASH.TR");
  ASSERT_EQ(open_update(*s, f, false), 0);
  ASSERT_EQ(write_record(*s, f, Bytes(10, 'x'), 0, false), 0);
  FaultPlan p;
  p.kind = FaultKind::WriteProtected;
  p.ops = fault_ops::write;
  // Armed only now, so record 0 has already been written when record 1 is refused.
  pc->faults.arm(p);
  std::string message;
  front.check([&](const VideoMemory& v) { message = at(v, 6, 2, 36); }).press('C');
  EXPECT_EQ(write_record(*s, f, Bytes(10, 'y'), 1, false), -1);
  EXPECT_EQ(message, "Write to write-protected disk failed");
  EXPECT_EQ(close_file(*s, f, true), 0);
  // The close still succeeds; the cancelled write shows up here, as a failed unit.
  EXPECT_EQ(end_write_unit(*s), -1);
  std::ifstream in(dir / "CASH.TR");
  std::string content;
  std::getline(in, content);
  // Record 0 is back to its old bytes too, although its own write had succeeded.
  EXPECT_EQ(content, std::string(20, 'c'));
}

}  // namespace
}  // namespace orx
