/*
 * Converts real time to the alarm's local time and back, in nanoseconds. The factory turns the
 * configuration into offsets that Local adds to a real time; without a set start, Local asks the
 * system for the zone offset of that moment. RealAt works back through Local's reading of the
 * present.
 */
#include "alarms/alarm_clock.h"

#include <chrono>
#include <ctime>

#include "platform/posix/real_clock.h"

namespace pw::alarms {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
constexpr int64_t kNsPerMinute = 60 * kNsPerSecond;
constexpr int64_t kNsPerDay = 86'400 * kNsPerSecond;

// Rounds down where C++ division rounds toward zero: -1 by 60 gives -1, not 0, so times before
// 1970 fall into the right second and minute.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

}  // namespace

int64_t RealNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::optional<AlarmClock> AlarmClock::FromConfiguration(const platform::Configuration& config,
                                                        int64_t real_now_ns, std::string& error) {
  AlarmClock clock;
  clock.day_offset_ns_ = config.day_offset.value_or(0) * kNsPerDay;
  if (!config.clock_text.empty()) {
    const std::optional<platform::DateTime>& t = config.clock;
    if (!t) {
      error = "PLANWICK_CLOCK must be YYYY-MM-DDTHH:MM:SS, not '" + config.clock_text + "'";
      return std::nullopt;
    }
    const int64_t local_start = (platform::DaysFromCivil(t->year, t->month, t->day) * 86'400 +
                                 t->hour * 3600 + t->minute * 60 + t->second) *
                                kNsPerSecond;
    // Only the difference is kept, so the clock runs on from the set moment; Local still adds the
    // day offset to it.
    clock.fixed_offset_ns_ = local_start - real_now_ns;
  }
  return clock;
}

std::optional<AlarmClock> AlarmClock::FromEnvironment(int64_t real_now_ns, std::string& error) {
  return FromConfiguration(platform::Configuration::Read(), real_now_ns, error);
}

int64_t AlarmClock::Local(int64_t real_ns) const {
  if (fixed_offset_ns_) return real_ns + *fixed_offset_ns_ + day_offset_ns_;
  const time_t seconds = static_cast<time_t>(FloorDiv(real_ns, kNsPerSecond));
  tm local{};
  localtime_r(&seconds, &local);
  return real_ns + static_cast<int64_t>(local.tm_gmtoff) * kNsPerSecond + day_offset_ns_;
}

int64_t AlarmClock::RealAt(int64_t local_ns, int64_t real_now_ns) const {
  // With 10:00 showing now, 10:05 lies 300 s after real_now_ns, by the offset in force now.
  return real_now_ns + (local_ns - Local(real_now_ns));
}

int64_t AlarmClock::NextMinute(int64_t local_ns) {
  // Strictly later than local_ns: exactly 120 s gives 180 s.
  return (FloorDiv(local_ns, kNsPerMinute) + 1) * kNsPerMinute;
}

int64_t AlarmClock::MinuteOf(int64_t local_ns) {
  return FloorDiv(local_ns, kNsPerMinute);
}

}  // namespace pw::alarms
