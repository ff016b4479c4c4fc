#include "platform/devices.h"

namespace orx {

Devices::Devices(std::string start_dir) : start_dir_(std::move(start_dir)) {}
int Devices::load(const std::string&) { return 0; }
void Devices::parse(std::string_view) {}
int Devices::set(std::string_view, std::string_view, std::string*) { return -1; }
std::string Devices::value(std::string_view) const { return {}; }
bool Devices::is_set(std::string_view) const { return false; }
std::optional<std::string> Devices::drive_dir(int drive) const {
  if (drive == 2) return std::string("/");
  return std::nullopt;
}
PrinterTarget Devices::printer(int) const { return {}; }
DisplayAdapter Devices::adapter() const { return DisplayAdapter::Color; }
const std::vector<DeviceKey>& Devices::keys() {
  static const std::vector<DeviceKey> k;
  return k;
}
std::vector<std::string> split_command_words(std::string_view) { return {}; }

}  // namespace orx
