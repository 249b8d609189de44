// Events in iCalendar, through libical: the suite's day notes, reminders and alarms going out,
// and the events and to-dos of any calendar coming in.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace pw::interchange {

struct Date {
  int year = 0, month = 0, day = 0;
  bool operator==(const Date&) const = default;
};

// Days in a month of a year (0 for a month outside 1-12).
int DaysInMonth(int year, int month);

struct OutEvent {
  std::string uid;
  Date date;
  bool timed = false;  // at hour:minute of the local time wherever it is shown, else all day
  int hour = 0, minute = 0;
  bool yearly = false;
  bool display_alarm = false;  // rings at its start
  std::string summary;         // UTF-8; empty: none
  std::string description;
  std::string alarm_text;  // the display alarm's text
};

// A calendar holding the events, CR LF ended; every event is stamped with `stamp`.
std::string CalendarText(const std::vector<OutEvent>& events, std::time_t stamp);

struct InItem {
  enum class Kind { kEvent, kTodo, kOther };
  Kind kind = Kind::kOther;
  std::string component;  // VEVENT, VTODO, VJOURNAL ...
  int line = 0;           // where it begins
  std::string uid, summary, description;
  // The start of an event or the due date of a to-do, in local time.
  bool has_date = false;
  bool all_day = false;
  Date date;
  int hour = 0, minute = 0;
  Date last_day;         // an event's last day when it ends on a later day than it starts
  bool yearly = false;   // repeats every year
  bool repeats = false;  // repeats in some other way
};

// The events, to-dos and other items of every calendar in the text (time zones left out).
// Throws InputError for text that is not UTF-8, lines outside a calendar, components that do
// not end or end wrongly, a property libical cannot read, an event without a start, or a text
// we keep longer than kMaxTextLength.
std::vector<InItem> ReadCalendar(std::string_view text);

}  // namespace pw::interchange
