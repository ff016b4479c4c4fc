// Chained quick-view function keys over the whole program: only one
// quick-view screen is open at a time, however long the chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/app.h"
#include "platform/headless.h"
#include "support/data_dir.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace orx {
namespace {

int open_windows(const System& s) {
  return static_cast<int>(std::count(s.windows.in_use.begin(), s.windows.in_use.end(),
                                     WindowTable::used_entry));
}

class FunctionKeyChain : public ::testing::Test {
 protected:
  FunctionKeyChain() {
    // The shipped data with the demo data set over it, as the run command lays it out.
    std::filesystem::copy(ORX_DEMO_DIR, data.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    pc = std::make_unique<Pc>(front, clock, data.path());
    sys = std::make_unique<System>(*pc);
    install_hooks(*sys);
  }

  // Records the open windows when the system next waits for a key.
  void count_windows(std::vector<int>& into) {
    front.check([this, &into](const VideoMemory&) { into.push_back(open_windows(*sys)); });
  }

  test::DataDir data;
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  std::unique_ptr<Pc> pc;
  std::unique_ptr<System> sys;
};

TEST_F(FunctionKeyChain, HundredsOfKeysKeepOneQuickViewScreenOpenAndEscLeavesTheTableAsItWas) {
  std::vector<int> at_menu, during, after;
  // The title's two pauses, then GROW chosen in the opening portfolio list.
  front.press(key::enter).press(key::enter).press(key::enter);
  count_windows(at_menu);
  // From the menu F5 opens the portfolio list; the chain starts there.
  front.press(key::f5);
  // Every screen that takes the keys: the lists (Shift-F5 in its
  // include-flag mode), the type table, the account list, the stand-ins of
  // F6 and F9, and the change and add forms (F3, F2) of the lists.
  const KeyCode chain[] = {key::f8, key::f5,       key::shift_f8, key::f7,   key::f8,
                           key::shift_f5, key::alt_k, key::f6,    key::f9,   key::f8,
                           key::f3,  key::f5,      key::f8,       key::f2,   key::f7,
                           key::f5,  key::f3,      key::f8};
  for (int round = 0; round < 20; ++round) {
    for (KeyCode k : chain) {
      count_windows(during);
      front.press(k);
    }
  }
  // Esc closes the last screen of the chain, the list that started it and
  // whatever form is left open; the menu then waits as it did before.
  for (int i = 0; i < 3; ++i) front.press(key::esc);
  count_windows(after);
  front.press(key::alt_q);

  EXPECT_EQ(run_program(*sys), 0);
  ASSERT_EQ(at_menu.size(), 1u);
  ASSERT_GT(during.size(), 300u);
  // The menu's windows, the list the chain started from, one quick-view
  // screen and a form or message box over it.
  const int most = *std::max_element(during.begin(), during.end());
  EXPECT_LE(most, at_menu[0] + 3) << "the window table grows with the chain";
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back(), at_menu[0]);
}

}  // namespace
}  // namespace orx
