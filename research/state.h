// The state of the research subsystem: the security profile and screening.
#pragma once

namespace orx {

struct ResearchState {};

}  // namespace orx
