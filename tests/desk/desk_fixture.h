// The desk utilities on a fresh System (tests/support/system_fixture.h):
// LPT1 writes LPT1.PRN in the directory, the base window is open, the file
// layer's own dialog asks, and the message strings the utilities show are
// set.
#pragma once

#include <string>

#include "support/system_fixture.h"

namespace orx::test {

class DeskTest : public SystemTest {
 protected:
  DeskTest() : SystemTest(setup_of_desk()) {
    write_devices("LPT1 = " + dir + "/LPT1.PRN\n");
    start();
  }

  static SystemSetup setup_of_desk() {
    SystemSetup u;
    u.dialog = Dialog::screen;
    u.steps = step::recover | step::display;
    u.on_start = message_strings;
    u.start = false;  // DEVICES.DAT names the directory's LPT1.PRN first
    return u;
  }

  static void message_strings(System& sys) {
    auto& strings = sys.screens.strings;
    strings.resize(210);
    strings[157] = "Press any key to continue";
    strings[184] = "Printing";
    strings[185] = "Esc stops";
    strings[200] = "Memo saved";
    strings[201] = "Memo not saved";
    strings[202] = "Memo too long";
    // The refusals of a typed name.
    strings.resize(500);
    strings[490] = "NAME WITH A PATH";
    strings[491] = "NAME WITH A DRIVE";
    strings[492] = "NAME LEADING UP";
    strings[493] = "NAME WITH * OR ?";
  }

  // Screen text of a row from col, n cells (CP437 bytes).
  std::string at(int row, int col, int n) const { return row_bytes(pc->video, row, col, n); }
};

}  // namespace orx::test
