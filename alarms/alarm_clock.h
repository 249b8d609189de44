// The resident alarm's clock: local time from the real clock, moved by PLANWICK_DAY_OFFSET
// days, or, when PLANWICK_CLOCK is set, starting at that moment and running on in real time.
// Times are nanoseconds; "local" counts the local date and time as if it were UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/configuration.h"

namespace pw::alarms {

class AlarmClock {
 public:
  // From the configuration's PLANWICK_CLOCK and PLANWICK_DAY_OFFSET (a day offset that is no
  // whole number counts as none), at real time `real_now_ns`; nullopt (with the reason) for a
  // malformed PLANWICK_CLOCK.
  static std::optional<AlarmClock> FromConfiguration(const platform::Configuration& config,
                                                     int64_t real_now_ns, std::string& error);
  // The same from the configuration of the environment as it is now.
  static std::optional<AlarmClock> FromEnvironment(int64_t real_now_ns, std::string& error);

  int64_t Local(int64_t real_ns) const;
  // The real time at which the local clock, read at `real_now_ns`, will show `local_ns`.
  int64_t RealAt(int64_t local_ns, int64_t real_now_ns) const;

  static int64_t NextMinute(int64_t local_ns);
  static int64_t MinuteOf(int64_t local_ns);

 private:
  std::optional<int64_t> fixed_offset_ns_;  // local minus real, when started at a set moment
  int64_t day_offset_ns_ = 0;
};

// CLOCK_REALTIME in nanoseconds.
int64_t RealNowNs();

}  // namespace pw::alarms
