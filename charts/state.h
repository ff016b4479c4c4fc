// The state of the charts subsystem: the graphics device, the fonts, the
// chart workspace.
#pragma once

namespace orx {

struct ChartsState {
  bool graphics_active = false;  // a graphics screen is shown
};

}  // namespace orx
