// The text user interface's state: the window table, the screen strings,
// and (as they come) the keys' busy flags and the help topics.
#pragma once

#include "core/state.h"
#include "ui/file_dialog.h"
#include "ui/help_topics.h"
#include "ui/keys.h"
#include "ui/list_search.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace orx {

struct UiState : CoreState {
  explicit UiState(Pc& machine) : CoreState(machine) {
    // The file layer asks the user through the dialog of this layer, over
    // a graphics screen suspended for it and resumed with its picture.
    files.dialog = [this](bool printer, std::string_view name, std::string_view message) {
      const HotKeyHooks& h = keys.hot_keys;
      const bool graphics = h.graphics_active && h.graphics_active();
      if (graphics && h.suspend_graphics) h.suspend_graphics();
      const char answer = file_error_dialog(*this, printer, name, message);
      if (graphics && h.resume_graphics) h.resume_graphics();
      return answer;
    };
  }

  WindowTable windows;
  ScreenStrings screens;  // the strings of screen.inf
  KeyState keys;     // busy flags, hot-key and quick-view hooks, paste buffer
  HelpTopics help;   // the current help topic and its stack
  MainMenu main_menu;            // the pull-down menu; its current menu and item persist
  ListSearchState list_search;   // the search text, kept for the whole run
};

}  // namespace orx
