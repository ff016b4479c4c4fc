// The state of the report writer: option lists, definitions, output, worksheets.
#pragma once

namespace orx {

struct ReportsState {};

}  // namespace orx
