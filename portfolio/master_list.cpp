// The master-list screen around the list loop.
#include "portfolio/master_list.h"

#include "portfolio/screen_common.h"
#include "system/system.h"
#include "ui/help_topics.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

// A key of the include-flag mode: F10 leaves, a tick key flips the
// current entry and moves down.
ListAction include_mode_key(const MasterList& list, KeyCode k, ListCursor& c) {
  if (k == key::f10) return ListAction::leave;
  const int index = c.current();
  // With no current entry the index is negative and a tick key does nothing, so flip only gets an
  // entry that exists.
  if (index >= 0 && is_tick_key(k)) {
    // The flip uses the index read before the cursor moves, so the entry the user was on changes,
    // not the one below it.
    list.flip(index);
    move_list_cursor(c, key::down);
  }
  return ListAction::stay;
}

// A key of the keep-records mode.
ListAction maintain_key(System& s, const MasterList& list, KeyCode& k, ListCursor& c) {
  const int index = c.current();
  KeyCode form_key = 0;
  switch (k) {
    case key::enter: {
      // Enter is passed on even with index -1, so the list's handler must cope with having no
      // entry.
      const KeyCode left_with = list.enter(index);
      if (left_with == 0) return ListAction::stay;
      k = left_with;
      return ListAction::leave;
    }
    case key::f2:
      form_key = list.add(c);
      break;
    case key::f3:
      if (index >= 0) form_key = list.change(c, index);
      break;
    case key::alt_d:
      // may_remove is optional, and calling an empty std::function would throw, so it is tested
      // first; a refusal skips the confirmation too.
      if (index < 0 || (list.may_remove && !list.may_remove(index))) break;
      if (confirm_delete(s)) list.remove(index);
      break;
    case 'I':
      if (index < 0) break;
      if (list.include_key) list.include_key(c);
      else list.flip(index);
      break;
    default:
      break;
  }
  // Delete and include leave form_key at 0, so only a form ended with ALT-X closes the list; after
  // a form ended with another key it stays open.
  if (form_key != key::alt_x) return ListAction::stay;
  k = key::alt_x;
  return ListAction::leave;
}

}  // namespace

KeyCode run_master_list(System& s, const MasterList& list, int mode) {
  const bool ticking = mode == list_mode_include;
  HelpTopicScope help(s, ticking ? help_topic_of::include_mode : list.help_topic);
  ScopedWindow w(s);
  open_master_window(s, w, list.top, list.left, list.width, list.height, list.layout);
  if (ticking) {
    write_key_lines(s, list.key_row, list.width, screen_line::include_keys,
                    screen_line::include_done_keys);
  } else {
    write_key_lines(s, list.key_row, list.width, list.keys, screen_line::maintain_keys);
  }

  ListCursor c;
  c.page_rows = list.page_rows;
  c.count = list.count();
  show_list_entry(c, list.current);

  ListRows rows;
  rows.top_row = list.first_row;
  rows.width = list.width;
  rows.count = list.count;
  rows.draw_row = list.draw_row;
  rows.find = list.find;
  // k is a reference, so a key replaced in maintain_key, such as the one enter returned, is what
  // the loop sees on leaving.
  rows.on_key = [&s, &list, ticking](KeyCode& k, ListCursor& cur) {
    return ticking ? include_mode_key(list, k, cur) : maintain_key(s, list, k, cur);
  };
  return run_list(s, c, rows);
}

}  // namespace orx
