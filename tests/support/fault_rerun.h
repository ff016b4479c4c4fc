// The fault countdown: a scenario rerun with its Nth disk operation failing,
// N = 1, 2, 3 ... until no fault fires (platform/faults.h).
//
//   for_each_fault(t, FaultKind::IoError, fault_ops::any,
//                  [&](System& s) { return add_security(s, r) == MasterResult::ok; },
//                  [&](bool ok) { EXPECT_EQ(symbols(), ok ? after : before); });
//
// Each run starts from the files the directory held when the loop began,
// on a freshly started system; the body runs with the fault armed; then
// the system is restarted on the same directory (the journal of a unit the
// fault broke is rolled back), the data-set check runs (expect_data_set_whole)
// and the test's check looks at what the restarted system sees, told
// whether the body reported success.  Every message of a run names its N.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/faults.h"
#include "support/countdown.h"
#include "support/data_set_check.h"
#include "support/system_fixture.h"

namespace orx::test {

// The countdown on a system.  plan: the kind, the operations, transient or
// persistent, a path filter (its nth is ignored).  body(System&) -> bool:
// the change went through.  check(bool ok): after the restart.  Returns
// the number of runs in which the fault fired.
template <class Body, class Check>
int for_each_fault(TestSystem& t, FaultPlan plan, Body body, Check check, int limit = 2000) {
  const Files start = t.files();
  return count_down_faults(
      [&](int n) {
        t.put_files(start);
        plan.nth = n;
        t.pc->faults.arm(plan);
        const bool ok = body(*t.s);
        const bool fired = t.pc->faults.fired();
        t.pc->faults.disarm();
        t.restart();
        EXPECT_EQ(t.recovery, 0) << "the broken unit is rolled back at the restart";
        EXPECT_FALSE(t.exists("ORMELUX.JNL")) << "no journal is left behind";
        expect_data_set_whole(t.dir, t.check_options);
        check(ok);
        return fired;
      },
      limit);
}

template <class Body, class Check>
int for_each_fault(TestSystem& t, FaultKind kind, std::uint32_t ops, Body body, Check check,
                   bool persistent = false) {
  FaultPlan plan;
  plan.kind = kind;
  plan.ops = ops;
  plan.persistent = persistent;
  return for_each_fault(t, plan, body, check);
}

// The names of the files in which two sets differ (one may lack the file).
inline std::string differing_files(const Files& a, const Files& b) {
  std::string names;
  auto note = [&](const std::string& name) { names += (names.empty() ? "" : " ") + name; };
  for (const auto& [name, bytes] : a) {
    const auto other = b.find(name);
    if (other == b.end() || other->second != bytes) note(name);
  }
  for (const auto& [name, bytes] : b)
    if (!a.contains(name)) note(name);
  return names;
}

// The files now, byte for byte, either as before a change or as after it
// (the journal aside).  True for after.
inline bool expect_before_or_after(Files now, const Files& before, const Files& after) {
  now.erase("ORMELUX.JNL");
  if (now == after) return true;
  EXPECT_TRUE(now == before) << "neither as before the change nor as after it: "
                             << differing_files(now, before) << " differ from before, "
                             << differing_files(now, after) << " from after";
  return false;
}

}  // namespace orx::test
