// The pick list.
#include "ui/pick_list.h"

#include <algorithm>
#include <cctype>

#include "ui/state.h"
#include "ui/window.h"

namespace orx {

KeyCode pick_from_list(UiState& s, const PickListSpec& list, int& choice) {
  const int count = static_cast<int>(list.items.size());
  if (count == 0) return key::esc;
  // The search for the widest text starts from the title so that a long title over short items
  // still fits. The 2 added leaves a blank on each side: a longest text of 10 gives 12 columns,
  // with items written from column 1.
  std::size_t widest = list.title.size();
  for (const std::string& item : list.items) widest = std::max(widest, item.size());
  const int width = static_cast<int>(widest) + 2;

  ScopedWindow w(s);
  w.open_titled(true, list.row, list.column, width, count, Border::single_line, 14, 0, 7, 0,
                list.title, std::nullopt);
  show_cursor(s, false);
  for (int i = 0; i < count; ++i) write_at(s, i, 1, list.items[static_cast<std::size_t>(i)]);

  // The caller's choice may lie outside the list; it is pulled to the nearest item, so current
  // indexes an item from here on.
  int current = std::clamp(choice, 0, count - 1);
  for (;;) {
    set_colors(s, highlight_colors);
    paint_attributes(s, current, 0, width);
    set_colors(s, normal_colors);
    const KeyCode k = wait_key(s, {});  // letters come upper-case
    // With the normal colours set again, this second paint takes the highlight off before the key
    // is acted on, and the top of the loop paints it at the new place.
    paint_attributes(s, current, 0, width);
    if (k == key::enter || k == key::esc || k == key::alt_x) {
      choice = current;
      return k;
    }
    if (k == key::up) current = current == 0 ? count - 1 : current - 1;
    else if (k == key::down) current = current == count - 1 ? 0 : current + 1;
    else if (k == key::home) current = 0;
    else if (k == key::end) current = count - 1;
    else if (k > ' ' && k < 128) {
      // The next item after the highlighted one that starts with the key.
      const int letter = k;
      // The steps run up to count, so the last one is the highlighted item itself: from item 2 of
      // 4 the order is 3, 0, 1, 2, and a sole match keeps the highlight.
      for (int step = 1; step <= count; ++step) {
        const int i = (current + step) % count;
        const std::string& item = list.items[static_cast<std::size_t>(i)];
        if (!item.empty() && std::toupper(static_cast<unsigned char>(item[0])) == letter) {
          current = i;
          break;
        }
      }
    }
  }
}

}  // namespace orx
