/*
 * Decides whether a disk operation fails and whether a printer character times out. The hook and
 * the fault plan filter and count operations separately. The hook runs first, so a plan it arms
 * already applies to the current operation. Printer ports keep their own counts, which arm() and
 * disarm() leave alone.
 */
#include "platform/faults.h"

#include <utility>

namespace orx {

void Faults::arm(FaultPlan plan) {
  plan_ = std::move(plan);
  armed_ = true;
  fired_ = false;
  seen_ = 0;
}

// The counters, fired_ and the hook stay, so a test can still read the result afterwards.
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

bool Faults::printer_timeout(int port) {
  if (port < 0 || port >= 3) return false;
  int& off = printer_off_[port];
  if (off < 0) return true;
  if (off > 0) {
    --off;
    return true;
  }
  return false;
}

FaultKind Faults::check_slow(std::uint32_t op, std::string_view linux_path) {
  if (hook_ && (op & hook_ops_) != 0 && ++hook_seen_ == hook_nth_) {
    // Once: taken out first, so the function may set a new hook.
    std::function<void()> fn = std::move(hook_);
    hook_ = nullptr;
    fn();
  }
  if (!armed_ || (op & plan_.ops) == 0) return FaultKind::None;
  if (!plan_.name_contains.empty() && linux_path.find(plan_.name_contains) == std::string_view::npos)
    return FaultKind::None;
  // Only operations that pass both filters count. With nth 3, a transient plan fails the third
  // match, a persistent one the third, fourth and so on.
  ++seen_;
  if (seen_ == plan_.nth || (plan_.persistent && seen_ > plan_.nth)) {
    fired_ = true;
    return plan_.kind;
  }
  return FaultKind::None;
}

}  // namespace orx
