// The check every faulted or killed rerun ends with, on the data directory
// of the restarted system.
#pragma once

#include <string>

#include "support/check.h"

namespace orx::test {

// The data set of a directory is whole: every chain, count and header of
// its files agrees with the others, as the data-set checker (orx-check)
// finds them.  (A test that uses it links orx_check.)
inline void expect_data_set_whole(const std::string& dir, const check::CheckOptions& options = {}) {
  expect_consistent(dir, options);
}

}  // namespace orx::test
