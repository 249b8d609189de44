// The time zones an outside calendar's times name, found without letting a name reach a file
// and used only within bounds. libical works out a zone's changes by repeating each of its rules
// from the rule's start to some years ahead, so a zone that changes every second, or whose rule
// never comes, would run without end; such a zone is refused with its line instead.
#pragma once

#include <libical/ical.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pw::interchange {

// Where a calendar's own time zone stands in the text.
struct ZoneLines {
  int line = 0;                 // its BEGIN:VTIMEZONE
  std::vector<int> rule_lines;  // its RRULEs, in order
};

// The most changes of all the zones a calendar uses, from their first to a few years past the
// suite's last year: real zones have about two a year.
inline constexpr long kMaxZoneChanges = 20000;

class CalendarZones {
 public:
  // `calendar` holds the calendar's own VTIMEZONEs; `lines` says where each stands.
  CalendarZones(icalcomponent* calendar, std::unordered_map<icalcomponent*, ZoneLines> lines)
      : calendar_(calendar), lines_(std::move(lines)) {}

  // The zone the time's TZID parameter names: one of the calendar's own, else the system's
  // zone of that name; null for a time without TZID or a name no zone has. Throws InputError
  // when the calendar's own zone is beyond the bounds.
  const icaltimezone* ZoneOf(icalproperty* time);

 private:
  void Check(icaltimezone* zone);

  icalcomponent* calendar_;
  std::unordered_map<icalcomponent*, ZoneLines> lines_;
  std::unordered_set<const icaltimezone*> checked_;
  long changes_ = 0;
};

// The value of a DTSTART, DUE or other time property as it is written, without a zone: a date,
// a date with a time, or the null time for any other value.
icaltimetype TimeValue(icalproperty* time);

// The years in which a calendar's times are turned into local time; a time outside them is
// taken as written.
bool ConvertsYear(int year);

}  // namespace pw::interchange
