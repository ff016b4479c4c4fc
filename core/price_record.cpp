// The security-type table of the current-price record.
#include "core/price_record.h"

namespace orx {

// Compares the first two characters only; one-letter types need their blank, so "S" alone gives
// -1.
int security_type_index(std::string_view type_code) {
  for (std::size_t i = 0; i < security_type_codes.size(); ++i)
    if (type_code.substr(0, 2) == security_type_codes[i]) return static_cast<int>(i);
  return -1;
}

// The groups run parallel to security_type_codes: index 7, "BU", gives 2.
int display_group(int type_index) {
  static constexpr int groups[20] = {0, 0, 0, 0, 0, 1, 1, 2, 2, 0, 0, 3, 3, 3, 3, 3, 4, 4, 5, 5};
  return type_index >= 0 && type_index < 20 ? groups[type_index] : 0;
}

}  // namespace orx
