// The report writer: the user-composed report, from the option lists, the
// column layout and the grouping levels to the security report or the
// grouped transaction report.
//
// Grouping levels 1 to 7 are option table entries 13 to 19, each a kind:
//   0 broker (cash.tr's broker codes)  1 portfolio  2 symbol
//   3 symbol type (type entries 6 on)  4 brokerage account   -1 unused
#pragma once

#include <string_view>

#include "system/system.h"
#include "reports/definition.h"

namespace orx {

inline constexpr int first_group_level_index = 13;
inline constexpr int group_level_count = 7;
inline constexpr int group_kind_count = 5;

// The security report and the transaction report of the composed columns.
// 0, or ESC when the report stopped.
// Reads a definition (read_definition) and shows a refusal in a message
// box: its file on the first line, what is wrong on the second.  0 or -1.
int load_definition(System& s, std::string_view name);

int security_report(System& s);
int transaction_report(System& s);

// The screens of the flow (reports/layout_editor.cpp).  Each returns the
// key that ended it: F10 done, ESC left.
int column_layout_editor(System& s, std::string_view catalogue_name);
int grouping_window(System& s);

// Reads a field catalogue of the report directory; nothing (a message said
// why) when it cannot be read.
std::optional<std::vector<CatalogueEntry>> load_catalogue(System& s, std::string_view name);

}  // namespace orx
