/*
 * Gathers first and prints afterwards. Day notes, reminders and alarms are each turned into an
 * offset from the first day and put in that day's slot, and then the slots are written out in date
 * order. The order in which the three sources are gathered therefore sets the order of lines under
 * a day, except that alarms are held apart and sorted by time.
 */
#include "interchange/agenda.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "interchange/dates.h"
#include "interchange/text.h"

namespace pw::interchange {
namespace {

namespace chrono = std::chrono;

// A day past its month's end runs on into the next month, so February 29, 2027 would count as
// March 1; `index` below checks for that before calling this.
chrono::sys_days DaysOf(const Date& d) {
  return chrono::year_month_day{chrono::year{d.year}, chrono::month{static_cast<unsigned>(d.month)},
                                chrono::day{static_cast<unsigned>(d.day)}};
}

Date DateOf(chrono::sys_days days) {
  const chrono::year_month_day ymd{days};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// "Wednesday 12/16/2026", the suite's month-first order with the whole year.
std::string DayLine(chrono::sys_days days) {
  // Starts at Sunday because c_encoding() numbers Sunday 0.
  static const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  const Date d = DateOf(days);
  char text[48];
  std::snprintf(text, sizeof text, "%s %d/%d/%d", kWeekdays[chrono::weekday{days}.c_encoding()],
                d.month, d.day, d.year);
  return text;
}

// What one day shows, in the order it is printed.
struct DayItems {
  std::vector<std::string> lines;
  // Kept apart from `lines` because only alarms are sorted, with the minute as the key.
  std::vector<std::pair<int, std::string>> alarms;  // minute of the day, line
};

void AddRows(std::vector<std::string>& lines, const std::vector<std::string>& rows,
             const std::string& indent) {
  for (const std::string& row : rows) {
    // Tested after trimming, so that a row of blanks adds no line.
    const std::string_view text = TrimRight(row);
    if (!text.empty()) lines.push_back(indent + ToUtf8(text));
  }
}

}  // namespace

// The last day is left out of the count: from 12/16 with 3 days, the 16th to the 18th pass and the
// 19th does not.
bool InAgenda(std::string_view heading, const Date& from, int days) {
  const std::optional<Date> date = ParseDateKey(heading);
  if (!date) return false;
  const long n = (DaysOf(*date) - DaysOf(from)).count();
  return n >= 0 && n < days;
}

// `days` must not be negative, as it sizes the table of slots.
void PrintAgenda(const DataDir& dir, const Date& from, int days, std::ostream& out) {
  const chrono::sys_days first = DaysOf(from);
  // The slot of a date, or -1 outside the run: from 12/30/2026 with 5 days, 1/2/2027 gives 3.
  const auto index = [&](const Date& d) -> long {
    const chrono::year_month_day ymd{chrono::year{d.year},
                                     chrono::month{static_cast<unsigned>(d.month)},
                                     chrono::day{static_cast<unsigned>(d.day)}};
    if (!ymd.ok()) return -1;  // February 29 of a year that has none
    const long n = (DaysOf(d) - first).count();
    return n >= 0 && n < days ? n : -1;
  };
  // Only the days asked for are kept, so that a year of notes costs a look at each heading.
  std::vector<DayItems> shown(static_cast<size_t>(days));

  for (const DayNote& d : dir.day_notes) {
    const std::optional<Date> date = ParseDateKey(d.note.Heading.Text());
    if (!date) continue;
    const long n = index(*date);
    if (n < 0) continue;
    AddRows(shown[static_cast<size_t>(n)].lines, BodyRows(Body(d.note.Body), kDayNoteRow), "  ");
  }

  // A reminder is due on its month and day in every year.
  std::vector<std::string> reminder_lines;
  for (size_t slot = 0; slot < dir.reminders.size() && slot < kReminderSlots; ++slot) {
    const notes::NoteRecord& r = dir.reminders[slot];
    const std::optional<ReminderHeading> heading = ParseReminderHeading(r.Heading.Text());
    if (!heading) continue;
    // Each year the run touches is tried: for 12/30/2026 and 5 days, a January 2 reminder misses
    // in 2026 and lands in 2027.
    for (int year = from.year; year <= DateOf(first + chrono::days{days - 1}).year; ++year) {
      const long n = index({year, heading->month, heading->day});
      if (n < 0) continue;
      std::vector<std::string>& lines = shown[static_cast<size_t>(n)].lines;
      lines.push_back("  Reminder: " + ToUtf8(heading->description));
      AddRows(lines, BodyRows(Body(r.Body), kReminderRow), "    ");
    }
  }

  for (int k = 0; k < alarms::kAlarmCount; ++k) {
    if (!CanRing(dir.alarms, k)) continue;
    const alarms::AlarmDate& d = dir.alarms.AlarmDates[static_cast<size_t>(k)];
    const alarms::AlarmTime& t = dir.alarms.AlarmTimes[static_cast<size_t>(k)];
    const long n = index({FullYear(d.Year), d.Month, d.Day});
    if (n < 0) continue;
    const std::string note(Trim(dir.alarms.AlarmNotes[static_cast<size_t>(k)]));
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d", t.Hour, t.Minutes);
    // An alarm at 9:05 is stored under 545 and shown as 09:05.
    shown[static_cast<size_t>(n)].alarms.emplace_back(
        t.Hour * 60 + t.Minutes,
        std::string("  ") + time + " " + (note.empty() ? std::string("ALARM") : ToUtf8(note)));
  }

  for (int n = 0; n < days; ++n) {
    DayItems& day = shown[static_cast<size_t>(n)];
    if (day.lines.empty() && day.alarms.empty()) continue;
    // Stable, so alarms set for the same minute keep the order of their numbers.
    std::stable_sort(day.alarms.begin(), day.alarms.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    out << DayLine(first + chrono::days{n}) << '\n';
    for (const std::string& line : day.lines) out << line << '\n';
    for (const auto& alarm : day.alarms) out << alarm.second << '\n';
  }
}

}  // namespace pw::interchange
