// The DOS clock and the BIOS timer tick.
//
// DOS gives the date and the time in whole seconds (hundredths on the
// side); the BIOS counts ticks, 18.2 a second, from midnight.  RealClock
// reads the system clock.  VirtualClock, for tests, moves only when the
// system waits or polls, by what it waits: a 30-second time-out in a test
// costs nothing.
#pragma once

#include <cstdint>

namespace orx {

struct DosDate {
  int year = 1980;  // full year
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 2;  // 0 = Sunday
};

struct DosTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// Ticks per day of the BIOS timer (18.2065 a second).
inline constexpr std::uint32_t ticks_per_day = 1573040;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DosDate date() const = 0;
  virtual DosTime time() const = 0;
  // BIOS tick count since midnight.
  virtual std::uint32_t ticks() const = 0;
  // An idle poll found nothing to do: let time pass.  The real clock does
  // nothing here (the front-end's poll already slept); the virtual clock
  // moves on by one tick.
  virtual void idle() = 0;
};

class RealClock final : public Clock {
 public:
  DosDate date() const override;
  DosTime time() const override;
  std::uint32_t ticks() const override;
  void idle() override {}
};

class VirtualClock final : public Clock {
 public:
  // Starts at the given local date and time.
  explicit VirtualClock(DosDate d = {1987, 6, 15, 1}, DosTime t = {9, 30, 0, 0});

  DosDate date() const override;
  DosTime time() const override;
  std::uint32_t ticks() const override;
  void idle() override { advance_ticks(1); }

  void set(DosDate d, DosTime t);
  void advance_ticks(std::uint64_t n) { elapsed_ticks_ += n; }
  void advance_seconds(double s);
  // Ticks the clock has moved since it was set.
  std::uint64_t elapsed_ticks() const { return elapsed_ticks_; }

 private:
  long long start_days_ = 0;   // days since 1970-01-01 of the start date
  long long start_ms_ = 0;     // milliseconds since that midnight
  std::uint64_t elapsed_ticks_ = 0;
  long long now_ms_since_midnight(long long* days) const;
};

}  // namespace orx
