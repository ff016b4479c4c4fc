// The program core's state: the PC, the applied settings and the file layer.
//
// The floors keep their state in structs that derive from the floor below
// (CoreState, then UiState in ui/state.h), so a routine takes the narrowest
// state it needs (a window routine takes UiState&, the file layer
// CoreState&).  The running System (system/system.h) is the top floor
// with each subsystem's state as a member, and converts to every floor.  A
// test builds the floor it tests on a fresh Pc.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/files.h"
#include "core/options.h"
#include "platform/pc.h"

namespace orx {

// The system options as applied (the configuration files fill them).
struct Settings {
  // The five data-disk directories, blanks removed; each ends in a
  // backslash or a drive colon, or is empty for the current directory.
  std::string program_dir;
  std::string portfolio_dir;
  std::string price_dir;
  std::string help_dir;
  std::string report_dir;
  bool color_display = true;  // 0 on the display type: monochrome rules everywhere
  int graphics_code = 4;      // 4 = no graphics
  int printer_port = 0;       // LPT1 = 0
  bool page_pause = true;         // stop after each printed report page
  bool memo_print_codes = false;  // memo printing sends code sequences 1 and 2
  int graph_printer = 4;          // chart printer type; 4 = none
  // The four printer code sequences; each ends at its first zero code.
  std::array<std::array<std::uint8_t, 6>, 4> printer_codes{};
  // The brokerage account a cash record of code Q is posted to (4
  // characters, blank-padded; blanks: no account, so such a record is
  // skipped like any other whose account is not in the list).
  std::string default_cash_account = "    ";
  // File names derived from the directories (blanks removed).
  std::string buy_tr_name = "buy.tr";
  std::string cash_tr_name = "cash.tr";
  std::string cash_idx_name = "cash.idx";
  std::string rpt_inf_name = "rpt.inf";
};

// How numbers and dates are shown (the display options, applied).
struct NumberSettings {
  int price_decimals = 2;     // -1: fractions in 64ths
  int quantity_decimals = 0;  // -1: fractions in 64ths
  int date_order = 0;         // 0 mm/dd/yy, 1 dd/mm/yy, 2 yy/mm/dd
  bool report_rounding = false;  // the whole-number switch of the options
  bool report_open = false;      // set while a report's output is open
  double value_multiplier = 1.0;
};

struct CoreState {
  explicit CoreState(Pc& machine) : pc(machine) {}
  CoreState(const CoreState&) = delete;
  CoreState& operator=(const CoreState&) = delete;

  Pc& pc;
  Settings settings;
  NumberSettings numbers;
  OptionState options;
  FileLayer files;
};

}  // namespace orx
