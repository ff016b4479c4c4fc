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
// The pieces, for tests without a System, are in countdown.h: KillSwitch
// counts the steps of a child and dies at the chosen one, run_in_child
// forks, count_down_kills loops.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/faults.h"
#include "support/countdown.h"
#include "support/data_set_check.h"
#include "support/system_fixture.h"

namespace orx::test {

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
    expect_data_set_whole(t.dir, t.check_options);
    check(KillRun{k, o == KillOutcome::killed});
    return o;
  });
}

// The name of the first file in which two directory images differ, or "".
inline std::string first_difference(const Files& a, const Files& b) {
  for (const auto& [name, bytes] : a) {
    const auto it = b.find(name);
    if (it == b.end() || it->second != bytes) return name;
  }
  for (const auto& [name, bytes] : b)
    if (a.find(name) == a.end()) return name;
  return "";
}

// The kill loop for a save: body runs once first to learn the files after
// it, then for_each_kill kills it at every step; after each restart every
// file is byte for byte as before or as after (the run that finished: as
// after).  body must set up what it needs in memory itself, since every run
// starts on a fresh system.  Returns the number of kills.
template <class Body>
int for_each_kill_before_or_after(TestSystem& t, Body body, std::uint32_t ops = kill_ops) {
  const Files before = t.files();
  EXPECT_TRUE(body(*t.s)) << "the save runs to its end";
  const Files after = t.files();
  EXPECT_TRUE(before != after) << "the save changes a file";
  t.put_files(before);
  return for_each_kill(
      t, body,
      [&](const KillRun& run) {
        const Files now = t.files();
        if (!run.killed) {
          EXPECT_EQ(first_difference(now, after), "") << "the finished save is kept";
        } else if (now != before && now != after) {
          ADD_FAILURE() << "neither before nor after: " << first_difference(now, before)
                        << " differs from before, " << first_difference(now, after)
                        << " from after";
        }
      },
      ops);
}

}  // namespace orx::test
