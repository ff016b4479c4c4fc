// The file layer: every data file and the printer, with disk prompts and
// error recovery.  (Being built.)
#pragma once

namespace orx {

struct FileLayer {};

}  // namespace orx
