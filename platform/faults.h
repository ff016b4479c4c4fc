// Fault injection for the drives and the printer ports.
//
// Tests arm a countdown that makes the Nth disk operation of DosFs fail, as
// a floppy that goes bad, fills up or is pulled out would make it fail:
//
//   Faults f;
//   f.arm(3, FaultKind::DiskFull, fault_ops::write);
//   ... run the scenario ...
//   if (!f.fired()) break;   // N is past the scenario's last operation
//
// and rerun the same scenario with N = 1, 2, 3 ... until no fault fires.
// A transient fault fails only the Nth matching operation; a persistent
// one fails the Nth and every matching operation after it.  Operations can
// be narrowed to some kinds (a mask of fault_ops) and to Linux paths that
// contain a substring.
//
// The crash hook calls a function just before the Nth write reaches the
// disk (a crash test kills its child process there).  The printer seam
// switches a port off: its characters time out (all, or the first N).
//
// Counting is one branch when nothing is armed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace orx {

// The disk operations DosFs reports to the seam, as bits of a mask.
namespace fault_ops {
inline constexpr std::uint32_t open = 1u << 0;
inline constexpr std::uint32_t read = 1u << 1;    // a stream read (bytes or a line)
inline constexpr std::uint32_t write = 1u << 2;   // a stream write
inline constexpr std::uint32_t seek = 1u << 3;
inline constexpr std::uint32_t flush = 1u << 4;
inline constexpr std::uint32_t close = 1u << 5;
inline constexpr std::uint32_t rename = 1u << 6;
inline constexpr std::uint32_t remove = 1u << 7;
inline constexpr std::uint32_t make_dir = 1u << 8;
inline constexpr std::uint32_t stat = 1u << 9;    // exists, size, change directory
inline constexpr std::uint32_t find = 1u << 10;   // find-first (find-next reads no disk)
inline constexpr std::uint32_t sync = 1u << 11;   // sync_file
inline constexpr std::uint32_t space = 1u << 12;  // free-space query
// Given together with `open`: an open that may write ("r+", "w", "a"), so a
// test can make a medium refuse changes while it still reads.
inline constexpr std::uint32_t open_write = 1u << 13;
// Given together with `open` or `write`: the write-unit journal creating
// or appending to its own file (platform/journal.h).
inline constexpr std::uint32_t journal = 1u << 14;
// A write unit's held write laid on its file at the commit (or before a
// change that cannot be held): one run of consecutive bytes.
inline constexpr std::uint32_t apply = 1u << 15;
inline constexpr std::uint32_t any = 0xffffffffu;
}  // namespace fault_ops

// What an injected fault looks like to the caller.
enum class FaultKind {
  None,            // no fault
  IoError,         // critical error 1 "data no longer readable"
  DiskFull,        // a write that fails without a DOS error (error code 0)
  NotFound,        // DOS error 2
  PathNotFound,    // DOS error 3
  AccessDenied,    // DOS error 5
  WriteProtected,  // critical error 0
  DriveNotReady,   // critical error 2 "drive door open"
};

struct FaultPlan {
  int nth = 1;                    // 1 = the first matching operation
  bool persistent = false;        // also every matching operation after the Nth
  FaultKind kind = FaultKind::IoError;
  std::uint32_t ops = fault_ops::any;
  std::string name_contains;      // empty: any path
};

class Faults {
 public:
  // Arms a countdown (replacing one armed before) and zeroes the counters.
  void arm(FaultPlan plan);
  void arm(int nth, FaultKind kind, std::uint32_t ops = fault_ops::any, bool persistent = false,
           std::string name_contains = {}) {
    arm(FaultPlan{nth, persistent, kind, ops, std::move(name_contains)});
  }
  void disarm();
  bool armed() const { return armed_; }
  // Whether the armed fault has failed an operation since arm().
  bool fired() const { return fired_; }
  // Matching operations seen since arm() (the fault's candidates).
  int operations_seen() const { return seen_; }

  // Crash hook: `fn` is called just before the Nth operation of `ops`
  // (writes by default) since this call reaches the disk; once.  An empty
  // function removes the hook.
  void on_operation(int nth, std::function<void()> fn, std::uint32_t ops = fault_ops::write);

  // The printer seam.  chars < 0: the port is off, every character times
  // out; chars = N: the next N characters time out, then it is back on.
  // chars = 0 switches it on again.
  void switch_off_printer(int port, int chars = -1);
  // Called by PrinterPorts for each character: true when it must time out.
  bool printer_timeout(int port);

  // Called by DosFs before each disk operation; the fault to inject, or
  // FaultKind::None.
  FaultKind check(std::uint32_t op, std::string_view linux_path) {
    if (!armed_ && !hook_) return FaultKind::None;
    return check_slow(op, linux_path);
  }

 private:
  FaultKind check_slow(std::uint32_t op, std::string_view linux_path);

  bool armed_ = false;
  bool fired_ = false;
  int seen_ = 0;
  FaultPlan plan_;
  std::function<void()> hook_;
  int hook_nth_ = 0;
  int hook_seen_ = 0;
  std::uint32_t hook_ops_ = fault_ops::write;
  int printer_off_[3] = {0, 0, 0};
};

}  // namespace orx
