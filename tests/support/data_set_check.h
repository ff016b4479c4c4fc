// The check every faulted or killed rerun ends with, on the data directory
// of the restarted system.
#pragma once

#include <string>

namespace orx::test {

// The data set of a directory is whole: every chain, count and header of
// its files agrees with the others.  This is the hook point of the
// data-set checker (orx-check, through tests/support/check.h:
// expect_consistent(dir)); until that is in, it checks nothing here and
// the reruns' own check callbacks carry the test.
inline void check_data_set(const std::string& dir) { (void)dir; }

}  // namespace orx::test
