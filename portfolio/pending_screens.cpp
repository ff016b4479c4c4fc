// The screens the master lists lead to that are not built yet: each says
// so in a message box and returns the key that closed it.  Their own
// modules replace these.
#include "portfolio/account_screens.h"
#include "portfolio/entry_screen.h"
#include "portfolio/screen_common.h"
#include "portfolio/security_screens.h"
#include "ui/message_box.h"
#include "ui/texts.h"

namespace orx {

KeyCode run_security_work_screen(System& s, SecurityWork screen) {
  if (screen == SecurityWork::entry) return transaction_entry(s);
  if (screen == SecurityWork::history) return transaction_history(s);
  if (screen == SecurityWork::splits) return split_screen(s);
  return message_box_wait(s, screen_line::no_security_screen, ui_string::press_a_key);
}

}  // namespace orx
