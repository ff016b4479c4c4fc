// The two colours every screen shares: text as it stands (7 on 0), and the
// field being edited or the list row under the cursor (15 on 4).
#pragma once

#include <cstdint>

namespace orx {

struct ColorPair {
  int fg = 7;
  int bg = 0;
  constexpr std::uint8_t attribute() const { return static_cast<std::uint8_t>(bg * 16 + fg); }
};

inline constexpr ColorPair normal_colors{7, 0};
inline constexpr ColorPair highlight_colors{15, 4};

}  // namespace orx
