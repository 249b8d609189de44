// When an alarm of alarm.dat is due. Moments are counted in local minutes: whole minutes of the
// local date and time since 1970-01-01 00:00.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "alarms/alarm_file.h"

namespace pw::alarms {

// A minute missed while the computer slept still rings on waking when it is no later than this.
inline constexpr int64_t kCatchUpMinutes = 12 * 60;

int64_t LocalMinute(int year, int month, int day, int hour, int minute);

// The minute alarm `index` (0 for alarm 1) rings at: Month 1-12, Day a day of that month, Year
// two digits (80-99 for 1980-1999, 00-79 for 2000-2079), Hour 0-23 and Minutes 0-59. Any
// other alarm, an all-zero one included, never rings.
std::optional<int64_t> DueMinute(const AlarmTables& tables, int index);

// For each alarm, the minute it last rang at.
using RungMinutes = std::array<std::optional<int64_t>, kAlarmCount>;

// The alarms (indexes, in order) that ring at the check at `now`, when every minute up to and
// including `checked_through` has been checked already: those whose minute has come since,
// at most kCatchUpMinutes late, and that have not rung at that minute before.
std::vector<int> DueAlarms(const AlarmTables& tables, const RungMinutes& rung,
                           int64_t checked_through, int64_t now);

// The date and time of an alarm as the alarm list shows them, "MM/DD/YY HH:MM", and its note
// turned from code page 437 into UTF-8, after a blank when there is one.
std::string AlarmText(const AlarmTables& tables, int index);

}  // namespace pw::alarms
