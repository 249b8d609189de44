#include "alarms/resident_alarm.h"

#include <algorithm>

namespace pw::alarms {

namespace {

// The real moment of the next turn of the local minute.
int64_t NextMinuteAt(const AlarmClock& clock) {
  const int64_t now = RealNowNs();
  return std::max<int64_t>(clock.RealAt(AlarmClock::NextMinute(clock.Local(now)), now), 1);
}

}  // namespace

void Ring(ResidentAlarm& alarm, const AlarmTables& tables, int index) {
  const std::string text = AlarmText(tables, index);
  alarm.log.Line("ALARM " + text);
  platform::DesktopNotice notice;
  notice.app_name = "Planwick alarm";
  notice.icon = "appointment-soon";
  notice.summary = "ALARM";
  notice.body = text;
  notice.critical = true;
  notice.sound_name = "alarm-clock-elapsed";
  if (const auto why = alarm.notices.Show(notice))
    alarm.log.Line("ALARM " + text + " not shown on the desktop: " + *why, true);
}

void CheckAlarms(ResidentAlarm& alarm, int64_t real_ns) {
  const int64_t now = AlarmClock::MinuteOf(alarm.clock.Local(real_ns));
  // A missing or unreadable file holds no alarms.
  AlarmTables tables;
  if (!ReadAlarms(tables)) tables = AlarmTables{};
  for (const int k : DueAlarms(tables, alarm.rung, alarm.checked_through, now)) {
    Ring(alarm, tables, k);
    alarm.rung[static_cast<size_t>(k)] = DueMinute(tables, k);
  }
  // After the clock was set back, the minutes from there on are checked again; the alarms that
  // rang at them do not ring twice.
  alarm.checked_through = now;
}

void RunResident(ResidentAlarm& alarm, platform::Wakeups& wakeups) {
  // A change of the clock wakes the wait, so the next turn of the minute is found anew.
  while (wakeups.WaitUntil(NextMinuteAt(alarm.clock)) == platform::Wakeups::Wake::kTime)
    CheckAlarms(alarm, RealNowNs());
}

}  // namespace pw::alarms
