// libFuzzer target: any bytes as a font file of each kind read without a
// crash, and a font that was read has every row inside its width.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  using Reader = bool (*)(std::string_view, orx::Font&);
  for (const Reader read : {Reader{orx::read_fy_font}, Reader{orx::read_set_font}, Reader{orx::read_esi_font}}) {
    orx::Font f;
    if (!read(bytes, f)) continue;
    if (f.width < 1 || f.width > 16 || f.height < 1 || f.height > 32) __builtin_trap();
    if (f.rows.size() != 256u * static_cast<unsigned>(f.height)) __builtin_trap();
    for (const std::uint16_t row : f.rows)
      if (f.width < 16 && (row & (0xFFFFu >> f.width)) != 0) __builtin_trap();
    (void)f.set(255, f.width - 1, f.height - 1);
  }
  return 0;
}
