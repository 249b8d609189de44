#include "interchange/calendar_zones.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "interchange/calendar.h"
#include "interchange/dates.h"
#include "interchange/input_error.h"

namespace pw::interchange {
namespace {

constexpr short kEnd = ICAL_RECURRENCE_ARRAY_MAX;

// The last year libical works a zone out to when a time of the suite's years is converted:
// the later of that time's year and this year, and some years more.
int LastZoneYear() {
  return std::max(kLastYear + 1, icaltime_today().year) + 5;
}

bool Empty(const short* list) {
  return list[0] == kEnd;
}

int Count(const short* list, size_t size) {
  size_t n = 0;
  while (n < size && list[n] != kEnd) ++n;
  return static_cast<int>(n);
}

// Whether day `day` of `month` in `year` is a day the rule names: one of its month days
// (counted from the end when negative) and its weekday, the nth of the month when numbered.
bool RuleNames(const icalrecurrencetype& rule, int year, int month, int day) {
  const int days = DaysInMonth(year, month);
  if (!Empty(rule.by_month_day)) {
    bool named = false;
    for (int i = 0; i < ICAL_BY_MONTHDAY_SIZE && rule.by_month_day[i] != kEnd; ++i) {
      const int d = rule.by_month_day[i];
      named |= d == day || d == day - days - 1;
    }
    if (!named) return false;
  }
  if (Empty(rule.by_day)) return true;
  const int weekday = icalrecurrencetype_day_day_of_week(rule.by_day[0]);
  const int position = icalrecurrencetype_day_position(rule.by_day[0]);
  icaltimetype t = icaltime_null_date();
  t.year = year;
  t.month = month;
  t.day = day;
  if (icaltime_day_of_week(t) != weekday) return false;
  if (position > 0) return (day - 1) / 7 + 1 == position;
  if (position < 0) return (days - day) / 7 + 1 == -position;
  return true;
}

// The most changes a yearly rule of a zone makes from `start` to `last_year`: its years times
// the days of a year it names. Throws InputError at `line` for a rule real zones do not have,
// which libical might repeat for a long time, and for one that never comes.
long RuleChanges(const icalrecurrencetype& rule, icaltimetype start, int last_year, int line) {
  if (rule.freq != ICAL_YEARLY_RECURRENCE) {
    const char* freq = icalrecur_freq_to_string(rule.freq);
    throw InputError{line,
                     std::string("a time zone whose changes repeat other than yearly (FREQ=") +
                         (freq != nullptr ? freq : "?") + ")"};
  }
  const bool plain = Empty(rule.by_second) && Empty(rule.by_minute) && Empty(rule.by_hour) &&
                     Empty(rule.by_year_day) && Empty(rule.by_week_no) && Empty(rule.by_set_pos) &&
                     rule.rscale == nullptr && Count(rule.by_month, ICAL_BY_MONTH_SIZE) == 1 &&
                     Count(rule.by_day, ICAL_BY_DAY_SIZE) <= 1 && rule.interval >= 1;
  if (!plain) {
    throw InputError{line,
                     "a time zone rule other than one month with its day (BYMONTH with BYDAY or "
                     "BYMONTHDAY)"};
  }
  const int month = rule.by_month[0];
  if (month < 1 || month > 12 || start.year < 1) {
    throw InputError{line, "a time zone rule outside the calendar's months and years"};
  }
  // The Gregorian calendar repeats every 400 years: a rule that names no day in 400 of its
  // years never comes.
  bool comes = false;
  for (int k = 0; k < 400 && !comes; ++k) {
    const int year = start.year + k * rule.interval;
    if (year > 9999) break;  // libical writes years in four digits
    for (int day = 1; day <= DaysInMonth(year, month) && !comes; ++day) {
      comes = RuleNames(rule, year, month, day);
    }
  }
  if (!comes) throw InputError{line, "a time zone change that never comes"};
  if (start.year > last_year) return 1;
  // The days of a year it can name: one numbered weekday, at most five of a weekday, or its
  // month days (the start's day when it names none).
  const int month_days = Count(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
  int a_year = std::max(month_days, 1);
  if (!Empty(rule.by_day)) {
    a_year = icalrecurrencetype_day_position(rule.by_day[0]) != 0
                 ? 1
                 : std::min(5, month_days > 0 ? month_days : 5);
  }
  return (static_cast<long>(last_year - start.year) / rule.interval + 1) * a_year;
}

}  // namespace

icaltimetype TimeValue(icalproperty* time) {
  const icalvalue* value = time != nullptr ? icalproperty_get_value(time) : nullptr;
  if (value == nullptr) return icaltime_null_time();
  switch (icalvalue_isa(value)) {
    case ICAL_DATETIME_VALUE:
      return icalvalue_get_datetime(value);
    case ICAL_DATE_VALUE:
      return icalvalue_get_date(value);
    default:
      return icaltime_null_time();
  }
}

bool ConvertsYear(int year) {
  return year >= kFirstYear - 1 && year <= kLastYear + 1;
}

const icaltimezone* CalendarZones::ZoneOf(icalproperty* time) {
  icalparameter* param = icalproperty_get_first_parameter(time, ICAL_TZID_PARAMETER);
  const char* tzid = param != nullptr ? icalparameter_get_tzid(param) : nullptr;
  if (tzid == nullptr || *tzid == '\0') return nullptr;
  if (icaltimezone* own = icalcomponent_get_timezone(calendar_, tzid)) {
    Check(own);
    return own;
  }
  // The system's zones are read from its zone folder by name; names that could lead out of
  // it are refused as the calendar is read.
  if (const icaltimezone* zone = icaltimezone_get_builtin_timezone_from_tzid(tzid)) return zone;
  return icaltimezone_get_builtin_timezone(tzid);
}

void CalendarZones::Check(icaltimezone* zone) {
  if (!checked_.insert(zone).second) return;
  icalcomponent* vtimezone = icaltimezone_get_component(zone);
  if (vtimezone == nullptr) return;
  const auto at = lines_.find(vtimezone);
  const ZoneLines where = at != lines_.end() ? at->second : ZoneLines{};
  const int last_year = LastZoneYear();
  size_t rule = 0;
  long changes = 0;
  for (icalcomponent* part = icalcomponent_get_first_component(vtimezone, ICAL_ANY_COMPONENT);
       part != nullptr; part = icalcomponent_get_next_component(vtimezone, ICAL_ANY_COMPONENT)) {
    const icalcomponent_kind kind = icalcomponent_isa(part);
    if (kind != ICAL_XSTANDARD_COMPONENT && kind != ICAL_XDAYLIGHT_COMPONENT) continue;
    const icaltimetype start =
        TimeValue(icalcomponent_get_first_property(part, ICAL_DTSTART_PROPERTY));
    ++changes;
    for (icalproperty* p = icalcomponent_get_first_property(part, ICAL_ANY_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(part, ICAL_ANY_PROPERTY)) {
      const icalproperty_kind property = icalproperty_isa(p);
      if (property == ICAL_RDATE_PROPERTY) ++changes;
      if (property != ICAL_RRULE_PROPERTY) continue;
      const int line = rule < where.rule_lines.size() ? where.rule_lines[rule] : where.line;
      ++rule;
      if (icaltime_is_null_time(start)) continue;  // libical passes over such a part
      changes += RuleChanges(icalproperty_get_rrule(p), start, last_year, line);
      if (changes > kMaxZoneChanges) break;
    }
    if (changes > kMaxZoneChanges) break;
  }
  changes_ += changes;
  if (changes_ > kMaxZoneChanges) {
    throw InputError{where.line, "time zones that change more than " +
                                     std::to_string(kMaxZoneChanges) + " times"};
  }
}

}  // namespace pw::interchange
