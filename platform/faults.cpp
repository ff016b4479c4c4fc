#include "platform/faults.h"

namespace orx {

void Faults::arm(FaultPlan plan) {
  plan_ = std::move(plan);
  armed_ = true;
  fired_ = false;
  seen_ = 0;
}

void Faults::disarm() { armed_ = false; }

void Faults::on_operation(int nth, std::function<void()> fn, std::uint32_t ops) {
  hook_ = std::move(fn);
  hook_nth_ = nth;
  hook_seen_ = 0;
  hook_ops_ = ops;
}

void Faults::switch_off_printer(int port, int chars) {
  if (port >= 0 && port < 3) printer_off_[port] = chars;
}

bool Faults::printer_timeout(int) { return false; }

FaultKind Faults::check_slow(std::uint32_t, std::string_view) { return FaultKind::None; }

}  // namespace orx
