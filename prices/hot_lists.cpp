// The hot-list choice.  The hot lists themselves (the files, their loading,
// saving and editing) come with the hot-list screens, which fill
// choose_hot_list; until then there is none to choose.
#include "prices/hot_lists.h"

#include "ui/message_box.h"
#include "ui/screen.h"

namespace orx {

int choose_hot_list(System& s) {
  message_box_wait(s, "NO HOT LISTS EXIST", screen_string(s, 157));
  return -1;
}

}  // namespace orx

namespace orx {

int hot_lists(System& /*s*/) { return 27; }

}  // namespace orx
