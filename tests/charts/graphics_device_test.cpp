// The graphics device layer: the font slots, the mailbox words, entering
// and leaving the workspace's graphics screen, suspend and resume around
// a hot key's window and the disk dialog, a companion's resume request.
#include <gtest/gtest.h>

#include <string>

#include "charts/charts.h"
#include "charts/graphics.h"
#include "app/app.h"
#include "desk/calculator.h"
#include "platform/headless.h"
#include "support/system_fixture.h"
#include "ui/keys.h"
#include "ui/window.h"

namespace orx {
namespace {

using test::SystemSetup;
using test::SystemTest;

// Writes one good font file of each of two kinds, a damaged one and a file that is no font, next
// to the shipped font. The dialog is a parameter so that a derived fixture can have the disk
// dialog really shown.
SystemSetup graphics_setup(test::Dialog dialog = test::Dialog::cancel) {
  SystemSetup u;
  u.shipped = {"micprint.fy"};
  u.files = {{"THIN.SET", std::string(256 * 8, '\x18')},
             {"ONE.ESI", std::string("\x08\x01\x41\x01\x00\xFF", 6)},
             {"BROKEN.FY", "FY 3 2\nCHAR 65\n#.#\n"},
             {"PICTURE.PCX", "not a font"}};
  // None of the start-up steps run; the fixture's SetUp prepares the display, the base window and
  // the graphics state by itself.
  u.steps = 0;
  u.dialog = dialog;
  return u;
}

class GraphicsDevice : public SystemTest {
 protected:
  explicit GraphicsDevice(SystemSetup u = graphics_setup()) : SystemTest(std::move(u)) {}
  void SetUp() override {
    init_display(*s);
    open_base_window(*s);
    init_graphics_state(*s);
  }
  void TearDown() override { EXPECT_TRUE(front.script_done()) << front.keys_left() << " keys left"; }

  // The workspace's graphics screen of an adapter, with a mark drawn on it.
  void enter(int adapter) {
    s->settings.graphics_code = adapter;
    // The adapter setting has to be in place before this call, as the driver's segment and mode
    // follow from it.
    install_graphics_driver(*s);
    enter_graphics(*s);
    // Something drawn by the test itself, so that a later comparison of pictures cannot pass on an
    // empty screen.
    s->pc.graphics.fill_rect(20, 20, 120, 60, 1);
    s->pc.graphics.line(0, 199, 319, 100, 3);
  }
  FarPointer vector(int n) { return s->pc.vectors.get(n); }
  // Reads the file behind the vectors, which lets a test see what was written out and not only
  // what is held in memory.
  std::string mailbox_bytes() const { return read(InterruptVectors::file_name); }
};

TEST_F(GraphicsDevice, load_font_returns_each_result) {
  // The rows run in order on the same slots, so each depends on those before. Slots 8 and -1 are
  // out of range, loading the same name again gives -2 whatever its case, a missing file gives -3
  // and a file that cannot be read as a font -4. After three failures slot 2 still takes thin.set.
  struct Case {
    int slot;
    const char* name;
    int result;
  };
  for (const Case c : {Case{0, "ibmrom", 0}, Case{0, "IBMROM", -2}, Case{8, "ibmrom", -1},
                       Case{-1, "micprint.fy", -1}, Case{1, "micprint.fy", 0}, Case{1, "MICPRINT.FY", -2},
                       Case{2, "missing.fy", -3}, Case{2, "PICTURE.PCX", -4}, Case{2, "BROKEN.FY", -4},
                       Case{2, "thin.set", 0}, Case{3, "one.esi", 0}}) {
    EXPECT_EQ(load_font(*s, c.slot, c.name), c.result) << c.slot << " " << c.name;
  }
  EXPECT_EQ(slot_font(*s, 1).width, 7);
  EXPECT_TRUE(slot_font(*s, 1).set('A', 2, 0));
  EXPECT_EQ(slot_font(*s, 2).height, 8);
  // Every row of this font is the byte 18 hex, which lights columns 3 and 4 of eight, for any
  // character and row.
  EXPECT_TRUE(slot_font(*s, 2).set('x', 3, 5));
  EXPECT_TRUE(slot_font(*s, 3).set('A', 7, 0));
  EXPECT_FALSE(s->charts.fonts[4].rom || s->charts.fonts[4].font) << "a failed load leaves its slot empty";

  // The options: results, and a negative argument keeps the setting.
  EXPECT_EQ(set_font_options(*s, 9, 1, 1, 1, 1), -1);
  // Slot 5 is in range but nothing was loaded into it.
  EXPECT_EQ(set_font_options(*s, 5, 1, 1, 1, 1), -2);
  EXPECT_EQ(set_font_options(*s, 1, 2, 1, 1, 1), -3);
  EXPECT_EQ(set_font_options(*s, 1, 1, 4, 2, 1), 0);
  // Only the vertical scale changes, from 2 to 3; the four settings around it stay as the call
  // before left them.
  EXPECT_EQ(set_font_options(*s, 1, -1, -1, 3, -1), 0);
  const FontOptions& o = s->charts.fonts[1].options;
  EXPECT_TRUE(o.magnified);
  EXPECT_EQ(o.x_scale, 4);
  EXPECT_EQ(o.y_scale, 3);
  EXPECT_EQ(o.spacing, 1);
}

TEST_F(GraphicsDevice, mailbox_words_through_a_workspace_and_the_end_of_the_run) {
  EXPECT_EQ(vector(0x64), (FarPointer{mailbox_signature, 0}));
  EXPECT_EQ(vector(0x63), (FarPointer{0, 0}));
  // Four bytes for vector 63 hex, all zero, then four for 64 hex with the signature ahead of the
  // segment. The length is given because of the null bytes.
  EXPECT_EQ(mailbox_bytes(), std::string("\0\0\0\0QZ\0\0", 8));
  enter(1);
  EXPECT_EQ(vector(0x64), (FarPointer{mailbox_signature, 1}));
  EXPECT_TRUE(s->charts.graphics_active);
  EXPECT_TRUE(s->pc.graphics.showing());
  EXPECT_EQ(s->pc.graphics.width(), 640);
  EXPECT_EQ(s->pc.graphics.palette(1), ega_color(25)) << "the workspace's palette";
  EXPECT_EQ(s->pc.graphics.palette(15), ega_color(63));
  // The top line: "Portfolio:" at the left, "Graphs/Charts" at the right.
  int left = 0, right = 0;
  // Counts lit pixels in two boxes of 100 by 16 at the top corners, the right one mirrored from
  // column 639. A minimum count shows that text is there without fixing the shape of its letters.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 100; ++x) {
      left += s->pc.graphics.pixel(x, y) != 0;
      right += s->pc.graphics.pixel(639 - x, y) != 0;
    }
  EXPECT_GT(left, 50);
  EXPECT_GT(right, 50);
  leave_graphics(*s);
  EXPECT_EQ(vector(0x64), (FarPointer{mailbox_signature, 0}));
  EXPECT_FALSE(s->pc.graphics.showing());
  // Leaving the graphics screen only clears the flag; this call at the end of the run also removes
  // the signature.
  leave_graphics_mailbox(*s);
  EXPECT_EQ(vector(0x64), (FarPointer{0, 0}));
}

TEST_F(GraphicsDevice, the_adapter_setting_gives_the_mode_size_and_colours) {
  struct Case {
    int adapter, width, height, colors;
    std::uint16_t segment;
  };
  for (const Case c : {Case{0, 320, 200, 4, 0xB800}, Case{1, 640, 350, 16, 0xA000}, Case{2, 640, 350, 4, 0xA000},
                       Case{3, 720, 348, 2, 0xB000}}) {
    enter(c.adapter);
    EXPECT_EQ(s->charts.driver.segment, c.segment) << c.adapter;
    EXPECT_EQ(s->pc.graphics.width(), c.width) << c.adapter;
    EXPECT_EQ(s->pc.graphics.height(), c.height) << c.adapter;
    EXPECT_EQ(s->pc.graphics.mode().colors, c.colors) << c.adapter;
    leave_graphics(*s);
  }
  // No graphics: the workspace is never entered.
  s->settings.graphics_code = 4;
  // No key is queued, so the call has to return without waiting for one.
  EXPECT_EQ(chart_screens(*s, 0), 27);
  EXPECT_FALSE(s->pc.graphics.showing());
  EXPECT_EQ(vector(0x64).segment, 0);
}

TEST_F(GraphicsDevice, a_suspend_without_graphics_changes_nothing) {
  write_at(*s, 5, 5, "text under no graphics");
  const std::string screen = screen_text(s->pc.video);
  const std::string mailbox = mailbox_bytes();
  // The version moves when the picture changes, so an equal number afterwards means that nothing
  // was drawn.
  const auto version = s->pc.graphics.version();
  suspend_graphics(*s);
  EXPECT_EQ(screen_text(s->pc.video), screen);
  EXPECT_EQ(mailbox_bytes(), mailbox);
  EXPECT_EQ(s->pc.graphics.version(), version);
  EXPECT_TRUE(s->charts.saved_text_area.empty()) << "nothing kept";
  EXPECT_EQ(s->charts.suspends, 0);
}

TEST_F(GraphicsDevice, suspend_and_resume_with_restore_give_the_same_bytes_on_every_adapter) {
  for (int adapter : {0, 1, 2, 3}) {
    SCOPED_TRACE(adapter);
    enter(adapter);
    // A copy of the pixels. Text mode writes over the same memory, so only a kept copy can show
    // that the resume brought all of it back.
    const auto picture = s->pc.graphics.pixels();
    suspend_graphics(*s);
    EXPECT_FALSE(s->charts.graphics_active);
    EXPECT_FALSE(s->pc.graphics.showing()) << "the text screen is shown";
    EXPECT_EQ(s->charts.saved_text_area.size(), saved_text_area_bytes);
    EXPECT_NE(s->pc.graphics.pixels(), picture) << "text mode wrote over the picture's memory";
    EXPECT_EQ(vector(0x64).segment, adapter == 3 ? 0 : 1) << "a Hercules card clears the flag";
    resume_graphics(*s, true);
    EXPECT_TRUE(s->charts.graphics_active);
    EXPECT_TRUE(s->pc.graphics.showing());
    EXPECT_EQ(s->pc.graphics.pixels(), picture);
    EXPECT_EQ(vector(0x64).segment, 1);
    leave_graphics(*s);
  }
}

TEST_F(GraphicsDevice, a_companion_request_brings_the_mode_back_and_is_reset) {
  enter(0);
  EXPECT_FALSE(poll_resume_request(*s));
  suspend_graphics(*s);
  // Plays the companion's part: it asks for the graphics mode by filling vector 63 hex with ones.
  s->pc.vectors.set(0x63, {0xFFFF, 0xFFFF});
  EXPECT_TRUE(poll_resume_request(*s));
  // Polling clears the request as it acts on it, so one request brings the mode back once.
  EXPECT_EQ(vector(0x63), (FarPointer{0, 0}));
  EXPECT_TRUE(s->charts.graphics_active);
  EXPECT_TRUE(s->pc.graphics.showing());
  // The byte is the blank of the text screen. This way back sets the mode but does not restore the
  // picture.
  EXPECT_EQ(s->pc.graphics.memory_byte(0), 0x20) << "without the kept picture";

  // And while the workspace waits for a key.
  s->pc.vectors.set(0x63, {0xFFFF, 0xFFFF});
  front.press(key::esc);
  EXPECT_EQ(workspace_key(*s), key::esc);
  EXPECT_EQ(vector(0x63), (FarPointer{0, 0}));
}

TEST_F(GraphicsDevice, a_hot_key_over_the_workspace_comes_back_to_the_same_picture) {
  install_calculator_hook(*s);
  // The key reader reaches the graphics layer only through these three hooks, so a test has to
  // connect them before a hot key can suspend the workspace.
  s->keys.hot_keys.graphics_active = [this] { return s->charts.graphics_active; };
  s->keys.hot_keys.suspend_graphics = [this] { suspend_graphics(*s); };
  s->keys.hot_keys.resume_graphics = [this] { resume_graphics(*s, true); };
  s->settings.graphics_code = 1;
  std::vector<std::uint8_t> picture;
  front.check([&](const VideoMemory&) {
    EXPECT_TRUE(s->pc.graphics.showing());
    // Drawn from inside the script, over the workspace's own picture. A workspace that merely drew
    // itself again would lose this rectangle, so equal pixels later prove a true restore.
    s->pc.graphics.fill_rect(100, 100, 200, 200, 5);
    picture = s->pc.graphics.pixels();
  });
  front.press(key::alt_c);
  front.check([&](const VideoMemory& v) {
    EXPECT_FALSE(s->pc.graphics.showing()) << "the calculator shows on the text screen";
    EXPECT_TRUE(s->keys.busy.calculator);
    EXPECT_NE(screen_text(v).find("ESC"), std::string::npos);
  });
  front.press(key::esc);
  front.check([&](const VideoMemory&) {
    EXPECT_TRUE(s->pc.graphics.showing());
    EXPECT_EQ(s->pc.graphics.pixels(), picture);
  });
  front.press(key::esc);
  EXPECT_EQ(chart_screens(*s, 0), key::esc);
  EXPECT_FALSE(s->pc.graphics.showing());
  EXPECT_EQ(vector(0x64), (FarPointer{mailbox_signature, 0}));
}

// A fixture of its own because the kind of dialog is fixed when the system is constructed.
class GraphicsDialog : public GraphicsDevice {
 protected:
  GraphicsDialog() : GraphicsDevice(graphics_setup(test::Dialog::screen)) {}
};

TEST_F(GraphicsDialog, the_disk_dialog_over_the_workspace_suspends_and_resumes) {
  s->keys.hot_keys.graphics_active = [this] { return s->charts.graphics_active; };
  s->keys.hot_keys.suspend_graphics = [this] { suspend_graphics(*s); };
  s->keys.hot_keys.resume_graphics = [this] { resume_graphics(*s, true); };
  enter(0);
  const auto picture = s->pc.graphics.pixels();
  front.check([&](const VideoMemory& v) {
    EXPECT_FALSE(s->pc.graphics.showing());
    EXPECT_NE(screen_text(v).find("D I S K   E R R O R"), std::string::npos);
  });
  front.type("C");
  // The dialog is called directly, as a failing disk operation would. The queued check sees it on
  // the text screen before the C answers it, and the graphics are back by the time it returns.
  EXPECT_EQ(s->files.dialog(false, "C:\\PRICE.CUR", "Drive not ready"), 'C');
  EXPECT_TRUE(s->pc.graphics.showing());
  EXPECT_EQ(s->pc.graphics.pixels(), picture);
}

}  // namespace
}  // namespace orx
