// The agenda for the shell: what the suite holds for a run of days, as a login shell or a
// status bar shows it. It reads the data folder and writes nothing.
#pragma once

#include <ostream>
#include <string_view>

#include "interchange/calendar.h"
#include "interchange/data_dir.h"

namespace pw::interchange {

// The longest run of days one agenda shows.
inline constexpr int kMaxAgendaDays = 36600;

// Prints, for each of `days` days from `from`, the date, then the day note's rows as lines
// (blanks at their ends and empty rows dropped), the reminders due that day and the alarms
// that ring that day with their time, in UTF-8; nothing for a day without any of them.
void PrintAgenda(const DataDir& dir, const Date& from, int days, std::ostream& out);

// Whether a day note's heading names one of the days the agenda shows, so that a reader keeps
// only those.
bool InAgenda(std::string_view heading, const Date& from, int days);

}  // namespace pw::interchange
