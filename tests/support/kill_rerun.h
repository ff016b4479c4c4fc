// The kill at the Nth write: a real posting run in a child process that is
// killed (SIGKILL) at its Nth step, for N = 1, 2, 3 ... until it runs to
// its end; after each kill the parent starts a fresh system on the
// directory, whose recovery must leave the data as before the posting or
// as after it.
//
//   for_each_kill(t, [&](System& s) { return add_security(s, r) == MasterResult::ok; },
//                 [&](const KillRun& run) { ... as before or as after ... });
//
// The steps of a posting, in the order they come: every journal append
// (killed with half the entry written and synced: a torn entry) and every
// data operation of `ops` that reaches the disk (killed just before it).
// The pieces are there for tests without a System: KillSwitch counts the
// steps of a child and dies at the chosen one, run_in_child forks.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/faults.h"
#include "platform/journal.h"
#include "support/data_set_check.h"
#include "support/system_fixture.h"

namespace orx::test {

// The data operations a kill may come before.
inline constexpr std::uint32_t kill_ops =
    fault_ops::write | fault_ops::sync | fault_ops::rename | fault_ops::remove;

// The steps of one child; the kill_at-th kills it (0: none does).
class KillSwitch {
 public:
  explicit KillSwitch(int kill_at) : kill_at_(kill_at) {}

  // One step: the process dies here when it is the chosen one.
  void step() {
    if (++steps_ == kill_at_) ::raise(SIGKILL);
  }
  // For Journal::before_append: when this append is the chosen step, half
  // its entry reaches the journal (synced) before the kill.
  void torn_append(int fd, const std::vector<std::uint8_t>& entry) {
    if (steps_ + 1 == kill_at_ && fd >= 0) {
      if (::write(fd, entry.data(), entry.size() / 2) < 0) ::_exit(3);
      ::fdatasync(fd);
    }
    step();
  }
  // Counts the journal's appends and the Pc's data operations of `ops`.
  void hook(Journal& journal, Faults& faults, std::uint32_t ops = kill_ops) {
    journal.before_append = [this](int fd, const std::vector<std::uint8_t>& entry) {
      torn_append(fd, entry);
    };
    hook_operations(faults, ops);
  }
  int steps() const { return steps_; }

 private:
  // The crash hook fires once; each firing sets it again for the next one.
  void hook_operations(Faults& faults, std::uint32_t ops) {
    faults.on_operation(1, [this, &faults, ops] {
      hook_operations(faults, ops);
      step();
    }, ops);
  }

  int kill_at_ = 0;
  int steps_ = 0;
};

enum class KillOutcome { killed, finished, failed };

// Runs child() in a forked process; its result is the exit code (0: it ran
// to its end).  The child never returns into the test.
template <class Child>
KillOutcome run_in_child(Child child) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int code = child();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 2 : code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return KillOutcome::killed;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return KillOutcome::finished;
  return KillOutcome::failed;
}

// The loop alone: run(k) kills a child at step k and looks at what it
// left; k = 1, 2, ... until a child finishes.  Returns the number of kills.
template <class Run>
int count_down_kills(Run run, int limit = 2000) {
  int kills = 0;
  for (int k = 1; k <= limit; ++k) {
    SCOPED_TRACE("killed at step " + std::to_string(k));
    const KillOutcome o = run(k);
    if (o == KillOutcome::failed) ADD_FAILURE() << "the child failed";
    if (o != KillOutcome::killed || ::testing::Test::HasFatalFailure()) return kills;
    ++kills;
  }
  ADD_FAILURE() << "still killed at step " << limit;
  return kills;
}

struct KillRun {
  int step = 0;         // the step the child was killed at
  bool killed = false;  // false: the posting ran to its end (the last run)
};

// The kill loop on a system, which must start with step::recover (its
// journal is hooked).  body(System&) -> bool: the posting went through.
// check(const KillRun&): after the restart.  Returns the number of kills.
template <class Body, class Check>
int for_each_kill(TestSystem& t, Body body, Check check, std::uint32_t ops = kill_ops) {
  const Files start = t.files();
  return count_down_kills([&](int k) {
    t.put_files(start);
    if (!t.s->files.journal) {
      ADD_FAILURE() << "no journal to hook: start the system with step::recover";
      return KillOutcome::failed;
    }
    const KillOutcome o = run_in_child([&] {
      KillSwitch kill(k);
      kill.hook(*t.s->files.journal, t.pc->faults, ops);
      return body(*t.s) ? 0 : 2;
    });
    t.restart();
    EXPECT_EQ(t.recovery, 0) << "the killed unit is rolled back at the restart";
    EXPECT_FALSE(t.exists("ORMELUX.JNL")) << "no journal is left behind";
    check_data_set(t.dir);
    check(KillRun{k, o == KillOutcome::killed});
    return o;
  });
}

}  // namespace orx::test
