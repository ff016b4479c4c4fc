// The loops under the shared rerun helpers, without a System, for tests
// of the floors (a DosFs, a Journal, a CoreState): the fault countdown
// (the Nth disk operation fails, N = 1, 2, 3 ... until none fires) and the
// kill at the Nth step of a child process (N = 1, 2, 3 ... until the child
// runs to its end).  On a System, use fault_rerun.h and kill_rerun.h.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/faults.h"
#include "platform/journal.h"

namespace orx::test {

// The countdown alone, for a scenario without a TestSystem (a DosFs, a
// CoreState): run(n) arms the fault at operation n, runs the scenario and
// returns whether the fault fired.  Returns the number of runs in which it
// fired; a fault that still fires at `limit` is a failure.
template <class Run>
int count_down_faults(Run run, int limit = 2000) {
  int fired_runs = 0;
  for (int n = 1; n <= limit; ++n) {
    SCOPED_TRACE("fault at operation " + std::to_string(n));
    const bool fired = run(n);
    if (!fired || ::testing::Test::HasFatalFailure()) return fired_runs;
    ++fired_runs;
  }
  ADD_FAILURE() << "a fault still fires at operation " << limit;
  return fired_runs;
}

// The data operations a kill may come before.
inline constexpr std::uint32_t kill_ops =
    fault_ops::write | fault_ops::apply | fault_ops::sync | fault_ops::rename | fault_ops::remove;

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

}  // namespace orx::test
