// The price history of the demo data set, from demo/history.txt.
#pragma once

#include <string>
#include <vector>

#include "system/system.h"
#include "tools/demo_source.h"

namespace orx::demo {

// Writes HISTORY.LST (260 days) and HISTORY.PRC: one entry per symbol in
// the order the symbols first come, starting on its first line's date,
// filled by the copy from current prices (method 0), its last date the
// latest day given.  0, or -1 with the error ("history.txt:12: ...").
int add_price_history(System& s, const std::vector<SourceRecord>& lines, std::string& error);

}  // namespace orx::demo
