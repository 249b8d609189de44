// The dates of the suite's records: the DateKey of a day note's heading (month "/" day "/"
// two-digit year, years 80-99 being 1980-1999 and 00-79 2000-2079), the month and day that
// begin a reminder's heading, and the alarms that can ring.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "alarms/alarm_file.h"
#include "interchange/calendar.h"

namespace pw::interchange {

inline constexpr int kFirstYear = 1980;
inline constexpr int kLastYear = 2079;

// The year of a two-digit year as the suite keeps it.
int FullYear(int two_digits);

// The key text of a date, as the calendar writes it into a day note's heading.
std::string DateKeyOf(const Date& date);
// The date of a key text; nullopt for a text that is no DateKey of a real day.
std::optional<Date> ParseDateKey(std::string_view key);

struct ReminderHeading {
  int month = 0, day = 0;
  std::string description;  // after the day and its " - ", blanks at the end dropped
};
// The month and day a reminder is due on, read as the due test reads them, and what follows;
// nullopt when they are not a day of the year.
std::optional<ReminderHeading> ParseReminderHeading(std::string_view heading);
// The heading a reminder is given: month "/" day " - " description.
std::string ReminderHeadingOf(int month, int day, std::string_view description);

// Whether alarm k (from 0) can ring: Month 1-12, Day a day of that month, a two-digit Year,
// Hour 0-23 and Minutes 0-59.
bool CanRing(const alarms::AlarmTables& tables, int k);

}  // namespace pw::interchange
