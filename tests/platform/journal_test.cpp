// Write units on real files: rollback, commit, and a crash at every instant.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/journal.h"
#include "support/countdown.h"

namespace orx {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    char tmpl[] = "/tmp/orx-journal-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

void put_file(const std::string& p, const std::string& content) {
  std::ofstream(p, std::ios::binary) << content;
}

// Every file of the directory but the journal, name -> content.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename() == "ORMELUX.JNL") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    m[e.path().filename().string()] = ss.str();
  }
  return m;
}
std::map<std::string, std::string> snapshot(const TempDir& d) { return snapshot(d.path); }

// The data side of a unit, as the DOS layer does it: tell the journal,
// then change the file.
struct Writer {
  Journal& j;
  std::function<void(bool before)> at_write;  // crash point around each data write

  int write(const std::string& p, std::uint64_t off, const std::string& bytes) {
    if (j.before_create(p) != 0 || j.before_write(p, off, bytes.size()) != 0 ||
        j.before_apply() != 0)
      return -1;
    if (at_write) at_write(true);
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return -1;
    const bool ok = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(off)) ==
                    static_cast<ssize_t>(bytes.size());
    ::close(fd);
    if (at_write) at_write(false);
    return ok ? 0 : -1;
  }
  int truncate(const std::string& p, std::uint64_t size) {
    if (j.before_create(p) != 0 || j.before_resize(p, size) != 0 || j.before_apply() != 0)
      return -1;
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT, 0644);
    const bool ok = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (fd >= 0) ::close(fd);
    return ok ? 0 : -1;
  }
  int remove(const std::string& p) {
    if (j.before_remove(p) != 0 || j.before_apply() != 0) return -1;
    return ::unlink(p.c_str());
  }
  int rename(const std::string& a, const std::string& b) {
    if (j.before_rename(a, b) != 0 || j.before_apply() != 0) return -1;
    return ::rename(a.c_str(), b.c_str());
  }
};

// A posting over three files: in-place rewrites, an append past the end,
// overlapping writes, and a file created by the unit.
void posting(Writer& w, const TempDir& d) {
  ASSERT_EQ(w.write(d / "SYMBOL.DAT", 10, "LINKED"), 0);
  ASSERT_EQ(w.write(d / "BUY.TR", 40, "0123456789abcdef"), 0);  // past the end
  ASSERT_EQ(w.write(d / "SYMBOL.DAT", 12, "NKNK--"), 0);        // overlaps the first
  ASSERT_EQ(w.write(d / "NEW.TR", 0, "a fresh file"), 0);
  ASSERT_EQ(w.write(d / "CASH.TR", 0, "HEAD"), 0);
  ASSERT_EQ(w.write(d / "BUY.TR", 0, "buy-head"), 0);
  ASSERT_EQ(w.write(d / "NEW.TR", 12, " grows"), 0);
  ASSERT_EQ(w.write(d / "CASH.TR", 20, "tail"), 0);
}

void seed(const TempDir& d) {
  put_file(d / "SYMBOL.DAT", "symbol record one, symbol record two.");
  put_file(d / "BUY.TR", "buy records............");
  put_file(d / "CASH.TR", "cash header and records");
}

TEST(Journal, RollbackRestoresEveryFileAndCommitKeepsTheUnit) {
  for (const bool commit : {false, true}) {
    TempDir d;
    seed(d);
    const auto before = snapshot(d);
    Journal j(d / "ORMELUX.JNL");
    Writer w{j, {}};
    ASSERT_EQ(j.begin_unit(), 0);
    EXPECT_EQ(j.begin_unit(), -1);  // no nesting
    posting(w, d);
    ASSERT_EQ(w.truncate(d / "CASH.TR", 6), 0);
    ASSERT_EQ(w.write(d / "CASH.TR", 30, "regrown"), 0);
    EXPECT_TRUE(fs::exists(d / "ORMELUX.JNL"));
    const auto after = snapshot(d);
    EXPECT_EQ(commit ? j.commit_unit() : j.rollback_unit(), 0);
    EXPECT_FALSE(j.in_unit());
    EXPECT_FALSE(fs::exists(d / "ORMELUX.JNL"));
    EXPECT_EQ(snapshot(d), commit ? after : before) << "commit " << commit;
  }
}

TEST(Journal, RemoveAndRenameAreUndone) {
  TempDir d;
  seed(d);
  put_file(d / "EMPTY.DAT", "");
  const auto before = snapshot(d);
  Journal j(d / "ORMELUX.JNL");
  Writer w{j, {}};
  ASSERT_EQ(j.begin_unit(), 0);
  ASSERT_EQ(w.write(d / "TMP.TR", 0, "replacement buy file"), 0);
  ASSERT_EQ(w.rename(d / "BUY.TR", d / "OLD.TR"), 0);
  ASSERT_EQ(w.rename(d / "TMP.TR", d / "BUY.TR"), 0);     // over a name that is free again
  ASSERT_EQ(w.rename(d / "CASH.TR", d / "SYMBOL.DAT"), 0);  // over an existing file
  ASSERT_EQ(w.write(d / "SYMBOL.DAT", 3, "xyz"), 0);
  ASSERT_EQ(w.remove(d / "EMPTY.DAT"), 0);
  ASSERT_EQ(w.remove(d / "OLD.TR"), 0);
  ASSERT_EQ(j.rollback_unit(), 0);
  EXPECT_EQ(snapshot(d), before);
}

TEST(Journal, WritesOutsideAUnitGoStraightToDisk) {
  TempDir d;
  seed(d);
  Journal j(d / "ORMELUX.JNL");
  Writer w{j, {}};
  ASSERT_EQ(w.write(d / "BUY.TR", 0, "direct"), 0);
  EXPECT_FALSE(fs::exists(d / "ORMELUX.JNL"));
  EXPECT_EQ(j.rollback_unit(), -1);
  EXPECT_EQ(snapshot(d)["BUY.TR"].substr(0, 6), "direct");
}

TEST(Journal, RecoverWithoutAJournalOrWithATornHeaderChangesNothing) {
  TempDir d;
  seed(d);
  const auto before = snapshot(d);
  Journal j(d / "ORMELUX.JNL");
  EXPECT_EQ(j.recover(), 0);
  put_file(d / "ORMELUX.JNL", "ORXJ");
  EXPECT_EQ(j.recover(), 0);
  EXPECT_FALSE(fs::exists(d / "ORMELUX.JNL"));
  EXPECT_EQ(snapshot(d), before);
}

TEST(Journal, CommitSyncsEachChangedFileOnceAndAFailedSyncRollsBack) {
  for (const bool sync_fails : {false, true}) {
    TempDir d;
    seed(d);
    const auto before = snapshot(d);
    Journal j(d / "ORMELUX.JNL");
    std::map<std::string, int> syncs;
    j.sync_data = [&](const std::string& p) {
      ++syncs[fs::path(p).filename().string()];
      return sync_fails && p == d / "BUY.TR" ? -1 : 0;
    };
    Writer w{j, {}};
    ASSERT_EQ(j.begin_unit(), 0);
    posting(w, d);
    const auto after = snapshot(d);
    EXPECT_EQ(j.commit_unit(), sync_fails ? -1 : 0);
    EXPECT_FALSE(j.in_unit());
    EXPECT_FALSE(fs::exists(d / "ORMELUX.JNL"));
    EXPECT_EQ(snapshot(d), sync_fails ? before : after);
    const std::map<std::string, int> once{
        {"BUY.TR", 1}, {"CASH.TR", 1}, {"NEW.TR", 1}, {"SYMBOL.DAT", 1}};
    EXPECT_EQ(syncs, once) << "sync fails " << sync_fails;
  }
}

// The journal's descriptor stops taking writes in the middle of a unit, so
// the rollback cannot even cut the journal's tail (its first step), and the
// rename it must undo is blocked as well.  The before-images must survive
// both failures: the next recovery, at a restart or when the next unit
// begins, puts every file back.
TEST(Journal, ARollbackWhoseFirstStepFailsKeepsItsBeforeImagesForTheNextRecovery) {
  for (const bool restart : {true, false}) {
    TempDir d;
    seed(d);
    const auto before = snapshot(d);
    Journal j(d / "ORMELUX.JNL");
    Writer w{j, {}};
    ASSERT_EQ(j.begin_unit(), 0);
    ASSERT_EQ(w.write(d / "SYMBOL.DAT", 0, "changed"), 0);
    ASSERT_EQ(w.rename(d / "BUY.TR", d / "OLD.TR"), 0);
    bool jam = true;
    j.before_append = [&](int fd, const std::vector<std::uint8_t>&) {
      if (!jam) return;
      jam = false;
      const int ro = ::open((d / "ORMELUX.JNL").c_str(), O_RDONLY);
      ASSERT_GE(ro, 0);
      ::dup2(ro, fd);  // writes and ftruncate on it now fail
      ::close(ro);
    };
    EXPECT_EQ(w.write(d / "CASH.TR", 0, "lost"), -1);
    ASSERT_FALSE(jam);
    // A directory where the renamed file must go back.
    fs::create_directory(d / "BUY.TR");
    put_file(d / "BUY.TR/in the way", "x");
    EXPECT_EQ(j.rollback_unit(), -1);
    EXPECT_FALSE(j.in_unit());
    ASSERT_TRUE(fs::exists(d / "ORMELUX.JNL"));
    if (!restart) {
      EXPECT_EQ(j.begin_unit(), -1);  // nothing starts over a kept journal
    }
    fs::remove_all(d / "BUY.TR");
    if (restart) {
      Journal next(d / "ORMELUX.JNL");
      EXPECT_EQ(next.recover(), 0);
    } else {
      EXPECT_EQ(j.begin_unit(), 0);
      EXPECT_EQ(j.rollback_unit(), 0);
    }
    EXPECT_FALSE(fs::exists(d / "ORMELUX.JNL"));
    EXPECT_EQ(snapshot(d), before) << (restart ? "after a restart" : "at the next unit");
  }
}

// What a killed unit leaves: the child runs the posting and dies at step k.
// Steps are, in order, every journal append (killed with half the entry
// written: a torn entry), every data write (killed just before it, or just
// after it) and the commit.  The parent recovers and must find the files as
// they were before the unit or as they are after it, byte for byte.
test::KillOutcome run_child(const TempDir& d, int kill_at) {
  return test::run_in_child([&] {
    test::KillSwitch kill(kill_at);
    Journal j(d / "ORMELUX.JNL");
    j.before_append = [&](int fd, const std::vector<std::uint8_t>& entry) {
      kill.torn_append(fd, entry);
    };
    Writer w{j, [&](bool) { kill.step(); }};
    if (j.begin_unit() != 0) return 2;
    posting(w, d);
    kill.step();
    if (j.commit_unit() != 0) return 2;
    kill.step();
    return 0;
  });
}

TEST(Journal, AKillAtAnyInstantLeavesAllOrNothingAfterRecovery) {
  // The expected end state: the same posting, run to completion.
  std::map<std::string, std::string> before, after;
  {
    TempDir d;
    seed(d);
    before = snapshot(d);
    ASSERT_EQ(run_child(d, 0), test::KillOutcome::finished);
    after = snapshot(d);
  }
  int all = 0, none = 0;
  const int kills = test::count_down_kills(
      [&](int k) {
        TempDir d;
        seed(d);
        const test::KillOutcome o = run_child(d, k);
        Journal j(d / "ORMELUX.JNL");
        EXPECT_EQ(j.recover(), 0);
        EXPECT_FALSE(fs::exists(d / "ORMELUX.JNL"));
        const auto now = snapshot(d);
        if (now == after) ++all;
        else if (now == before) ++none;
        else ADD_FAILURE() << "a partial unit survived";
        return o;
      },
      500);
  EXPECT_GT(kills, 16);  // every write was hit before and after
  EXPECT_GT(none, 0);
  EXPECT_GT(all, 0);     // a kill after the commit keeps the unit
}

TEST(Journal, ARollbackInterruptedByAKillIsFinishedByRecovery) {
  // The unit renames; its rollback is killed at each of its progress
  // entries in turn, and recovery must still restore the files.
  for (int k = 1; k <= 2; ++k) {
    TempDir d;
    seed(d);
    const auto before = snapshot(d);
    const pid_t pid = ::fork();
    if (pid == 0) {
      Journal j(d / "ORMELUX.JNL");
      Writer w{j, {}};
      if (j.begin_unit() != 0) ::_exit(2);
      if (w.rename(d / "CASH.TR", d / "BUY.TR") != 0) ::_exit(2);
      if (w.write(d / "CASH.TR", 0, "new cash") != 0) ::_exit(2);
      int progress = 0;
      j.before_append = [&](int, const std::vector<std::uint8_t>&) {
        if (++progress == k) ::raise(SIGKILL);
      };
      j.rollback_unit();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << k;
    Journal j(d / "ORMELUX.JNL");
    ASSERT_EQ(j.recover(), 0);
    EXPECT_EQ(snapshot(d), before) << "killed at progress entry " << k;
  }
}

// A change refused because the journal cannot be made or grow says so, and
// why.
TEST(Journal, ARefusalSaysTheJournalFailedAndWhy) {
  TempDir d;
  seed(d);
  {
    Journal j(d / "NO-SUCH-DIR/ORMELUX.JNL");  // cannot be created
    ASSERT_EQ(j.begin_unit(), 0);
    EXPECT_EQ(j.before_write(d / "SYMBOL.DAT", 0, 4), -1);
    EXPECT_TRUE(j.own_file_failed());
    EXPECT_EQ(j.failure_errno(), ENOENT);
    EXPECT_EQ(j.rollback_unit(), 0);
  }
  {
    Faults faults;
    Journal j(d / "ORMELUX.JNL");
    j.faults = &faults;
    faults.arm(2, FaultKind::DiskFull, fault_ops::journal);  // created, then full
    ASSERT_EQ(j.begin_unit(), 0);
    EXPECT_EQ(j.before_write(d / "SYMBOL.DAT", 0, 4), -1);
    EXPECT_TRUE(faults.fired());
    EXPECT_TRUE(j.own_file_failed());
    EXPECT_EQ(j.failure_errno(), ENOSPC);
    EXPECT_EQ(j.before_write(d / "SYMBOL.DAT", 0, 4), 0) << "room again: the retry works";
    EXPECT_EQ(j.rollback_unit(), 0);
  }
  EXPECT_FALSE(fs::exists(d / "ORMELUX.JNL"));
}

// A journal as its format gives it, made here byte by byte (the CRC-32 of
// each payload worked out bit by bit, as the standard defines it): a
// journal that an earlier version left is read and rolled back, whatever
// the length of its before-images.
TEST(Journal, AJournalMadeByItsFormatIsRolledBack) {
  const auto crc32 = [](const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
  };
  const auto u = [](std::uint64_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i, v >>= 8) out += static_cast<char>(v & 0xFF);
    return out;
  };
  const auto entry = [&](int kind, const std::string& name, std::uint64_t a, std::uint64_t b,
                         const std::string& data) {
    const std::string payload = u(kind, 1) + u(name.size(), 2) + name + u(a, 8) + u(b, 8) + data;
    return u(payload.size(), 4) + u(crc32(payload), 4) + payload;
  };
  EXPECT_EQ(crc32("123456789"), 0xCBF43926u) << "the standard check value";
  for (const std::size_t length : {1, 8, 13, 300}) {
    TempDir d;
    std::string old(length, ' ');
    for (std::size_t i = 0; i < length; ++i) old[i] = static_cast<char>('a' + i % 26);
    put_file(d / "BUY.TR", std::string(length, '#') + "tail written by the unit");
    put_file(d / "ORMELUX.JNL", "ORXJNL1\n" + entry(1, "BUY.TR", 1, length, "") +
                                    entry(2, "BUY.TR", 0, 0, old));
    Journal j(d / "ORMELUX.JNL");
    ASSERT_EQ(j.recover(), 0) << length;
    EXPECT_FALSE(fs::exists(d / "ORMELUX.JNL"));
    EXPECT_EQ(snapshot(d).at("BUY.TR"), old) << length;
  }
}

TEST(Journal, ADataDirectoryCopiedOrMovedWithItsJournalRecoversWhereItIs) {
  for (const bool move : {false, true}) {
    TempDir d, other, dest;  // other: a second data disk, outside the journal's directory
    seed(d);
    put_file(other / "PRICE.CUR", "prices as they were");
    const auto before = snapshot(d);
    // A unit killed halfway, as a kill leaves it: a journal on disk.
    const pid_t pid = ::fork();
    if (pid == 0) {
      Journal j(d / "ORMELUX.JNL");
      Writer w{j, {}};
      if (j.begin_unit() != 0) ::_exit(2);
      if (w.write(d / "SYMBOL.DAT", 0, "HALF") != 0 || w.write(d / "NEW.TR", 0, "new") != 0 ||
          w.write(other / "PRICE.CUR", 0, "PRICES") != 0 || w.rename(d / "BUY.TR", d / "OLD.TR") != 0)
        ::_exit(2);
      ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the unit did not run";
    ASSERT_TRUE(fs::exists(d / "ORMELUX.JNL"));
    const auto half = snapshot(d);
    ASSERT_NE(half, before);

    const fs::path moved = dest.path / "data";
    if (move) fs::rename(d.path, moved);
    else fs::copy(d.path, moved, fs::copy_options::recursive);
    Journal j((moved / "ORMELUX.JNL").string());
    ASSERT_EQ(j.recover(), 0) << (move ? "moved" : "copied");
    EXPECT_FALSE(fs::exists(moved / "ORMELUX.JNL"));
    EXPECT_EQ(snapshot(moved), before) << (move ? "moved" : "copied");
    // The other disk's file was named by its full path and is restored too.
    EXPECT_EQ(snapshot(other.path).at("PRICE.CUR"), "prices as they were");
    if (!move) {
      // The original is left as the kill left it, journal and all.
      EXPECT_TRUE(fs::exists(d / "ORMELUX.JNL"));
      EXPECT_EQ(snapshot(d), half);
    } else {
      fs::create_directory(d.path);  // for TempDir to remove
    }
  }
}

}  // namespace
}  // namespace orx
