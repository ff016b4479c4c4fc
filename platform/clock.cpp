/*
 * Supplies the date, the time of day and the BIOS tick count, either from the system's local time
 * or from a simulated clock. The simulated clock stores a start day, a start millisecond and the
 * ticks elapsed since; each reading is worked out from these three, so date, time and ticks agree.
 * Both clocks turn milliseconds since midnight into ticks with the same function. Setting the
 * simulated clock discards its elapsed ticks.
 */
#include "platform/clock.h"

#include <ctime>

namespace orx {
namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long long days_from_civil(int y, int m, int d) {
  // January and February count as the end of the year before, which puts the leap day last in the
  // year.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the count of days from 0000-03-01 to 1970-01-01, so that 1970-01-01 gives 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

DosDate civil_from_days(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  DosDate out;
  out.year = static_cast<int>(y + (m <= 2));
  out.month = static_cast<int>(m);
  out.day = static_cast<int>(d);
  // 1970-01-01 was a Thursday.
  const long long w = ((z - 719468) % 7 + 7 + 4) % 7;
  out.weekday = static_cast<int>(w);
  return out;
}

constexpr double ticks_per_second = 1193180.0 / 65536.0;

// The fraction is cut off. 23:59:59.999 comes to 1573040, which the modulo turns into 0, so the
// result stays below ticks_per_day.
std::uint32_t ticks_of(long long ms_since_midnight) {
  return static_cast<std::uint32_t>(static_cast<double>(ms_since_midnight) / 1000.0 *
                                    ticks_per_second) %
         ticks_per_day;
}

}  // namespace

DosDate RealClock::date() const {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return DosDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday};
}

DosTime RealClock::time() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  return DosTime{tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ts.tv_nsec / 10000000)};
}

std::uint32_t RealClock::ticks() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  // Built from local hours, not from the raw seconds, so the count restarts at local midnight.
  const long long ms = (tm.tm_hour * 3600LL + tm.tm_min * 60LL + tm.tm_sec) * 1000LL +
                       ts.tv_nsec / 1000000;
  return ticks_of(ms);
}

VirtualClock::VirtualClock(DosDate d, DosTime t) { set(d, t); }

void VirtualClock::set(DosDate d, DosTime t) {
  // The weekday in d is not used; date() derives it from the day count.
  start_days_ = days_from_civil(d.year, d.month, d.day);
  start_ms_ = ((t.hour * 60LL + t.minute) * 60LL + t.second) * 1000LL + t.hundredths * 10LL;
  elapsed_ticks_ = 0;
}

void VirtualClock::advance_seconds(double s) {
  // Rounded to the nearest whole tick: 1 second is 18 ticks, which read back as 988 ms.
  elapsed_ticks_ += static_cast<std::uint64_t>(s * ticks_per_second + 0.5);
}

long long VirtualClock::now_ms_since_midnight(long long* days) const {
  const long long elapsed_ms =
      static_cast<long long>(static_cast<double>(elapsed_ticks_) * 1000.0 / ticks_per_second);
  const long long total = start_ms_ + elapsed_ms;
  *days = start_days_ + total / 86400000LL;
  // Whole days go to *days and the rest is returned, so passing midnight moves the date on.
  return total % 86400000LL;
}

DosDate VirtualClock::date() const {
  long long days = 0;
  now_ms_since_midnight(&days);
  return civil_from_days(days);
}

DosTime VirtualClock::time() const {
  long long days = 0;
  const long long ms = now_ms_since_midnight(&days);
  return DosTime{static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                 static_cast<int>(ms / 1000 % 60), static_cast<int>(ms / 10 % 100)};
}

std::uint32_t VirtualClock::ticks() const {
  long long days = 0;
  return ticks_of(now_ms_since_midnight(&days));
}

}  // namespace orx
