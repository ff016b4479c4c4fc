// The running system: the floors every subsystem stands on, and each
// subsystem's state beside the others.
//
// System is the base state (the PC, the settings and the file layer, the
// windows, keys and menus: UiState) with one member per subsystem.  A
// routine takes the narrowest state it needs: the windows alone take a
// UiState (or a CoreState for the file layer); a subsystem's routines take
// the System and reach their own state as sys.portfolio, sys.prices...,
// and call the routines of the other subsystems directly where their
// screens and postings do.  A test builds a System on a fresh Pc.
#pragma once

#include <string>

#include "charts/state.h"
#include "desk/state.h"
#include "online/state.h"
#include "portfolio/state.h"
#include "prices/state.h"
#include "reports/state.h"
#include "research/state.h"
#include "ui/state.h"

namespace orx {

// What the start-up and the main loop own for the whole run.
struct AppState {
  int menu_code = 0;           // menu * 256 + item, or a function key's code
  std::string today;           // "mm/dd/yy", made at start-up
  std::string menu_file_name;  // the PORTFOLIO directory + "kvii"
  // Why a start-up could not go on ("KVCONFIG.DAT: ends before line 3 of
  // 35"), "" when the run ended normally: main prints it after the terminal
  // is restored.
  std::string exit_message;
};

struct System : UiState {
  explicit System(Pc& machine) : UiState(machine) {}

  PortfolioState portfolio;
  PricesState prices;
  OnlineState online;
  ReportsState reports;
  ResearchState research;
  ChartsState charts;
  DeskState desk;
  AppState app;
};

}  // namespace orx
