// The file layer on real files: the recovery loop, messages, record
// positions, text lines, printer output and write units.  The dialog's
// answers are scripted (no user interface here).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/files.h"
#include "core/state.h"
#include "platform/headless.h"
#include "support/countdown.h"

namespace orx {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR and LF as stored, so comparisons see the exact bytes. A file that cannot be
// opened gives an empty string, so an empty result does not prove that the file exists.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// nth counts only operations that match ops, starting when the plan is armed. With fault_at(2,
// DiskFull, fault_ops::journal, true) the first journal operation passes and the second fails;
// persistent makes the ones after it fail too, so a Retry meets the same fault.
FaultPlan fault_at(int nth, FaultKind kind, std::uint32_t ops = fault_ops::any, bool persistent = false) {
  FaultPlan p;
  p.nth = nth;
  p.kind = kind;
  p.ops = ops;
  p.persistent = persistent;
  return p;
}

// A Pc on a temporary start-up directory whose DATA sub-directory is
// drive D:.
class FilesTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX inside tmpl itself, which is why tmpl is a writable array and not
  // a literal.
  FilesTest() {
    char tmpl[] = "/tmp/orx-files-XXXXXX";
    dir = ::mkdtemp(tmpl);
    fs::create_directory(dir / "DATA");
    // The temporary stream closes at the end of this statement, so the drive and printer mapping
    // is complete on disk before make_state builds the Pc.
    std::ofstream(dir / "DEVICES.DAT") << "D = " << (dir / "DATA").string() << "\n"
                                       << "LPT1 = " << (dir / "LPT1.PRN").string() << "\n";
    make_state();
  }
  // The state goes first because it was built on *pc, then the Pc, and the directory only when
  // neither is left to use it.
  ~FilesTest() override {
    s.reset();
    pc.reset();
    fs::remove_all(dir);
  }
  // Starts afresh on the same directory, as a new program run would. Scripted answers, dialog
  // counts and armed faults belong to the old objects and vanish with them; files on disk, the
  // clock and the front end stay. The state is released before the Pc it refers to.
  void make_state() {
    s.reset();
    pc.reset();
    pc = std::make_unique<Pc>(front, clock, dir.string());
    s = std::make_unique<CoreState>(*pc);
  }
  // The host's path, for checking a file behind the back of the file layer; file() gives the same
  // file its D: name for calls through the layer.
  fs::path data(const std::string& name) const { return dir / "DATA" / name; }
  // Queues one key per dialog, used in order: "RC" retries at the first dialog and cancels at the
  // second. A dialog that finds the queue empty cancels.
  void answers(std::string keys) {
    for (char c : keys) s->files.scripted_answers.push_back(c);
  }
  // A record length of 0 is used for files handled as text lines, where no record number is turned
  // into a position.
  DataFile file(const std::string& name, int record_len = 0) {
    DataFile f(record_len);
    set_file_name(f, "D:\\", name);
    return f;
  }
  int seeks() const { return pc->faults.operations_seen(); }
  // The plan is there for its counter: the 2^30th seek is never reached, so nothing fails while
  // operations_seen counts the seeks. Arming it replaces an earlier plan and starts the count
  // again at zero.
  void count_seeks() { pc->faults.arm(fault_at(1 << 30, FaultKind::IoError, fault_ops::seek)); }

  fs::path dir;
  VirtualClock clock;
  // Takes the address of clock, so clock must stay declared above it. In the same way s follows
  // pc, which makes the default destruction order the right one too.
  HeadlessFrontEnd front{&clock};
  std::unique_ptr<Pc> pc;
  std::unique_ptr<CoreState> s;
};

Bytes rec_of(char c, int n) { return Bytes(static_cast<std::size_t>(n), static_cast<std::uint8_t>(c)); }

TEST_F(FilesTest, RecordsRoundTripAndConsecutiveRecordsDoNotSeek) {
  DataFile f = file("BUY.TR", 8);
  ASSERT_EQ(open_create(*s, f, true), 0);
  for (int r = 0; r < 10; ++r) ASSERT_EQ(write_record(*s, f, rec_of(char('a' + r), 8), r, true), 0);
  ASSERT_EQ(close_file(*s, f, true), 0);
  // Ten records of 8 bytes, with no header or padding between them.
  EXPECT_EQ(fs::file_size(data("BUY.TR")), 80u);

  ASSERT_EQ(open_update(*s, f, true), 0);
  // Armed after the open, so that only the seeks of the record calls are counted.
  count_seeks();
  auto r5 = read_record(*s, f, 5, true);
  const int after_first = seeks();
  auto r6 = read_record(*s, f, 6, true);
  EXPECT_EQ(seeks(), after_first) << "record 6 follows record 5";
  ASSERT_TRUE(r5 && r6);
  EXPECT_EQ(*r5, rec_of('f', 8));
  EXPECT_EQ(*r6, rec_of('g', 8));
  // Record 6 covers bytes 48 to 55, so the position is left at 56, the start of record 7. A
  // request for the record at the known position can then skip the seek.
  EXPECT_EQ(f.position, 56);
  EXPECT_EQ(read_record(*s, f, 2, true), rec_of('c', 8));  // backwards: seeks
  EXPECT_GT(seeks(), after_first);

  // Writes: the first after reads seeks, the next one in line does not.
  ASSERT_EQ(write_record_part(*s, f, Bytes{'X', 'Y'}, 3, 6, 2, true), 0);
  // The part written is bytes 6 and 7 of record 3, that is file bytes 30 and 31. The position is
  // now 32, exactly where record 4 starts, so the write below needs no seek.
  const int before = seeks();
  ASSERT_EQ(write_record(*s, f, rec_of('Z', 8), 4, true), 0);
  EXPECT_EQ(seeks(), before);
  EXPECT_EQ(read_record(*s, f, 3, true), (Bytes{'d', 'd', 'd', 'd', 'd', 'd', 'X', 'Y'}));
  // Arguments after the file are record, offset within the record and length: bytes 2 to 4 of
  // record 4.
  EXPECT_EQ(read_record_part(*s, f, 4, 2, 3, true), rec_of('Z', 3));
  EXPECT_EQ(close_file(*s, f, true), 0);
}

TEST_F(FilesTest, PositionsOutsideThe32BitRangeAreRefused) {
  DataFile f = file("BIG.DAT", 260);
  ASSERT_EQ(open_create(*s, f, true), 0);
  // 9,000,000 x 260 is 2,340,000,000, above the largest signed 32-bit value 2,147,483,647. The
  // refusal must come before anything reaches the disk, which the file size of 0 below confirms.
  EXPECT_EQ(write_record(*s, f, rec_of('x', 260), 9'000'000, true), -1);  // past 2^31 bytes
  EXPECT_EQ(read_record(*s, f, -1, true), std::nullopt);
  EXPECT_EQ(s->files.dialogs_shown, 0);
  EXPECT_EQ(fs::file_size(data("BIG.DAT")), 0u);
}

TEST_F(FilesTest, ReadingPastTheEndAsksAndCancelsWithItsMessage) {
  DataFile f = file("SHORT.DAT", 10);
  // 13 bytes with records of 10: record 0 is whole, record 1 has only 3 of its bytes. A partial
  // record counts as past the end and is not returned short.
  std::ofstream(data("SHORT.DAT")) << "0123456789abc";
  ASSERT_EQ(open_update(*s, f, false), 0);
  EXPECT_EQ(read_record(*s, f, 1, true), std::nullopt);
  EXPECT_EQ(s->files.dialogs_shown, 0);  // quiet
  EXPECT_EQ(read_record(*s, f, 1, false), std::nullopt);  // no answers: cancel
  EXPECT_EQ(s->files.dialogs_shown, 1);
  EXPECT_EQ(s->files.last_dialog.message, "Input past end of file");
  // -1 stands for an unknown position; the next record call has to seek instead of trusting where
  // the failed read stopped.
  EXPECT_EQ(f.position, -1);
}

// Each injected fault, the operation it hits and the message the user sees.
TEST_F(FilesTest, MessagesFollowTheErrorAndTheLastOperation) {
  struct Case {
    FaultKind kind;
    std::uint32_t ops;
    bool text_write;  // else a record write
    const char* message;
  } cases[] = {
      {FaultKind::DiskFull, fault_ops::write, true, "Insufficient disk space"},
      {FaultKind::DiskFull, fault_ops::write, false, "Insufficient disk space"},
      {FaultKind::AccessDenied, fault_ops::write, true, "Access denied"},
      {FaultKind::IoError, fault_ops::write, false, "Data on disk no longer readable"},
      {FaultKind::WriteProtected, fault_ops::write, true, "Write to write-protected disk failed"},
      {FaultKind::DriveNotReady, fault_ops::flush, false, "Drive door open or no disk in drive"},
  };
  for (const auto& c : cases) {
    // Each case needs a new state, since the dialog count is expected to be exactly 1 and the
    // answers queue must hold only its own R.
    make_state();
    DataFile f = file("MSG.TXT", 4);
    ASSERT_EQ(open_create(*s, f, true), 0);
    pc->faults.arm(fault_at(1, c.kind, c.ops));
    answers("R");  // retry once: the fault was transient
    const int rc = c.text_write ? write_line(*s, f, "line", false)
                                : write_record(*s, f, Bytes{'a', 'b', 'c', 'd'}, 0, false);
    EXPECT_EQ(rc, 0) << c.message;
    // Checked before the close, so the flush case shows that a record write flushes before it
    // returns: the drive error comes up in the write call, where Retry can still repeat the work.
    EXPECT_EQ(s->files.dialogs_shown, 1) << c.message;
    EXPECT_EQ(s->files.last_dialog.message, c.message);
    EXPECT_FALSE(pc->dos.critical().flag) << "the message selection clears it";
    EXPECT_EQ(close_file(*s, f, true), 0);
    // The retried write is in the file once.
    EXPECT_EQ(slurp(data("MSG.TXT")), c.text_write ? "line\n" : "abcd") << c.message;
  }
  EXPECT_EQ(dos_error_text(14, false), "");
  EXPECT_EQ(dos_error_text(22, false), "Argument out of domain");
  EXPECT_EQ(dos_error_text(15, true), "Insufficient disk space");
  EXPECT_FALSE(critical_error_text(7).empty());
}

// A data set on a read-only medium: its files open for reading and load;
// a change gets the medium's message and leaves every byte as it was.
TEST_F(FilesTest, AReadOnlyMediumReadsAndRefusesChanges) {
  struct Case {
    FaultKind kind;  // what the medium says to an open for writing
    const char* message;
  } cases[] = {
      {FaultKind::AccessDenied, "Access denied"},  // files the user may only read
      {FaultKind::WriteProtected, "Write to write-protected disk failed"},  // a read-only mount
  };
  for (const auto& c : cases) {
    make_state();
    // Three records of 4 bytes, a to c. On the second pass an ordinary user can no longer open
    // these files for writing, but they still hold the same bytes from the first pass.
    std::ofstream(data("PRICE.CUR")) << "aaaabbbbcccc";
    std::ofstream(data("SCREEN.INF")) << "2\nfirst\n";
    fs::permissions(data("PRICE.CUR"), fs::perms::owner_read);
    fs::permissions(data("SCREEN.INF"), fs::perms::owner_read);
    // Permission bits do not stop root: the seam refuses the same opens.
    pc->faults.arm(fault_at(1, c.kind, fault_ops::open_write, true));

    // Lower case on purpose: the name must find SCREEN.INF on a host whose file names are
    // case-sensitive.
    DataFile text = file("screen.inf");
    // The armed plan matches opens for writing only, so opening for reading passes without a
    // dialog.
    ASSERT_EQ(open_read(*s, text, false), 0) << c.message;
    EXPECT_EQ(read_line(*s, text, false).text, "2");
    EXPECT_EQ(read_line(*s, text, false).text, "first");
    EXPECT_EQ(close_file(*s, text, false), 0);
    DataFile f = file("PRICE.CUR", 4);
    ASSERT_EQ(open_read(*s, f, false), 0);
    EXPECT_EQ(read_record(*s, f, 1, false), rec_of('b', 4));
    EXPECT_EQ(s->files.dialogs_shown, 0) << c.message;

    // A change, in a write unit as a posting makes it: cancelled at the
    // medium's message.
    ASSERT_EQ(begin_write_unit(*s), 0);
    // The file was opened for reading, so the write first has to reopen it for update. That open
    // meets the fault, and with no scripted answer the dialog cancels, which fails the unit.
    EXPECT_EQ(write_record(*s, f, rec_of('x', 4), 2, false), -1);
    EXPECT_EQ(s->files.dialogs_shown, 1);
    EXPECT_EQ(s->files.last_dialog.message, c.message);
    EXPECT_EQ(s->files.last_dialog.name, "D:\\PRICE.CUR");
    // Ending a failed unit reports -1 but still closes it, so the journal must be gone by the
    // check at the end of the loop.
    EXPECT_EQ(end_write_unit(*s), -1);
    DataFile upd = file("PRICE.CUR", 4);
    EXPECT_EQ(open_update(*s, upd, true), -1);
    EXPECT_EQ(close_file(*s, f, true), 0);
    pc->faults.disarm();
    EXPECT_EQ(slurp(data("PRICE.CUR")), "aaaabbbbcccc") << c.message;
    EXPECT_FALSE(fs::exists(dir / "ORMELUX.JNL"));
  }
}

// A write to a file opened for reading reopens it for update where it stood.
TEST_F(FilesTest, AWriteToAFileOpenedForReadingReopensItForUpdate) {
  std::ofstream(data("LOG.TXT")) << "one\ntwo\n";
  DataFile text = file("LOG.TXT");
  ASSERT_EQ(open_read(*s, text, true), 0);
  EXPECT_EQ(read_line(*s, text, true).text, "one");
  // After "one\n" the position is 4, and the new line is as long as the old second one. A reopen
  // that went back to the start would give "TWO\ntwo\n", and one that truncated would lose "one".
  EXPECT_EQ(write_line(*s, text, "TWO", true), 0);
  EXPECT_EQ(close_file(*s, text, true), 0);
  EXPECT_EQ(slurp(data("LOG.TXT")), "one\nTWO\n");

  std::ofstream(data("R.DAT")) << "aaaabbbb";
  DataFile f = file("R.DAT", 4);
  ASSERT_EQ(open_read(*s, f, true), 0);
  EXPECT_EQ(read_record(*s, f, 0, true), rec_of('a', 4));
  // The file holds records 0 and 1, so record 2 begins at its end, byte 8, and the write extends
  // it. The read of record 1 afterwards shows that the reopened file can still be read.
  EXPECT_EQ(write_record(*s, f, rec_of('c', 4), 2, true), 0);
  EXPECT_EQ(write_record(*s, f, rec_of('d', 4), 3, true), 0);
  EXPECT_EQ(read_record(*s, f, 1, true), rec_of('b', 4));
  EXPECT_EQ(close_file(*s, f, true), 0);
  EXPECT_EQ(slurp(data("R.DAT")), "aaaabbbbccccdddd");
}

// Past a file-size limit (ulimit -f) the write fails as a full disk would,
// and the run goes on.
TEST_F(FilesTest, AWritePastTheFileSizeLimitIsAFullDisk) {
  DataFile f = file("BIG.DAT", 1024);
  ASSERT_EQ(open_create(*s, f, true), 0);
  // A file-size limit holds for the whole process and a lowered hard limit cannot be raised again
  // by an ordinary user, so the test spends it on a child process.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // 4096 bytes is room for exactly four records of 1024. Records 0 to 3 fit, and record 4 would
    // begin right at the limit.
    const rlimit limit{4096, 4096};
    // Each step has its own exit code, so the parent's message tells which one failed. _exit
    // leaves without running exit handlers or flushing output buffers copied from the parent.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    for (int r = 0; r < 4; ++r)
      if (write_record(*s, f, rec_of('a', 1024), r, true) != 0) ::_exit(4);
    if (write_record(*s, f, rec_of('b', 1024), 4, false) != -1) ::_exit(5);  // cancelled
    if (s->files.last_dialog.message != "Insufficient disk space") ::_exit(6);
    if (write_line(*s, f, "a line past the limit", false) != -1) ::_exit(7);
    if (s->files.last_dialog.message != "Insufficient disk space") ::_exit(8);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Going past the limit raises SIGXFSZ, which ends a process by default. Being ended by a signal
  // would mean the write never came back as an error that the dialog could show.
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  EXPECT_EQ(close_file(*s, f, true), 0);
  // The four good records and nothing of the two cancelled writes.
  EXPECT_EQ(fs::file_size(data("BIG.DAT")), 4096u);
}

TEST_F(FilesTest, ACancelledRecordWriteForgetsThePosition) {
  DataFile f = file("W.DAT", 4);
  ASSERT_EQ(open_create(*s, f, true), 0);
  ASSERT_EQ(write_record(*s, f, rec_of('a', 4), 0, true), 0);
  // Persistent, so the R meets the same error again and the C ends the second dialog.
  pc->faults.arm(fault_at(1, FaultKind::IoError, fault_ops::write, true));
  answers("RC");
  EXPECT_EQ(write_record(*s, f, rec_of('b', 4), 1, false), -1);
  EXPECT_EQ(s->files.dialogs_shown, 2);
  EXPECT_EQ(f.position, -1);
  pc->faults.disarm();
  count_seeks();
  // Record 1 does follow record 0, the last one written, but the cancelled write left the position
  // unknown. Skipping the seek here could put the record at the wrong place.
  ASSERT_EQ(write_record(*s, f, rec_of('c', 4), 1, true), 0);
  EXPECT_EQ(seeks(), 1) << "an unknown position is sought again";
  EXPECT_EQ(close_file(*s, f, true), 0);
  EXPECT_EQ(slurp(data("W.DAT")), "aaaacccc");
}

TEST_F(FilesTest, TextLines) {
  // Lines are read in pieces of at most 254 characters. The marks sit on either side of the cut: A
  // is the last character of the first piece, B the first of the 46 that remain, so a cut one off
  // shows in the comparison.
  std::string longline(300, 'x');
  longline[253] = 'A';
  longline[254] = 'B';
  std::ofstream(data("T.TXT"), std::ios::binary)
      << "first\r\nsecond\n\n" << longline << "\nlast";
  DataFile f = file("T.TXT");
  ASSERT_EQ(open_update(*s, f, false), 0);
  std::vector<std::string> got;
  for (;;) {
    LineResult r = read_line(*s, f, false);
    // A fatal check, because an error that repeated would otherwise keep this loop running for
    // ever.
    ASSERT_NE(r.status, LineStatus::error);
    if (r.status == LineStatus::end_of_file) break;
    got.push_back(r.text);
  }
  const std::vector<std::string> want = {"first", "second", "", longline.substr(0, 254),
                                         longline.substr(254), "last"};
  EXPECT_EQ(got, want) << "a long line comes in pieces, the last line whole";
  EXPECT_EQ(s->files.dialogs_shown, 0);
  EXPECT_EQ(close_file(*s, f, true), 0);

  DataFile out = file("OUT.TXT");
  ASSERT_EQ(open_create(*s, out, false), 0);
  ASSERT_EQ(write_line(*s, out, "one", false), 0);
  // %5.2f pads 2.50 to five characters, hence the blank after the equals sign. The format brings
  // its own newline, while write_line adds one.
  ASSERT_EQ(write_printf(*s, out, "%s=%5.2f|%d\n", "two", 2.5, 7), 0);
  ASSERT_EQ(close_file(*s, out, false), 0);
  EXPECT_EQ(slurp(data("OUT.TXT")), "one\ntwo= 2.50|7\n");
}

TEST_F(FilesTest, OpeningMakesTheDriveAndDirectoryCurrent) {
  fs::create_directory(data("PORT"));
  std::ofstream(data("PORT") / "X.DAT") << "x";
  DataFile f;
  set_file_name(f, "D:\\PORT\\", "X.DAT");
  pc->dos.clear_errors();
  ASSERT_EQ(open_update(*s, f, true), 0);
  EXPECT_EQ(f.last_operation, LastOperation::read);
  EXPECT_EQ(f.position, 0);
  // Drives count from A as 0, so D is 3.
  EXPECT_EQ(pc->dos.current_drive(), 3);
  EXPECT_EQ(pc->dos.current_dir(3), "\\PORT");
  EXPECT_EQ(close_file(*s, f, true), 0);
  // A relative name now finds the file there.
  DataFile g;
  // Neither drive nor directory is given, so the name resolves only because the earlier open made
  // D:\\PORT current. Closing that file did not change it back.
  set_file_name(g, "", "x.dat");
  EXPECT_EQ(open_update(*s, g, true), 0);
}

TEST_F(FilesTest, OpeningClearsACriticalErrorLeftBefore) {
  std::ofstream(data("A.DAT")) << "a";
  // The fault hits the directory search of the quiet wait below and leaves a critical error
  // behind. If the open did not clear it first, a good open would be taken for a failed one.
  pc->faults.arm(fault_at(1, FaultKind::DriveNotReady, fault_ops::find));
  DataFile probe = file("NOPE.DAT");
  EXPECT_EQ(wait_for_file(*s, probe, true), -1);
  DataFile f = file("A.DAT");
  EXPECT_EQ(open_update(*s, f, true), 0);
  EXPECT_EQ(s->files.dialogs_shown, 0);
}

TEST_F(FilesTest, WaitForFile) {
  DataFile f = file("KVCONFIG.DAT");
  EXPECT_EQ(wait_for_file(*s, f, true), -1);
  EXPECT_EQ(s->files.dos_error, 2) << "no more files reads as file not found";
  EXPECT_EQ(s->files.dialogs_shown, 0);
  // Not quiet: the dialog; the file arrives before the retry.
  s->files.dialog = [&](bool, std::string_view, std::string_view) {
    // Creating the file before answering R makes the retry succeed, as when a user supplies the
    // missing file while the dialog is up. A dialog function stands in for the scripted answers;
    // the count and last_dialog are still kept.
    std::ofstream(data("KVCONFIG.DAT")) << "1\n";
    return 'R';
  };
  EXPECT_EQ(wait_for_file(*s, f, false), 0);
  EXPECT_EQ(s->files.dialogs_shown, 1);
  EXPECT_EQ(s->files.last_dialog.message, "File not found");
}

// The whole-file calls and the seek run the same recovery loop: quiet
// fails at once, otherwise the dialog names the file and Retry tries again.
TEST_F(FilesTest, WholeFileCallsAndSeekAskOnAFailure) {
  std::ofstream(data("A.DAT")) << "first\nsecond\n";
  DataFile a = file("A.DAT");
  DataFile none = file("NONE.DAT");
  DataFile off_drive;
  set_file_name(off_drive, "Q:\\", "X.DAT");  // an unmapped drive

  // Existence: "file not found" is an answer, anything else is not.
  EXPECT_EQ(file_exists(*s, a, false), 1);
  EXPECT_EQ(file_exists(*s, none, false), 0);
  EXPECT_EQ(s->files.dialogs_shown, 0);
  // Three results: 1 there, 0 not there, -1 could not be found out. A caller that tests only for
  // non-zero would take the failure for an existing file.
  EXPECT_EQ(file_exists(*s, off_drive, true), -1);
  EXPECT_EQ(s->files.dialogs_shown, 0);
  pc->faults.arm(fault_at(1, FaultKind::DriveNotReady, fault_ops::stat));
  answers("R");
  EXPECT_EQ(file_exists(*s, a, false), 1);
  EXPECT_EQ(s->files.dialogs_shown, 1);
  EXPECT_EQ(s->files.last_dialog.message, "Drive door open or no disk in drive");

  // "first\n" is 6 bytes and "second\n" 7. The same 6 is the offset sought below to land on the
  // second line.
  EXPECT_EQ(file_length(*s, a, true), 13);
  EXPECT_EQ(file_length(*s, none, true), -1);
  EXPECT_EQ(s->files.dos_error, 2);

  // Seek: the next line read starts there.
  ASSERT_EQ(open_update(*s, a, true), 0);
  ASSERT_EQ(seek_file(*s, a, 6, false), 0);
  EXPECT_EQ(read_line(*s, a, true).text, "second");
  pc->faults.arm(fault_at(1, FaultKind::IoError, fault_ops::seek));
  EXPECT_EQ(seek_file(*s, a, 0, true), -1);
  EXPECT_EQ(a.position, -1);
  release_file(*s, a);

  // Rename: an existing target is refused, never overwritten.
  std::ofstream(data("B.DAT")) << "b";
  // Counted anew for the renames: one dialog for the refused target and one for the injected
  // error, so 2 below.
  s->files.dialogs_shown = 0;
  EXPECT_EQ(rename_file(*s, a, "D:\\B.DAT", false), -1);  // no answers: cancel
  EXPECT_EQ(s->files.last_dialog.message, "Access denied");
  EXPECT_EQ(slurp(data("B.DAT")), "b");
  pc->faults.arm(fault_at(1, FaultKind::IoError, fault_ops::rename));
  answers("R");
  EXPECT_EQ(rename_file(*s, a, "D:\\C.DAT", false), 0);
  EXPECT_EQ(s->files.dialogs_shown, 2);
  // A successful rename also changes the name in the DataFile, so the remove calls below act on
  // C.DAT. The refused rename must have left the old name, or the retry could not have found
  // A.DAT.
  EXPECT_EQ(a.name, "D:\\C.DAT");
  EXPECT_EQ(slurp(data("C.DAT")), "first\nsecond\n");

  // Remove.
  pc->faults.arm(fault_at(1, FaultKind::WriteProtected, fault_ops::remove));
  EXPECT_EQ(remove_file(*s, a, true), -1);
  EXPECT_EQ(s->files.dialogs_shown, 2);
  EXPECT_TRUE(fs::exists(data("C.DAT")));
  // The fault was for one operation and the quiet call used it up, so this remove goes through and
  // the dialog count stays as it was.
  EXPECT_EQ(remove_file(*s, a, false), 0);
  EXPECT_FALSE(fs::exists(data("C.DAT")));
}

TEST_F(FilesTest, PrinterTextGoesOutWithCrLfAndRetriesFromTheStart) {
  ASSERT_EQ(print_text(*s, 0, "%s\n%d\n", "Total", 12), 0);
  // Each newline goes out as CR LF: 7 bytes for the first line and 4 for the second.
  EXPECT_EQ(slurp(dir / "LPT1.PRN"), "Total\r\n12\r\n");

  // Off: each retry asks again; cancel gives -1 and prints nothing more.
  pc->faults.switch_off_printer(0);
  // One answer per failed attempt: the first try and two retries fail, and the third dialog
  // cancels.
  answers("RRC");
  EXPECT_EQ(print_string(*s, 0, "page"), -1);
  EXPECT_EQ(s->files.dialogs_shown, 3);
  EXPECT_TRUE(s->files.last_dialog.printer);
  EXPECT_EQ(s->files.last_dialog.name, "Printer Port 1");
  EXPECT_EQ(s->files.last_dialog.message, "Printer not ready");

  // Back on after two characters time out: the text comes out whole, once.
  pc->faults.switch_off_printer(0, 2);
  // The printer stays off for two timed-out characters, and each costs one dialog. The third
  // attempt begins again at the first character and finds the printer on.
  answers("RR");
  EXPECT_EQ(print_string(*s, 0, "ok\n"), 0);
  EXPECT_EQ(slurp(dir / "LPT1.PRN"), "Total\r\n12\r\nok\r\n");

  // A long text goes in 255-character pieces, none lost.
  ASSERT_EQ(print_string(*s, 0, std::string(600, 'z')), 0);
  // 15 bytes stand from before, 11 of "Total" and "12" and 4 of "ok". The 600 characters go as
  // 255, 255 and 90.
  EXPECT_EQ(fs::file_size(dir / "LPT1.PRN"), 15u + 600u);
  EXPECT_EQ(print_string(*s, 3, "x"), -1);
}

// ------------------------------------------------------------ write units

// A posting over three files, one of them created by the posting.
int posting(CoreState& s) {
  // Declared first, so it is destroyed after the DataFile objects. The early returns leave without
  // commit, and the callers then expect each file as it was before the posting.
  WriteUnit unit(s);
  DataFile sym(16), buy(16), log;
  set_file_name(sym, "D:\\", "SYMBOL.DAT");
  set_file_name(buy, "D:\\", "BUY.TR");
  set_file_name(log, "D:\\", "POST.LOG");
  if (open_update(s, sym, false) != 0 || open_update(s, buy, false) != 0) return -1;
  // BUY.TR is seeded with records 0 to 2, so this grows it from 48 to 64 bytes. Undoing it means
  // cutting the file back, not just restoring bytes.
  if (write_record(s, buy, rec_of('N', 16), 3, false) != 0) return -1;  // appended
  if (write_record_part(s, sym, Bytes{'0', '3'}, 1, 14, 2, false) != 0) return -1;
  if (write_record_part(s, buy, Bytes{'0', '3'}, 2, 14, 2, false) != 0) return -1;
  // The seed has no POST.LOG, so an undo must delete the file.
  if (open_create(s, log, false) != 0) return -1;
  if (write_line(s, log, "posted 3", false) != 0) return -1;
  // A second change to SYMBOL.DAT after work on other files, so that its undo has two separate
  // places to restore.
  if (write_record_part(s, sym, Bytes{'*'}, 0, 0, 1, false) != 0) return -1;
  // The files are closed before the commit, so a failure while closing still fails the posting as
  // a whole.
  if (close_file(s, log, false) != 0 || close_file(s, buy, false) != 0 ||
      close_file(s, sym, false) != 0)
    return -1;
  return unit.commit();
}

// Maps each name to its bytes, so comparing two maps finds files added, missing or changed. The
// journal lies one directory higher and is checked separately.
std::map<std::string, std::string> data_files(const fs::path& d) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::directory_iterator(d)) m[e.path().filename().string()] = slurp(e.path());
  return m;
}

class UnitTest : public FilesTest {
 protected:
  // Two symbol records and three buy records of 16 bytes; the record numbers in posting rely on
  // these sizes.
  void seed() {
    std::ofstream(data("SYMBOL.DAT")) << std::string(32, 's');
    std::ofstream(data("BUY.TR")) << std::string(48, 'b');
  }
};

TEST_F(UnitTest, ACancelledFailureRollsTheUnitBackAndLaterWritesFailQuietly) {
  seed();
  const auto before = data_files(dir / "DATA");
  ASSERT_EQ(begin_write_unit(*s), 0);
  DataFile sym = file("SYMBOL.DAT", 16), buy = file("BUY.TR", 16);
  ASSERT_EQ(open_update(*s, sym, true), 0);
  ASSERT_EQ(open_update(*s, buy, true), 0);
  ASSERT_EQ(write_record(*s, sym, rec_of('1', 16), 0, false), 0);
  // Armed after the write to SYMBOL.DAT has succeeded, so the cancel has a finished change in
  // another file to roll back.
  pc->faults.arm(fault_at(1, FaultKind::IoError, fault_ops::write));
  answers("C");
  EXPECT_EQ(write_record(*s, buy, rec_of('2', 16), 1, false), -1);
  EXPECT_TRUE(write_unit_failed(*s));
  EXPECT_EQ(data_files(dir / "DATA"), before) << "rolled back at the cancel";
  const int shown = s->files.dialogs_shown;
  // The one-time fault is spent and quiet is false, so it is the failed unit alone that refuses
  // this write, and without asking the user again.
  EXPECT_EQ(write_record(*s, sym, rec_of('3', 16), 1, false), -1);
  EXPECT_EQ(s->files.dialogs_shown, shown) << "quietly";
  EXPECT_EQ(close_file(*s, sym, true), 0);
  EXPECT_EQ(close_file(*s, buy, true), 0);
  EXPECT_EQ(end_write_unit(*s), -1);
  EXPECT_FALSE(in_write_unit(*s));
  EXPECT_EQ(data_files(dir / "DATA"), before);

  // The next unit works again.
  EXPECT_EQ(posting(*s), 0);
  EXPECT_NE(data_files(dir / "DATA"), before);
}

// A remove and a rename are part of the unit: a rename the user cancels
// undoes them with the unit's writes.
TEST_F(UnitTest, ARemoveAndARenameAreUndoneWithTheUnit) {
  seed();
  std::ofstream(data("OLD.TYP")) << "types";
  const auto before = data_files(dir / "DATA");
  ASSERT_EQ(begin_write_unit(*s), 0);
  DataFile sym = file("SYMBOL.DAT", 16), buy = file("BUY.TR", 16), typ = file("OLD.TYP");
  ASSERT_EQ(open_update(*s, sym, true), 0);
  ASSERT_EQ(write_record(*s, sym, rec_of('1', 16), 0, false), 0);
  ASSERT_EQ(close_file(*s, sym, true), 0);
  ASSERT_EQ(remove_file(*s, buy, false), 0);
  // Armed once the write and the remove have gone through. The rollback therefore has to bring
  // back BUY.TR itself as well as the old bytes of SYMBOL.DAT.
  pc->faults.arm(fault_at(1, FaultKind::IoError, fault_ops::rename));
  answers("C");
  EXPECT_EQ(rename_file(*s, typ, "D:\\NEW.TYP", false), -1);
  EXPECT_TRUE(write_unit_failed(*s));
  EXPECT_EQ(data_files(dir / "DATA"), before);
  EXPECT_EQ(remove_file(*s, typ, false), -1) << "a failed unit changes nothing more";
  EXPECT_EQ(end_write_unit(*s), -1);
  EXPECT_EQ(data_files(dir / "DATA"), before);
}

TEST_F(UnitTest, TheFaultCountdownLeavesAllOrNothing) {
  seed();
  const auto before = data_files(dir / "DATA");
  ASSERT_EQ(posting(*s), 0);
  const auto after = data_files(dir / "DATA");
  ASSERT_NE(before, after);

  for (const FaultKind kind : {FaultKind::IoError, FaultKind::DiskFull, FaultKind::DriveNotReady}) {
    test::count_down_faults(
        [&](int n) {
          // Each round starts from the same seeded files, since a posting that went through in an
          // earlier round would change the starting point.
          fs::remove_all(dir / "DATA");
          fs::create_directory(dir / "DATA");
          seed();
          make_state();
          pc->faults.arm(fault_at(n, kind));
          const int rc = posting(*s);  // no answers: every dialog cancels
          // False when n lies past the last operation of the posting, which then ran undisturbed;
          // that is the value handed back to the countdown. It is read before the plan is
          // disarmed.
          const bool fired = pc->faults.fired();
          pc->faults.disarm();
          const auto now = data_files(dir / "DATA");
          EXPECT_TRUE(rc == 0 || rc == -1);
          // The return code must match the disk: 0 with all the changes, -1 with none. A fault may
          // hit a step whose failure does no harm, so 0 is allowed even when it fired.
          if (rc == 0) {
            EXPECT_EQ(now, after);
          } else {
            EXPECT_EQ(now, before);
          }
          EXPECT_FALSE(fs::exists(dir / "ORMELUX.JNL"));
          return fired;
        },
        200);
  }
}

// When it is the journal that fails (it cannot be created or grow: a full
// disk, a directory the user may not write), the dialog names the journal
// and says why; a full disk under a data file says so too.
TEST_F(UnitTest, AJournalOrDataFileThatCannotGrowIsReportedByNameAndCause) {
  // With nth 1 the journal's first operation fails and it cannot be created; with nth 2 it exists
  // but cannot grow. The last plan leaves the journal alone and fails writes to data files.
  struct Case {
    const char* what;
    FaultPlan plan;
    const char* name;
    const char* message;
  } cases[] = {
      {"journal not created: disk full", fault_at(1, FaultKind::DiskFull, fault_ops::journal, true),
       "ORMELUX.JNL", "Insufficient disk space"},
      {"journal not created: access denied",
       fault_at(1, FaultKind::AccessDenied, fault_ops::journal, true), "ORMELUX.JNL", "Access denied"},
      {"journal append: disk full", fault_at(2, FaultKind::DiskFull, fault_ops::journal, true),
       "ORMELUX.JNL", "Insufficient disk space"},
      {"journal append: write-protected",
       fault_at(2, FaultKind::WriteProtected, fault_ops::journal, true), "ORMELUX.JNL",
       "Write to write-protected disk failed"},
      {"data file: disk full", fault_at(1, FaultKind::DiskFull, fault_ops::write, true), "D:\\BUY.TR",
       "Insufficient disk space"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir / "DATA");
    fs::create_directory(dir / "DATA");
    seed();
    make_state();
    const auto before = data_files(dir / "DATA");
    pc->faults.arm(c.plan);
    answers("RC");  // retried once, then cancelled: the fault persists
    EXPECT_EQ(posting(*s), -1) << c.what;
    EXPECT_TRUE(pc->faults.fired()) << c.what;
    // Exactly two: after the cancel the posting returns at once and asks nothing more.
    EXPECT_EQ(s->files.dialogs_shown, 2) << c.what;
    // In the data-file case this is BUY.TR because the posting's first write goes there.
    EXPECT_EQ(s->files.last_dialog.name, c.name) << c.what;
    EXPECT_EQ(s->files.last_dialog.message, c.message) << c.what;
    pc->faults.disarm();
    EXPECT_EQ(data_files(dir / "DATA"), before) << c.what;
    EXPECT_FALSE(fs::exists(dir / "ORMELUX.JNL")) << c.what;
    // Once there is room again the same posting goes through.
    EXPECT_EQ(posting(*s), 0) << c.what;
  }
}

TEST_F(UnitTest, AKilledPostingIsUndoneAtTheNextStart) {
  seed();
  const auto before = data_files(dir / "DATA");
  ASSERT_EQ(posting(*s), 0);
  const auto after = data_files(dir / "DATA");

  const int killed = test::count_down_kills(
      [&](int k) {
        fs::remove_all(dir / "DATA");
        fs::create_directory(dir / "DATA");
        seed();
        // Released before the child starts, so that parent and child share no open files; the
        // child builds its own pair, which the parent never sees.
        s.reset();
        pc.reset();
        const test::KillOutcome o = test::run_in_child([&] {
          make_state();
          // SIGKILL cannot be caught, so no destructor or rollback runs in the child and only what
          // reached the disk is left to recover from.
          pc->faults.on_operation(k, [] { ::raise(SIGKILL); });
          return posting(*s) == 0 ? 0 : 2;
        });
        make_state();
        // The new Pc and state play the next program start. Recovery must give 0 also when the
        // child finished and there is nothing to undo.
        EXPECT_EQ(recover_write_units(*s), 0);
        EXPECT_FALSE(fs::exists(dir / "ORMELUX.JNL"));
        const auto now = data_files(dir / "DATA");
        if (o == test::KillOutcome::killed) {
          EXPECT_EQ(now, before) << "killed before a write";
        } else {
          EXPECT_EQ(now, after);
        }
        return o;
      },
      100);
  // The posting makes five writes, so fewer kills would mean that the countdown had passed over
  // some of them.
  EXPECT_GE(killed, 5);
}

// A whole-file save over an old file, and of a file that was not there:
// a failure the user cancels and a kill at any step leave the old file
// (or none) or the new one, byte for byte.
TEST_F(UnitTest, AWholeFileSaveLeavesTheOldFileOrTheNew) {
  // The 300-character line is longer than one piece of read_line and must still be written as a
  // single line; the empty one must keep its newline.
  const std::vector<std::string> lines = {"first line", std::string(300, 'n'), "", "last"};
  const std::string want = "first line\n" + std::string(300, 'n') + "\n\nlast\n";
  for (const bool existed : {true, false}) {
    SCOPED_TRACE(existed ? "over an old file" : "a new file");
    auto reset = [&] {
      fs::remove_all(dir / "DATA");
      fs::create_directory(dir / "DATA");
      // The old file's 2000 bytes far exceed the 318 of the new text, so an overwrite that failed
      // to shorten the file would leave a visible tail.
      if (existed) std::ofstream(data("REPORT.DEF")) << std::string(2000, 'o');
    };
    reset();
    const auto before = data_files(dir / "DATA");
    ASSERT_EQ(write_text_lines(*s, "D:\\REPORT.DEF", lines), 0);
    ASSERT_EQ(slurp(data("REPORT.DEF")), want);
    const auto after = data_files(dir / "DATA");

    test::count_down_faults([&](int n) {
      reset();
      make_state();
      pc->faults.arm(fault_at(n, FaultKind::IoError));
      const int rc = write_text_lines(*s, "D:\\REPORT.DEF", lines);  // every dialog cancels
      const bool fired = pc->faults.fired();
      pc->faults.disarm();
      // When no old file existed, before is an empty map, so a failed save must not leave even an
      // empty file behind.
      EXPECT_EQ(data_files(dir / "DATA"), rc == 0 ? after : before);
      EXPECT_FALSE(fs::exists(dir / "ORMELUX.JNL"));
      return fired;
    });
    const int killed = test::count_down_kills([&](int k) {
      reset();
      s.reset();
      pc.reset();
      const test::KillOutcome o = test::run_in_child([&] {
        make_state();
        pc->faults.on_operation(k, [] { ::raise(SIGKILL); });
        return write_text_lines(*s, "D:\\REPORT.DEF", lines) == 0 ? 0 : 2;
      });
      make_state();
      EXPECT_EQ(recover_write_units(*s), 0);
      const auto now = data_files(dir / "DATA");
      // Unlike the killed posting, a killed save may end either way, as long as the file is wholly
      // old or wholly new. The size in the message helps to spot a mixture.
      if (o == test::KillOutcome::killed)
        EXPECT_TRUE(now == before || now == after) << slurp(data("REPORT.DEF")).size() << " bytes";
      else
        EXPECT_EQ(now, after);
      return o;
    });
    EXPECT_GE(killed, 2);
  }
}

}  // namespace
}  // namespace orx
