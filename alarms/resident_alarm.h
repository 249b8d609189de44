// alarm, the resident alarm: a background process that wakes at each turn of the minute, reads
// alarm.dat from its data directory afresh and rings the alarms that have come due, as a desktop
// notification and a line in the user's system log.
#pragma once

#include "alarms/alarm_clock.h"
#include "alarms/alarm_due.h"
#include "platform/daemon.h"
#include "platform/desktop_notice.h"
#include "platform/handler_registry.h"

namespace pw::alarms {

struct ResidentAlarm {
  AlarmClock clock;
  platform::NoticeService& notices;
  platform::EventLog& log;
  RungMinutes rung{};
  int64_t checked_through = 0;  // the last local minute checked
};

// Rings alarm `index`: the log line first, so that it is written whatever the desktop does.
void Ring(ResidentAlarm& alarm, const AlarmTables& tables, int index);

// The check at real time `real_ns`: rings what has come due since the last check.
void CheckAlarms(ResidentAlarm& alarm, int64_t real_ns);

// Checks at each turn of the minute, and at once when the clock is set or the machine wakes,
// until a stop is asked for (SIGTERM or SIGINT).
void RunResident(ResidentAlarm& alarm, platform::Wakeups& wakeups);

// The program: refuses a second copy, goes into the background, registers its two handlers and
// returns to its caller once they are registered; the background process runs until SIGTERM
// and then takes its handlers out again. Returns the exit code for the caller.
int StartResidentAlarm(const platform::Configuration& config);

}  // namespace pw::alarms
