// The data-set check for tests: expect_consistent(dir) runs the checker of
// tools/check on a data directory and fails the test with every problem it
// lists.  (Link the test with orx_check.)
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tools/check/check.h"

namespace orx::test {

// The problems of a check, one a line ("" when none).
inline std::string listed_problems(const check::CheckResult& r) {
  std::string text;
  for (const check::Problem& p : r.problems) text += check::describe(p) + "\n";
  return text;
}

inline void expect_consistent(const std::string& dir, const check::CheckOptions& options = {}) {
  const check::CheckResult r = check::check_data_set(dir, options);
  EXPECT_TRUE(r.readable) << dir << ": " << r.error;
  EXPECT_TRUE(r.problems.empty()) << dir << ":\n" << listed_problems(r);
}

}  // namespace orx::test
