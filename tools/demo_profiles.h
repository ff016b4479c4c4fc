// The security and company profiles of the demo data set (demo/profiles.txt):
// each security's fields typed in as the profile screen takes them, the
// derived ratios recalculated, and saved as the profile's F2 saves them.
#pragma once

#include <string>
#include <vector>

#include "system/system.h"
#include "tools/demo_source.h"

namespace orx::demo {

// profiles.txt: symbol | field number | value, the lines of one symbol
// together.  0, or -1 with error naming the line that failed.
int add_profiles(System& s, const std::vector<SourceRecord>& recs, std::string& error);

}  // namespace orx::demo
