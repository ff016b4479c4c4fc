// libFuzzer target: history day lines from any bytes, through the day
// parsers of the three services.  The first byte picks the
// type index of a Warner line (some outside the table).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/numbers.h"
#include "prices/history_download.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orx;
  if (size == 0) return 0;
  const int type_index = static_cast<int>(data[0] % 24) - 2;
  const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
  for (const auto& d : {parse_dow_jones_day(line, true), parse_dow_jones_day(line, false),
                        parse_compuserve_day(line), parse_warner_day(type_index, line)}) {
    if (!d) continue;
    // A day the parsers give is a real date with a close.
    if (!(d->values.close > 0) || !is_valid_date_text(d->date))
      __builtin_trap();
  }
  history_date_of_number(line);
  history_date_number(line);
  return 0;
}
