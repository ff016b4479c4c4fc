// libFuzzer target: quote answers from any bytes, through the three
// parsers and into a price record.  The first byte picks the type index
// (some outside the table).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/price_record.h"
#include "online/quotes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orx;
  if (size == 0) return 0;
  const int type_index = static_cast<int>(data[0] % 24) - 2;
  const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
  Quote q;
  Bytes rec = blank_record(price_layout::length);
  if (parse_dow_jones(type_index, line, "03/19/90", "03/16/90", q) == 0)
    quote_to_price_record(type_index, q, rec);
  if (parse_compuserve(type_index, line, "03/19/90", q) == 0) quote_to_price_record(type_index, q, rec);
  if (parse_warner(type_index, line, q) == 0) quote_to_price_record(type_index, q, rec);
  if (rec.size() != price_layout::length) __builtin_trap();
  return 0;
}
