/*
 * Decides which alarms ring at a check and words them for display. DueMinute turns an alarm's
 * typed numbers into a local minute or rejects them, and DueAlarms holds that minute against the
 * span since the last check and the minutes already rung. Nothing is changed here: the caller
 * keeps both records up to date.
 */
#include "alarms/alarm_due.h"

#include <cstdio>

#include "platform/cp437.h"
#include "platform/posix/real_clock.h"

namespace pw::alarms {

namespace {

// The two digits the alarm list shows for a number, as its TwoDigits does for 0-99.
std::string Two(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

int64_t LocalMinute(int year, int month, int day, int hour, int minute) {
  // 1970-01-02 01:05 gives 1 * 1440 + 60 + 5 = 1505.
  return platform::DaysFromCivil(year, month, day) * 1440 + hour * 60 + minute;
}

std::optional<int64_t> DueMinute(const AlarmTables& tables, int index) {
  const AlarmDate& d = tables.AlarmDates[static_cast<size_t>(index)];
  const AlarmTime& t = tables.AlarmTimes[static_cast<size_t>(index)];
  // The year must be bounded before the century is chosen: 100 would otherwise pass as 2000 and -1
  // as 1999.
  if (d.Year < 0 || d.Year > 99 || t.Hour < 0 || t.Hour > 23 || t.Minutes < 0 || t.Minutes > 59)
    return std::nullopt;
  const int year = d.Year >= 80 ? 1900 + d.Year : 2000 + d.Year;
  // 1980 to 2079 lies within the years DOS can set, so this is the check of month and day.
  if (!platform::IsSettableDate(year, d.Month, d.Day)) return std::nullopt;
  return LocalMinute(year, d.Month, d.Day, t.Hour, t.Minutes);
}

std::vector<int> DueAlarms(const AlarmTables& tables, const RungMinutes& rung,
                           int64_t checked_through, int64_t now) {
  std::vector<int> due;
  for (int k = 0; k < kAlarmCount; ++k) {
    const std::optional<int64_t> minute = DueMinute(tables, k);
    // An alarm that has not rung holds no minute and so never matches here; one moved to another
    // minute can ring again.
    if (!minute || rung[static_cast<size_t>(k)] == minute) continue;
    // With now at 1800 and checked_through at 1000, minute 1080 is 720 late and still rings, while
    // 1079 is dropped.
    if (*minute > checked_through && *minute <= now && now - *minute <= kCatchUpMinutes)
      due.push_back(k);
  }
  return due;
}

std::string AlarmText(const AlarmTables& tables, int index) {
  const size_t i = static_cast<size_t>(index);
  const AlarmDate& d = tables.AlarmDates[i];
  const AlarmTime& t = tables.AlarmTimes[i];
  std::string text = Two(d.Month) + "/" + Two(d.Day) + "/" + Two(d.Year) + " " + Two(t.Hour) + ":" +
                     Two(t.Minutes);
  std::string note = tables.AlarmNotes[i];
  while (!note.empty() && note.back() == ' ') note.pop_back();
  if (note.empty()) return text;
  text += ' ';
  for (const char c : note) {
    // Plain char may be negative for bytes above 127, which would index before the table.
    const char16_t u = platform::kCp437ToUnicode[static_cast<unsigned char>(c)];
    if (u != 0) platform::AppendUtf8(text, u);
  }
  return text;
}

}  // namespace pw::alarms
