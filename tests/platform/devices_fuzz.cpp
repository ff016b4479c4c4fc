// libFuzzer target: any text as DEVICES.DAT parses without a crash, and
// every look-up stays well-formed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/devices.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orx::Devices d("/start");
  d.parse(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int drive = 0; drive < 26; ++drive) {
    const auto dir = d.drive_dir(drive);
    if (dir && (dir->empty() || dir->front() != '/')) __builtin_trap();
  }
  for (int port = 0; port < 3; ++port) {
    const orx::PrinterTarget t = d.printer(port);
    if (t.kind == orx::PrinterTarget::Kind::Command && t.argv.empty()) __builtin_trap();
  }
  (void)d.adapter();
  return 0;
}
