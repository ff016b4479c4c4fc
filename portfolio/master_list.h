// The master lists: the list screen around the list loop of ui/list.h
// that the portfolio, security and account lists share.
//
// The three master lists (portfolios, securities, accounts) share one
// screen around that loop, run_master_list: the window, the key lines, the
// help topic, F2 to add, F3 to change, ALT-D to delete, I for the include
// flag, and the include-flag mode in which Enter, I and the space bar tick
// entries and F10 leaves.  Each list describes itself in a MasterList.
#pragma once

#include <functional>
#include <string_view>

#include "ui/keys.h"
#include "ui/list.h"
#include "ui/list_search.h"

namespace orx {

struct System;

// What one master list is: its window and rows, and what its keys do.
// Every action gets an entry that exists (index >= 0) unless said.
struct MasterList {
  // The window, in screen cells; its layout is screen string `layout`.
  int top = 2;
  int left = 13;
  int width = 52;
  int height = 20;
  int layout = 0;
  int first_row = 2;  // window row of the page's first row
  int page_rows = 15;
  int key_row = 18;  // the two key lines start here
  // The first key line of the keep-records mode (the second is shared).
  int keys = 0;
  int help_topic = 0;  // the keep-records mode's (the include-flag mode has its own)
  int current = -1;    // the entry shown current when the list opens
  std::function<int()> count;
  std::function<void(int window_row, int index, int fg, int bg)> draw_row;
  EntryTest find;
  // Enter in the keep-records mode, also with no entries (index -1):
  // the key the list leaves with, or 0 to stay.
  std::function<KeyCode(int index)> enter;
  // F2 and F3: the key that ended the form (ALT-X leaves the list too).
  std::function<KeyCode(ListCursor& c)> add;
  std::function<KeyCode(ListCursor& c, int index)> change;
  // ALT-D: asked first when set; false refuses the delete (having told the
  // user why).  Then the confirmation, then remove.
  std::function<bool(int index)> may_remove;
  std::function<void(int index)> remove;
  // Flips the include flag: I in the keep-records mode, a tick key in the
  // include-flag mode.
  std::function<void(int index)> flip;
  // I in the keep-records mode when the list does more than flip.
  std::function<void(const ListCursor& c)> include_key;
};

// Opens the list's window in mode (list_mode_maintain or
// list_mode_include), runs its key loop and closes it.  Returns the key
// that left: Esc, ALT-X, F10 in the include-flag mode, or the key enter
// left with.
KeyCode run_master_list(System& s, const MasterList& list, int mode);

}  // namespace orx
