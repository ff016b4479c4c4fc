// The start-up step of the research subsystem.
#include "portfolio/master_io.h"
#include "research/profile.h"
#include "research/research.h"

namespace orx {

int load_company_names(System& s) {
  master::RecordFile f(s, master::portfolio_path(s, "COMPANY.NAM"),
                       static_cast<int>(company_name_length));
  const int total = f.record_total();
  if (total < 0) return -1;
  s.research.company_count = total;
  return 0;
}

}  // namespace orx
