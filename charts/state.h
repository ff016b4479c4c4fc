// The state of the charts subsystem: the graphics device, the fonts, the
// chart workspace.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/font.h"

namespace orx {

// One of the eight font slots: empty, or a font with its options.
struct FontSlot {
  bool rom = false;          // the adapter's ROM font (no file)
  std::optional<Font> font;  // a font read from a file
  FontOptions options;
};

// The adapter's table of drawing primitives as install_graphics_driver
// chose it: the adapter, its video segment and bytes per pixel row.
struct GraphicsDriver {
  int adapter = 4;  // the graphics code: 0 CGA .. 3 Hercules, 4 none
  std::uint16_t segment = 0;
  int bytes_per_row = 0;
};

struct ChartsState {
  bool graphics_active = false;  // a graphics screen is shown
  int mode_index = 0;            // 0..4, chosen in the graphics settings window
  std::array<FontSlot, 8> fonts;
  GraphicsDriver driver;
  // What text mode overwrote at the last suspend; empty when none is kept.
  std::vector<std::uint8_t> saved_text_area;
  int suspends = 0;  // suspends that saved a picture (tests)
};

}  // namespace orx
