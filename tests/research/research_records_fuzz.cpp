// libFuzzer target: any bytes as a profile's price and fundamental
// records and as screening bounds.
//
// The first 260 bytes are the price record, the next 655 the fundamental
// record (blanks where the input ends), the rest the bounds, eight bytes
// a double, GREATER and LESS of each row in turn.  Recalculation must
// leave every derived number field blank or a finite value, and the
// screening test must run on whatever the records hold.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "research/profile.h"
#include "research/screening.h"

namespace {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "research_records_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orx::Profile p;
  std::size_t at = 0;
  for (std::size_t i = 0; i < p.price.size() && at < size; ++i) p.price[i] = data[at++];
  for (std::size_t i = 0; i < p.fundamental.size() && at < size; ++i) p.fundamental[i] = data[at++];
  orx::ScreeningCriteria k;
  for (int r = 0; r < 2 * orx::criterion_count && at + 8 <= size; ++r, at += 8) {
    double v;
    std::memcpy(&v, data + at, sizeof v);
    if (std::isnan(v)) continue;
    (r % 2 ? k.less : k.greater)[static_cast<std::size_t>(r / 2)] = v;
  }
  k.match_all = size % 2 == 1;

  const orx::Profile before = p;
  orx::recalculate_profile(p);
  for (int n = 1; n <= orx::profile_field_count; ++n) {
    const std::optional<double> v = orx::profile_value(p, n);
    if (v) require(std::isfinite(*v), "a value that is not finite");
  }
  require(p.price.size() == before.price.size() && p.fundamental.size() == before.fundamental.size(),
          "a record changed its length");
  orx::security_passes(k, p.price, std::optional<orx::Bytes>(p.fundamental));
  orx::security_passes(k, p.price, std::nullopt);
  return 0;
}
