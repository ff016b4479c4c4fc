// DOS names, drives, streams, errors, the directory search and the fault
// seam, on real files in a temporary directory.
#include "platform/dosfs.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/dos_fixture.h"
#include "support/countdown.h"

namespace orx {
namespace {

using test::get_file;
using test::put_file;
using test::TempDir;

// C: is the temporary directory, Ormelux starts in C:\START, A: is a
// floppy directory and B: is mapped to a directory that is not there.
struct Drives : ::testing::Test {
  // The order of the members matters: tmp exists before devices takes its path, and fs, declared
  // last, is destroyed before the devices and faults it was given.
  TempDir tmp;
  Devices devices{tmp.str()};
  Faults faults;
  std::unique_ptr<DosFs> fs;

  void SetUp() override {
    // The mixed spellings are deliberate, and dup and DUP are two files, so the tests need a file
    // system that tells case apart.
    put_file(tmp / "start/KVCONFIG.DAT", "config\n");
    put_file(tmp / "start/Data/Buy.tr", "buy\n");
    put_file(tmp / "start/dup", "lower");
    put_file(tmp / "start/DUP", "upper");
    put_file(tmp / "floppy/PRICE.CUR", "prices");
    // Relative values start at the temporary directory, so A: becomes its floppy folder. Nothing
    // creates nofloppy, which makes B: a mapped drive that is not ready.
    devices.parse("C = " + tmp.str() + "\nA = floppy\nB = nofloppy\n");
    ASSERT_TRUE(devices.warnings().empty());
    fs = std::make_unique<DosFs>(devices, &faults, tmp / "start");
  }
  // Cuts off the temporary directory and the slash after it, so the path must lie inside that
  // directory.
  std::string rel(const std::string& linux_path) const {
    return linux_path.substr(tmp.str().size() + 1);
  }
};

TEST_F(Drives, NamesResolveCaseBlindOnTheirDrive) {
  struct Case {
    const char* dos;
    const char* linux_rel;  // relative to C:'s root
    bool exists;
  };
  // A missing last name still resolves with 0, and r.exists tells the difference. "Dup" matches
  // neither file exactly and gets DUP, because "D" sorts before "d" in byte order. The surplus
  // ".." parts in the last case stop at the root of C:.
  const Case cases[] = {
      {"KVCONFIG.DAT", "start/KVCONFIG.DAT", true},
      {"kvconfig.dat", "start/KVCONFIG.DAT", true},
      {"C:KVCONFIG.DAT", "start/KVCONFIG.DAT", true},
      {"DATA\\BUY.TR", "start/Data/Buy.tr", true},
      {"data/buy.TR", "start/Data/Buy.tr", true},
      {".\\DATA\\.\\buy.tr", "start/Data/Buy.tr", true},
      {"\\START\\DATA\\BUY.TR", "start/Data/Buy.tr", true},
      {"BUY    .TR  ", "start/BUY.TR", false},  // blank padding dropped
      {"A:\\PRICE.CUR", "floppy/PRICE.CUR", true},
      {"a:price.cur", "floppy/PRICE.CUR", true},
      {"New.File", "start/New.File", false},  // created as spelled
      {"dup", "start/dup", true},             // the exact spelling first
      {"DUP", "start/DUP", true},
      {"Dup", "start/DUP", true},             // else the first in byte order
      {"..\\..\\..\\..\\START\\KVCONFIG.DAT", "start/KVCONFIG.DAT", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    ResolvedName r;
    ASSERT_EQ(fs->resolve(c.dos, r), 0);
    EXPECT_EQ(rel(r.linux_path), c.linux_rel);
    EXPECT_EQ(r.exists, c.exists);
  }
}

TEST_F(Drives, BadNamesGiveDosErrors) {
  struct Case {
    const char* dos;
    int dos_error;
    int critical;  // -1: none
  };
  // An unmapped drive is an ordinary path error. A mapped drive whose directory is missing raises
  // a critical error as well, with its own code.
  const Case cases[] = {
      {"NODIR\\X", dos_err::path_not_found, -1},
      {"KVCONFIG.DAT\\X", dos_err::path_not_found, -1},  // a file is no directory
      {"D:X", dos_err::path_not_found, -1},              // unmapped drive
      {"B:X", dos_err::fail_on_critical, crit_err::drive_not_ready},
      // ".." stops at A:'s own directory: C:'s START is not reached.
      {"A:\\..\\START\\KVCONFIG.DAT", dos_err::path_not_found, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    // Keeps the critical flag of one case from being taken for that of the next.
    fs->clear_errors();
    ResolvedName r;
    EXPECT_EQ(fs->resolve(c.dos, r), -1);
    EXPECT_EQ(fs->dos_error(), c.dos_error);
    EXPECT_EQ(fs->critical().flag, c.critical >= 0);
    if (c.critical >= 0) {
      EXPECT_EQ(fs->critical().code, c.critical);
    }
  }
}

TEST_F(Drives, EachDriveKeepsItsCurrentDirectory) {
  EXPECT_EQ(fs->current_drive(), 2);
  EXPECT_EQ(fs->current_dir(2), "\\start");
  ASSERT_EQ(fs->change_dir("data"), 0);
  // The directory was given as "data" and is reported with the spelling on the disk.
  EXPECT_EQ(fs->current_dir(2), "\\start\\Data");
  // Changing the drive leaves the current directory of C: alone, so "C:BUY.TR" below is still
  // found in Data.
  ASSERT_EQ(fs->set_drive(0), 0);
  ResolvedName r;
  ASSERT_EQ(fs->resolve("PRICE.CUR", r), 0);
  EXPECT_EQ(rel(r.linux_path), "floppy/PRICE.CUR");
  ASSERT_EQ(fs->resolve("C:BUY.TR", r), 0);  // C:'s own current directory
  EXPECT_EQ(rel(r.linux_path), "start/Data/Buy.tr");
  EXPECT_EQ(fs->current_dir(0), "\\");

  EXPECT_EQ(fs->change_dir("C:\\NOPE"), -1);
  EXPECT_EQ(fs->dos_error(), dos_err::path_not_found);
  EXPECT_EQ(fs->change_dir("C:..\\KVCONFIG.DAT"), -1);  // not a directory
  // Drive 3 is not mapped. The checks after this show that the failed calls moved neither the
  // current drive nor the directory of C:.
  EXPECT_EQ(fs->set_drive(3), -1);
  EXPECT_EQ(fs->current_drive(), 0);
  // An unmapped drive gives an empty string, unlike a root directory, which gives a backslash.
  EXPECT_EQ(fs->current_dir(3), "");
  EXPECT_EQ(fs->current_dir(2), "\\start\\Data");
}

TEST(DrivesDefault, CIsTheLinuxRootStartingInTheStartDirectory) {
  TempDir tmp;
  put_file(tmp / "here.dat", "x");
  Devices devices(tmp.str());
  // With no line for C: it covers the whole Linux tree, and the last argument decides where
  // relative names begin. The fault seam is optional and may be null.
  DosFs fs(devices, nullptr, tmp.str());
  ResolvedName r;
  ASSERT_EQ(fs.resolve("HERE.DAT", r), 0);
  EXPECT_EQ(r.linux_path, tmp / "here.dat");
  EXPECT_TRUE(r.exists);
  ASSERT_EQ(fs.resolve("C:\\", r), 0);
  EXPECT_EQ(r.linux_path, "/");
  EXPECT_EQ(fs.resolve("A:X", r), -1);
  EXPECT_EQ(fs.dos_error(), dos_err::path_not_found);
}

// --- Streams ---

std::vector<std::string> read_lines(DosStream& s, int n = 255) {
  std::vector<std::string> lines;
  // gets counts the closing null in n, so a buffer of n characters is enough.
  std::vector<char> buf(static_cast<std::size_t>(n));
  while (s.gets(buf.data(), n) != nullptr) lines.emplace_back(buf.data());
  return lines;
}

TEST_F(Drives, TextLinesReadWithLfOrCrLf) {
  // Covers each line end: CR LF becomes LF, a CR on its own stays as data, and the last line comes
  // back without a newline because it has none.
  put_file(tmp / "start/T.TXT", "one\r\ntwo\nlone\rcr\r\nlast");
  auto s = fs->open("t.txt", "r");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(read_lines(*s), (std::vector<std::string>{"one\n", "two\n", "lone\rcr\n", "last"}));
  EXPECT_TRUE(s->eof());
  EXPECT_FALSE(s->error());
  EXPECT_EQ(s->close(), 0);

  s = fs->open("T.TXT", "rb");  // binary keeps the CR
  EXPECT_EQ(read_lines(*s)[0], "one\r\n");

  s = fs->open("T.TXT", "rt");  // at most n - 1 bytes a call
  // With n = 4 a call returns up to three characters and the null. "lone\rcr" and its line end
  // arrive as "lon", "e\rc" and "r\n"; the dropped CR takes up no room.
  EXPECT_EQ(read_lines(*s, 4), (std::vector<std::string>{"one", "\n", "two", "\n", "lon", "e\rc",
                                                          "r\n", "las", "t"}));
}

TEST_F(Drives, CrLfAcrossTheReadBufferEdge) {
  // The CR is the last byte of the first buffer, the LF the first of the next.
  const std::string first(4095, 'x');
  // The letters fill offsets 0 to 4094, so the CR lands at 4095 and the LF at 4096.
  put_file(tmp / "start/EDGE.TXT", first + "\r\nnext\n");
  auto s = fs->open("EDGE.TXT", "r");
  EXPECT_EQ(read_lines(*s, 5000), (std::vector<std::string>{first + "\n", "next\n"}));

  s = fs->open("EDGE.TXT", "r");
  // read folds line ends as gets does: the file has 4102 bytes and 4101 arrive. Asking for 5000
  // runs into the end, which sets eof.
  std::string bytes(5000, '\0');
  bytes.resize(s->read(bytes.data(), bytes.size()));
  EXPECT_EQ(bytes, first + "\nnext\n");
  EXPECT_TRUE(s->eof());
}

TEST_F(Drives, WriteSeekTellAndModes) {
  auto s = fs->open("New.Dat", "wb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->write("0123456789", 10), 10u);
  EXPECT_EQ(s->tell(), 10);
  ASSERT_EQ(s->close(), 0);
  EXPECT_EQ(get_file(tmp / "start/New.Dat"), "0123456789");  // the spelling given

  // r+ keeps the contents and overwrites in place. The name is found whatever its case, so no
  // second file appears.
  s = fs->open("NEW.DAT", "r+b");
  ASSERT_EQ(s->seek(3, SEEK_SET), 0);
  EXPECT_EQ(s->write("ab", 2), 2u);
  // The file is now 012ab56789. Two back from the end is offset 8, and reading "89" moves to 10;
  // five back from there is 5, where "56" follows.
  ASSERT_EQ(s->seek(-2, SEEK_END), 0);
  char two[3] = {};
  EXPECT_EQ(s->read(two, 2), 2u);
  EXPECT_STREQ(two, "89");
  ASSERT_EQ(s->seek(-5, SEEK_CUR), 0);
  EXPECT_EQ(s->tell(), 5);
  EXPECT_EQ(s->read(two, 2), 2u);
  EXPECT_STREQ(two, "56");
  EXPECT_EQ(s->seek(-1, SEEK_SET), -1);
  // Destroying the stream closes it, so the file can be compared from outside.
  s.reset();
  EXPECT_EQ(get_file(tmp / "start/New.Dat"), "012ab56789");

  s = fs->open("new.dat", "a");
  ASSERT_EQ(s->seek(0, SEEK_SET), 0);
  EXPECT_EQ(s->puts("end\n"), 0);  // appended wherever the position was
  // The ten bytes already there plus the four of "end\n".
  EXPECT_EQ(s->tell(), 14);
  s.reset();
  EXPECT_EQ(get_file(tmp / "start/New.Dat"), "012ab56789end\n");

  // Opening with w empties the file at once, without a write.
  s = fs->open("new.dat", "w");
  s.reset();
  EXPECT_EQ(get_file(tmp / "start/New.Dat"), "");
}

TEST_F(Drives, MisusedStreamsAreBadHandles) {
  auto s = fs->open("KVCONFIG.DAT", "r");
  // The refused write leaves its mark in two places, the stream's own error flag and the DOS error
  // of the file system, and clearerr resets the first.
  EXPECT_EQ(s->write("x", 1), 0u);
  EXPECT_TRUE(s->error());
  EXPECT_EQ(fs->dos_error(), dos_err::bad_handle);
  s->clearerr();
  EXPECT_FALSE(s->error());
  ASSERT_EQ(s->close(), 0);
  // Cleared so that the bad_handle below must come from using the closed stream.
  fs->clear_errors();
  char buf[8];
  EXPECT_EQ(s->gets(buf, 8), nullptr);
  EXPECT_EQ(s->close(), -1);
  EXPECT_EQ(fs->dos_error(), dos_err::bad_handle);
  EXPECT_EQ(fs->open("KVCONFIG.DAT", "x"), nullptr);
  EXPECT_EQ(fs->dos_error(), dos_err::invalid_access);
}

TEST_F(Drives, OpenFailuresMapToDosErrors) {
  EXPECT_EQ(fs->open("MISSING.DAT", "r"), nullptr);
  EXPECT_EQ(fs->dos_error(), dos_err::file_not_found);
  // r+ does not create a missing file, so it fails just as r does.
  EXPECT_EQ(fs->open("MISSING.DAT", "r+"), nullptr);
  EXPECT_EQ(fs->dos_error(), dos_err::file_not_found);
  // A mode that creates files still does not create the directory above them.
  EXPECT_EQ(fs->open("NODIR\\X.DAT", "w"), nullptr);
  EXPECT_EQ(fs->dos_error(), dos_err::path_not_found);
  EXPECT_EQ(fs->open("DATA", "r"), nullptr);  // a directory
  EXPECT_EQ(fs->dos_error(), dos_err::access_denied);
  EXPECT_EQ(fs->open("B:\\X.DAT", "w"), nullptr);
  EXPECT_TRUE(fs->critical().flag);
  EXPECT_EQ(fs->critical().code, crit_err::drive_not_ready);
}

// Runs fn as an ordinary user (root passes every permission check): in a
// child process given the uid of "nobody" when the tests run as root.
// Whether fn returned true.
bool as_ordinary_user(const std::string& dir, const std::function<bool()>& fn) {
  // Here fn runs in this process. In the child below, whatever it changes in memory is lost, and
  // just its result comes back.
  if (::geteuid() != 0) return fn();
  // mkdtemp makes a directory that its owner alone may enter, so the other user has to be let in.
  std::filesystem::permissions(dir, std::filesystem::perms::all);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The group has to change first, because a process that has given up root may no longer change
    // it. The child then leaves through _exit, which skips the exit handlers and buffers copied
    // from the parent.
    const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && fn();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal counts as false too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Drives, ReadOnlyDirectoryDeniesCreation) {
  ASSERT_EQ(::chmod((tmp / "start/Data").c_str(), 0555), 0);
  // A failed expectation inside a child process would not reach the parent's test result, so the
  // checks are combined into the one value returned.
  EXPECT_TRUE(as_ordinary_user(tmp.str(), [this] {
    fs->clear_errors();
    const bool create = fs->open("DATA\\NEW.DAT", "w") == nullptr &&
                        fs->dos_error() == dos_err::access_denied && !fs->critical().flag;
    // Deleting a file needs write permission on its directory, not on the file.
    const bool remove = fs->remove("DATA\\BUY.TR") == -1 &&
                        fs->dos_error() == dos_err::access_denied;
    return create && remove;
  }));
  EXPECT_TRUE(std::filesystem::exists(tmp / "start/Data/Buy.tr"));
}

TEST_F(Drives, RenameRemoveMakeDir) {
  // Rename does not replace an existing target, unlike the Linux call of that name.
  EXPECT_EQ(fs->rename("DATA\\BUY.TR", "KVCONFIG.DAT"), -1);  // target exists
  EXPECT_EQ(fs->dos_error(), dos_err::access_denied);
  EXPECT_EQ(fs->rename("NOSUCH", "X"), -1);
  EXPECT_EQ(fs->dos_error(), dos_err::file_not_found);
  // Renaming works between directories of one drive, as SOLD.TR shows below, but not from one
  // drive to another.
  EXPECT_EQ(fs->rename("KVCONFIG.DAT", "A:\\KV.DAT"), -1);
  EXPECT_EQ(fs->dos_error(), dos_err::not_same_device);

  ASSERT_EQ(fs->rename("data\\buy.tr", "DATA\\BUY.TR"), 0);  // the same file, new spelling
  EXPECT_TRUE(std::filesystem::exists(tmp / "start/Data/BUY.TR"));
  EXPECT_FALSE(std::filesystem::exists(tmp / "start/Data/Buy.tr"));
  ASSERT_EQ(fs->rename("DATA\\BUY.TR", "SOLD.TR"), 0);
  EXPECT_EQ(get_file(tmp / "start/SOLD.TR"), "buy\n");

  EXPECT_EQ(fs->file_size("sold.tr"), 4);
  EXPECT_TRUE(fs->exists("SOLD.TR"));
  ASSERT_EQ(fs->remove("sold.TR"), 0);
  EXPECT_FALSE(fs->exists("SOLD.TR"));
  EXPECT_EQ(fs->dos_error(), dos_err::file_not_found);
  EXPECT_EQ(fs->remove("SOLD.TR"), -1);
  EXPECT_EQ(fs->file_size("SOLD.TR"), -1);
  EXPECT_EQ(fs->remove("DATA"), -1);  // a directory is not deleted
  EXPECT_EQ(fs->dos_error(), dos_err::access_denied);

  ASSERT_EQ(fs->make_dir("Reports"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "start/Reports"));
  // Reports and REPORTS could both exist on Linux. Here they are the same name, so the second is
  // refused.
  EXPECT_EQ(fs->make_dir("REPORTS"), -1);
  EXPECT_EQ(fs->dos_error(), dos_err::file_exists);
}

TEST_F(Drives, SyncAndDiskSpace) {
  // sync_file takes a Linux path, while the calls around it take DOS names or drive numbers.
  EXPECT_EQ(fs->sync_file(tmp / "start/KVCONFIG.DAT"), 0);
  EXPECT_EQ(fs->sync_file(tmp / "start/NONE"), -1);
  EXPECT_EQ(fs->dos_error(), dos_err::file_not_found);
  DiskSpace space;
  ASSERT_EQ(fs->disk_space(2, space), 0);
  EXPECT_GT(space.total_bytes, 0u);
  EXPECT_LE(space.free_bytes, space.total_bytes);
  // Drive 1 is B:, whose directory does not exist.
  EXPECT_EQ(fs->disk_space(1, space), -1);
  EXPECT_EQ(fs->critical().code, crit_err::drive_not_ready);
}

// --- The write observer ---

struct Recorder : WriteObserver {
  // One line per announcement, in the order received. File names appear without their directory,
  // because the temporary path differs from run to run.
  std::vector<std::string> calls;
  // 0 lets a change go ahead and -1 refuses it. The announcement is recorded either way.
  int answer = 0;
  int err = EIO;     // why a refusal refuses
  bool own = false;  // the observer's own file failed
  int failure_errno() const override { return err; }
  bool own_file_failed() const override { return own; }
  int before_write(const std::string& p, std::uint64_t off, std::uint64_t len) override {
    calls.push_back("write " + name(p) + " " + std::to_string(off) + " " + std::to_string(len));
    return answer;
  }
  int before_resize(const std::string& p, std::uint64_t size) override {
    calls.push_back("resize " + name(p) + " " + std::to_string(size));
    return answer;
  }
  int before_create(const std::string& p) override {
    calls.push_back("create " + name(p));
    return answer;
  }
  int before_remove(const std::string& p) override {
    calls.push_back("remove " + name(p));
    return answer;
  }
  int before_rename(const std::string& a, const std::string& b) override {
    calls.push_back("rename " + name(a) + " " + name(b));
    return answer;
  }
  // Keeps what follows the last slash. Without a slash, npos + 1 wraps to 0 and the whole string
  // stays.
  static std::string name(const std::string& p) { return p.substr(p.rfind('/') + 1); }
};

TEST_F(Drives, ObserverHearsOfEveryChangeFirst) {
  Recorder rec;
  fs->set_observer(&rec);
  auto s = fs->open("J.DAT", "w");
  s->write("hello", 5);
  s->close();
  s = fs->open("j.dat", "r+");
  s->seek(2, SEEK_SET);
  s->write("LL", 2);
  char c;
  s->read(&c, 1);  // reads announce nothing
  s->close();
  // The file holds five bytes, so the appended byte is announced at offset 5, although this stream
  // has written nothing yet.
  s = fs->open("J.DAT", "a");
  s->write("!", 1);
  s->close();
  // The file exists by now, so opening it with w is announced as a resize to 0 and not as a
  // create.
  s = fs->open("J.DAT", "w");
  s->close();
  fs->rename("J.DAT", "K.DAT");
  fs->remove("K.DAT");
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"create J.DAT", "write J.DAT 0 5",
                                                 "write J.DAT 2 2", "write J.DAT 5 1",
                                                 "resize J.DAT 0", "rename J.DAT K.DAT",
                                                 "remove K.DAT"}));
  // A refusal stops the change, as an I/O error.
  put_file(tmp / "start/KEEP.DAT", "keep");
  rec.answer = -1;
  // Opening with r+ changes nothing and therefore succeeds even now. Opening with w would empty
  // the file, so that is refused at the open.
  s = fs->open("KEEP.DAT", "r+");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->write("XXXX", 4), 0u);
  EXPECT_TRUE(s->error());
  EXPECT_EQ(fs->critical().code, crit_err::not_readable);
  EXPECT_EQ(fs->open("KEEP.DAT", "w"), nullptr);
  EXPECT_EQ(fs->remove("KEEP.DAT"), -1);
  EXPECT_EQ(get_file(tmp / "start/KEEP.DAT"), "keep");
}

// A refusal carries the observer's reason: a full journal disk is a full
// disk, a journal directory the user may not write is access denied.
TEST_F(Drives, ARefusingObserverFailsTheChangeWithItsReason) {
  // A full disk is the odd case: it sets neither a DOS error nor the critical flag, and
  // disk_full() alone reports it. Of the rest, access denied is an ordinary error and the others
  // are critical.
  struct Case {
    int err;
    bool own;
    int dos_error;
    int critical;  // -1: none
    bool disk_full;
  } cases[] = {
      {ENOSPC, true, dos_err::none, -1, true},
      {EACCES, true, dos_err::access_denied, -1, false},
      {EROFS, true, dos_err::fail_on_critical, crit_err::write_protected, false},
      {EIO, false, dos_err::fail_on_critical, crit_err::not_readable, false},
      {0, false, dos_err::fail_on_critical, crit_err::not_readable, false},  // no reason given
  };
  put_file(tmp / "start/KEEP.DAT", "keep");
  Recorder rec;
  rec.answer = -1;
  fs->set_observer(&rec);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    rec.err = c.err;
    rec.own = c.own;
    fs->clear_errors();
    auto s = fs->open("KEEP.DAT", "r+");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->write("XXXX", 4), 0u);
    EXPECT_EQ(fs->dos_error(), c.dos_error);
    EXPECT_EQ(fs->critical().flag, c.critical >= 0);
    if (c.critical >= 0) {
      EXPECT_EQ(fs->critical().code, c.critical);
    }
    EXPECT_EQ(fs->disk_full(), c.disk_full);
    // Tells the caller whether the observer's own file failed, which the error code by itself
    // cannot show.
    EXPECT_EQ(fs->observer_file_failed(), c.own);
    fs->clear_dos_error();
    EXPECT_FALSE(fs->disk_full() || fs->observer_file_failed()) << "cleared with the error";
  }
  EXPECT_EQ(get_file(tmp / "start/KEEP.DAT"), "keep");
}

// --- Fault injection ---

// open_write narrows a fault to the opens that may write: a medium that
// refuses changes and still reads.
TEST_F(Drives, AFaultOnOpensForWritingLeavesReadingOpen) {
  // Armed from the first matching operation and persistent, so one call covers the four modes
  // tried below.
  fs->faults()->arm(1, FaultKind::WriteProtected, fault_ops::open_write, true);
  auto r = fs->open("KVCONFIG.DAT", "r");
  ASSERT_NE(r, nullptr);
  char buf[16];
  EXPECT_STREQ(r->gets(buf, sizeof buf), "config\n");
  for (const char* mode : {"r+", "w", "a", "rb+"}) {
    fs->clear_errors();
    EXPECT_EQ(fs->open("KVCONFIG.DAT", mode), nullptr) << mode;
    EXPECT_EQ(fs->critical().code, crit_err::write_protected) << mode;
  }
  // The open with w failed before it could empty the file.
  EXPECT_EQ(get_file(tmp / "start/KVCONFIG.DAT"), "config\n");
}

TEST_F(Drives, InjectedFaultsLookLikeTheirDiskErrors) {
  struct Case {
    FaultKind kind;
    int dos_error;
    int critical;  // -1: none
  };
  const Case cases[] = {
      {FaultKind::DiskFull, dos_err::none, -1},
      {FaultKind::IoError, dos_err::fail_on_critical, crit_err::not_readable},
      {FaultKind::WriteProtected, dos_err::fail_on_critical, crit_err::write_protected},
      {FaultKind::DriveNotReady, dos_err::fail_on_critical, crit_err::drive_not_ready},
      {FaultKind::AccessDenied, dos_err::access_denied, -1},
  };
  // Opened before any fault is armed, so that the faults meet the writes of one stream that stays
  // in use.
  auto s = fs->open("F.DAT", "w");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    fs->clear_errors();
    fs->faults()->arm(1, c.kind, fault_ops::write);
    // The error flag stays set after a failed write. Without this, the check below could pass on
    // the error of the case before.
    s->clearerr();
    EXPECT_EQ(s->write("abc", 3), 0u);
    EXPECT_TRUE(s->error());
    EXPECT_TRUE(fs->faults()->fired());
    EXPECT_EQ(fs->dos_error(), c.dos_error);
    EXPECT_EQ(fs->critical().flag, c.critical >= 0);
    if (c.critical >= 0) {
      EXPECT_EQ(fs->critical().code, c.critical);
    }
  }
  s.reset();
  EXPECT_EQ(get_file(tmp / "start/F.DAT"), "");  // no fault let a byte through
}

TEST_F(Drives, CountdownIsTransientOrPersistentAndFilters) {
  auto s = fs->open("F.DAT", "w");
  // The count starts at arming: "1" passes, "2" fails, and "3" passes because the fault is spent.
  faults.arm(2, FaultKind::IoError, fault_ops::write, /*persistent=*/false);
  EXPECT_EQ(s->puts("1"), 0);
  EXPECT_EQ(s->puts("2"), -1);
  EXPECT_EQ(s->puts("3"), 0);
  // Arming again restarts the count. "4" passes, then "5" and "6" both fail. With "7" added, the
  // file ends up as 1347.
  faults.arm(2, FaultKind::IoError, fault_ops::write, /*persistent=*/true);
  EXPECT_EQ(s->puts("4"), 0);
  EXPECT_EQ(s->puts("5"), -1);
  EXPECT_EQ(s->puts("6"), -1);
  EXPECT_EQ(s->flush(), 0);  // only writes were asked for
  // The last argument limits the fault to names that contain it. F.DAT does not match, so the
  // write goes through and nothing fires.
  faults.arm(1, FaultKind::IoError, fault_ops::any, false, "OTHER");
  EXPECT_EQ(s->puts("7"), 0);
  EXPECT_FALSE(faults.fired());
  faults.disarm();
  s.reset();
  EXPECT_EQ(get_file(tmp / "start/F.DAT"), "1347");
}

// The pattern the file layer's tests follow: fail operation N, N = 1, 2 ...
// until the scenario runs clean; every failing run fails cleanly.
TEST_F(Drives, RerunUntilNoFaultFires) {
  // Stops at the first failure, where the stream is closed by its destructor. The w mode empties
  // the file again at the start of the next run.
  const auto scenario = [this]() -> int {
    auto s = fs->open("RUN.DAT", "w");
    if (s == nullptr) return -1;
    if (s->puts("line\n") != 0 || s->flush() != 0) return -1;
    return s->close();
  };
  const int runs = test::count_down_faults(
      [&](int n) {
        faults.arm(n, FaultKind::IoError);
        fs->clear_errors();
        const int rc = scenario();
        // A clean run means that n lies beyond the last operation, and returning false ends the
        // loop. Here n = 1 to 4 each hit a fault and the fifth run is clean.
        if (!faults.fired()) {
          EXPECT_EQ(rc, 0);
          return false;
        }
        EXPECT_EQ(rc, -1);
        EXPECT_TRUE(fs->critical().flag);
        return true;
      },
      20);
  EXPECT_EQ(runs, 4);  // open, write, flush, close
  EXPECT_EQ(get_file(tmp / "start/RUN.DAT"), "line\n");
}

TEST_F(Drives, CrashHookRunsBeforeTheNthWrite) {
  // A value that no file content here can equal, so a hook that did not run is told apart from one
  // that found an empty file.
  std::string seen = "unset";
  // Counts writes and not the open: otherwise the second operation would be the first puts and the
  // file would still be empty. Finding "first" also shows that a write reaches the disk before the
  // next one begins.
  faults.on_operation(2, [&] { seen = get_file(tmp / "start/C.DAT"); });
  auto s = fs->open("C.DAT", "w");
  s->puts("first");
  s->puts("second");
  s->puts("third");
  EXPECT_EQ(seen, "first");
}

// --- Directory search ---

std::vector<std::string> find_all(DosFs& fs, const std::string& pattern, std::uint8_t mask) {
  std::vector<std::string> names;
  // Holds the place in the search between calls, so the same object goes to find_first and to each
  // find_next.
  DosFind f;
  for (int rc = fs.find_first(pattern, mask, f); rc == 0; rc = fs.find_next(f))
    names.push_back(f.entry.name);
  return names;
}

TEST_F(Drives, FindFirstNextWithPatternsAndAttributes) {
  const std::string dir = tmp / "start/List/";
  for (const char* n : {"PRICE.CUR", "buy.tr", "Sell.TR", "README", "long file name.text",
                        ".hidden"})
    put_file(dir + n, "12345");
  std::filesystem::create_directory(dir + "SUB");
  using V = std::vector<std::string>;
  // A mask of 0 asks for ordinary files. Directories and hidden files appear once their bits are
  // added.
  const std::uint8_t files = 0;
  struct Case {
    const char* pattern;
    std::uint8_t mask;
    V names;
  };
  // Names come in byte order, capitals before small letters. A pattern without a dot takes names
  // with no extension and also the long name that has one, while "*." leaves README alone. The
  // entries "." and ".." come with the directory bit, provided the pattern fits them.
  const Case cases[] = {
      {"LIST\\*.*", files, {"PRICE.CUR", "README", "Sell.TR", "buy.tr", "long file name.text"}},
      {"LIST\\*.TR", files, {"Sell.TR", "buy.tr"}},
      {"list/?UY.*", files, {"buy.tr"}},
      {"LIST\\*", files, {"README", "long file name.text"}},  // 8.3: no extension
      {"LIST\\*.", files, {"README"}},
      {"LIST\\LONG*", files, {"long file name.text"}},
      {"LIST\\price.cur", files, {"PRICE.CUR"}},
      {"LIST\\S*.*", dos_attr::directory, {"SUB", "Sell.TR"}},
      {"LIST\\*.*", dos_attr::directory | dos_attr::hidden,
       {".", "..", ".hidden", "PRICE.CUR", "README", "SUB", "Sell.TR", "buy.tr",
        "long file name.text"}},
      {"LIST\\*.XYZ", files, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(find_all(*fs, c.pattern, c.mask), c.names);
    // A search that runs out ends with this error, even if nothing matched. A missing directory
    // gives a different one, checked after the loop.
    EXPECT_EQ(fs->dos_error(), dos_err::no_more_files);
  }
  DosFind f;
  EXPECT_EQ(fs->find_first("NODIR\\*.*", 0, f), -1);
  EXPECT_EQ(fs->dos_error(), dos_err::path_not_found);
}

TEST_F(Drives, FoundEntriesCarryDosAttributesAndPackedStamps) {
  const std::string path = tmp / "start/Stamp file.data";
  put_file(path, "1234567");
  std::tm tm{};
  // tm counts years from 1900 and months from 0, so this is 15 March 1994.
  tm.tm_year = 94;
  tm.tm_mon = 2;
  tm.tm_mday = 15;
  tm.tm_hour = 13;
  tm.tm_min = 45;
  tm.tm_sec = 31;
  // Lets mktime work out whether summer time applies. The expected stamp below is in local time.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  const utimbuf times{t, t};
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

  DosFind f;
  ASSERT_EQ(fs->find_first("stamp*", 0, f), 0);
  EXPECT_EQ(f.entry.name, "Stamp file.data");
  // Eight characters of the name and three of the extension are kept, in capitals, with the space
  // turned into an underscore.
  EXPECT_EQ(f.entry.dos_name, "STAMP_FI.DAT");
  EXPECT_FALSE(f.entry.fits_8_3);
  EXPECT_EQ(f.entry.size_bytes, 7u);
  // Read-only follows from the mode 0444 set above.
  EXPECT_EQ(f.entry.attributes, dos_attr::archive | dos_attr::read_only);
  // The year counts from 1980, so 1994 is stored as 14, above four bits of month and five of day.
  // In the time below, seconds are stored halved to fit five bits: 31 becomes 15.
  EXPECT_EQ(f.entry.date, (14 << 9) | (3 << 5) | 15);
  EXPECT_EQ(f.entry.time, (13 << 11) | (45 << 5) | 15);
  EXPECT_EQ(fs->find_next(f), -1);
  EXPECT_EQ(fs->dos_error(), dos_err::no_more_files);

  ASSERT_EQ(fs->find_first("data", dos_attr::directory, f), 0);
  EXPECT_EQ(f.entry.dos_name, "DATA");
  EXPECT_TRUE(f.entry.fits_8_3);
  EXPECT_EQ(f.entry.attributes, dos_attr::directory);
  EXPECT_EQ(dos_pack_date(0), (1 << 5) | 1);  // before 1980: 1 January 1980
}

TEST(DosNames, WildcardsAndDisplayForms) {
  struct Match {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Match matches[] = {
      {"*.*", "anything at all", true}, {"*.*", "NOEXT", true},   {"????.DAT", "ab.dat", true},
      {"????.DAT", "abcde.dat", false}, {"A*B.DAT", "AXYZ.DAT", true},  // "*" ends the field
      {"*.D?", "X.D", true},            {"*.D?", "X.DAT", false}, {"X.*", "x", true},
      {"PORT*.*", "Portfolio list.txt", true},                   {"P?RT", "part", true},
  };
  for (const Match& m : matches)
    EXPECT_EQ(dos_wildcard_match(m.pattern, m.name), m.match) << m.pattern << " " << m.name;

  struct Display {
    const char* name;
    const char* shown;
    bool fits;
  };
  // The last dot separates the extension and earlier ones become underscores, as does a dot at the
  // front. A name fits when capitals are the sole change.
  const Display displays[] = {
      {"buy.tr", "BUY.TR", true},           {"KVCONFIG.DAT", "KVCONFIG.DAT", true},
      {"a.b.c", "A_B.C", false},            {".profile", "_PROFILE", false},
      {"verylongname.ext", "VERYLONG.EXT", false},
  };
  for (const Display& d : displays) {
    // Starts as the opposite of the expected answer, so a call that leaves it unset fails the
    // check.
    bool fits = !d.fits;
    EXPECT_EQ(dos_display_name(d.name, fits), d.shown);
    EXPECT_EQ(fits, d.fits) << d.name;
  }
}

}  // namespace
}  // namespace orx
