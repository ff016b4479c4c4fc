// The state of the research subsystem: the security profile and screening.
#pragma once

namespace orx {

struct ResearchState {
  // Records of COMPANY.NAM, one per fundamental record written so far:
  // read at start-up, kept up to date by every profile save.
  int company_count = 0;
};

}  // namespace orx
