// Entry points not built yet: each does the least its caller needs.
#include "research/research.h"

namespace orx {

int load_company_names(System& /*s*/) {
  return 0;
}

int security_profile(System& /*s*/, int /*from_menu*/) {
  return 27;
}

int security_screening(System& /*s*/, int /*from_menu*/) {
  return 27;
}

}  // namespace orx
