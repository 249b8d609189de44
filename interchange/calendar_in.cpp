#include <libical/ical.h>

#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "interchange/calendar.h"
#include "interchange/calendar_zones.h"
#include "interchange/content_lines.h"
#include "interchange/input_error.h"

namespace pw::interchange {
namespace {

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// What libical is given of outside text is bounded, so that no calendar costs more than a
// bounded time and memory: each component inside a calendar is read on its own, and the
// calendar's time zones, kept while its components are read, are bounded together as one
// component is. libical takes some hundred bytes a line and time growing with the square of a
// line's length.
constexpr size_t kMaxComponentLines = 10000;
constexpr size_t kMaxLineBytes = 64 * 1024;

// A component directly inside a VCALENDAR.
struct Child {
  std::string name;  // upper case, as its BEGIN names it
  int line = 0;
  std::vector<std::pair<size_t, size_t>> parts;  // the byte ranges libical reads of it
  size_t lines = 0;
  std::vector<int> rule_lines;  // a time zone's RRULEs
};

// A VCALENDAR of the text: where it begins and what is in it.
struct CalendarBlock {
  int line = 0;
  std::vector<Child> children;
  size_t zone_lines = 0;
};

bool IsTextWeKeep(const std::string& name) {
  return name == "SUMMARY" || name == "DESCRIPTION" || name == "UID";
}

// The properties pwconvert reads, of events, to-dos and time zones; a line of any other may
// be left out of what libical reads.
bool IsRead(const std::string& name) {
  for (const char* read : {"BEGIN", "END", "SUMMARY", "DESCRIPTION", "UID", "DTSTART", "DUE",
                           "RRULE", "RDATE", "TZID", "TZOFFSETFROM", "TZOFFSETTO"}) {
    if (name == read) return true;
  }
  return false;
}

// A TZID libical would look up in the system's zone folder by name: no part of it may lead out
// of that folder.
bool LeadsOut(std::string_view tzid) {
  size_t start = 0;
  while (start <= tzid.size()) {
    size_t slash = tzid.find('/', start);
    if (slash == std::string_view::npos) slash = tzid.size();
    if (tzid.substr(start, slash - start) == "..") return true;
    start = slash + 1;
  }
  return false;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Checks the nesting of BEGIN and END with our own reader, which knows the lines, and the
// bounds of what libical is to read, before libical reads each component.
std::vector<CalendarBlock> FindCalendars(std::string_view text) {
  std::vector<CalendarBlock> blocks;
  std::vector<std::pair<std::string, int>> open;
  ContentLineReader reader(text);
  ContentLine line;
  while (reader.Next(line)) {
    for (const ContentParam& param : line.params) {
      if (param.name != "TZID") continue;
      for (const std::string& tzid : param.values) {
        if (LeadsOut(tzid)) throw InputError{line.line, "a time zone name with \"..\" in it"};
      }
    }
    const bool begins = line.name == "BEGIN";
    if (begins) {
      std::string name = Upper(line.value);
      if (open.empty()) {
        if (name != "VCALENDAR")
          throw InputError{line.line, "BEGIN:" + line.value + " outside a calendar"};
        blocks.push_back({line.line, {}, 0});
      } else if (open.size() == 1) {
        blocks.back().children.push_back({name, line.line, {}, 0, {}});
      }
      if (open.size() >= 8) throw InputError{line.line, "components nested too deep"};
      open.emplace_back(std::move(name), line.line);
    } else if (open.empty()) {
      throw InputError{line.line, "a line outside a calendar (BEGIN:VCALENDAR)"};
    }
    if (IsTextWeKeep(line.name) && line.value.size() > kMaxTextLength) {
      throw InputError{line.line, line.name + " is longer than " + std::to_string(kMaxTextLength) +
                                      " characters"};
    }
    if (open.size() >= 2) {
      CalendarBlock& block = blocks.back();
      Child& child = block.children.back();
      if (line.end - line.begin > kMaxLineBytes) {
        if (IsRead(line.name)) {
          throw InputError{
              line.line, line.name + " is longer than " + std::to_string(kMaxLineBytes) + " bytes"};
        }
      } else if (!child.parts.empty() && child.parts.back().second == line.begin) {
        child.parts.back().second = line.end;
      } else {
        child.parts.emplace_back(line.begin, line.end);
      }
      const bool zone = child.name == "VTIMEZONE";
      if (zone && line.name == "RRULE") child.rule_lines.push_back(line.line);
      if (++child.lines > kMaxComponentLines) {
        throw InputError{child.line, "a " + child.name + " of more than " +
                                         std::to_string(kMaxComponentLines) + " lines"};
      }
      if (zone && ++block.zone_lines > kMaxComponentLines) {
        throw InputError{child.line, "time zones of more than " +
                                         std::to_string(kMaxComponentLines) + " lines in all"};
      }
    }
    if (line.name == "END") {
      const std::string name = Upper(line.value);
      if (name != open.back().first) {
        throw InputError{line.line, "END:" + line.value + " where " + open.back().first +
                                        " of line " + std::to_string(open.back().second) +
                                        " should end"};
      }
      open.pop_back();
    }
  }
  if (!open.empty()) {
    throw InputError{open.back().second, open.back().first + " that does not end"};
  }
  return blocks;
}

// The child's text, as libical reads it.
Component Parse(std::string_view text, const Child& child) {
  std::string part;
  for (const auto& [begin, end] : child.parts) part.append(text.substr(begin, end - begin));
  Component c(icalparser_parse_string(part.c_str()));
  if (!c) throw InputError{child.line, "a " + child.name + " libical cannot read"};
  return c;
}

// The time of a DTSTART or DUE as the local clock shows it: a time in UTC or in a named zone
// is converted; a floating time or a date is taken as it is written, and so is a time far
// outside the suite's years, which no zone needs to be worked out for.
void LocalTime(icalproperty* property, CalendarZones& zones, InItem& item) {
  icaltimetype t = TimeValue(property);
  if (icaltime_is_null_time(t)) return;
  item.has_date = true;
  item.all_day = t.is_date != 0;
  if (!item.all_day) {
    if (const icaltimezone* zone = zones.ZoneOf(property)) t.zone = zone;
  }
  const bool utc = icaltime_is_utc(t) != 0;
  if (!item.all_day && t.zone != nullptr && (utc || ConvertsYear(t.year))) {
    const time_t when = icaltime_as_timet_with_zone(t, t.zone);
    std::tm local{};
    localtime_r(&when, &local);
    item.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    item.hour = local.tm_hour;
    item.minute = local.tm_min;
    return;
  }
  item.date = {t.year, t.month, t.day};
  item.hour = item.all_day ? 0 : t.hour;
  item.minute = item.all_day ? 0 : t.minute;
}

Date DayBefore(const Date& d) {
  icaltimetype t = icaltime_null_date();
  t.year = d.year;
  t.month = d.month;
  t.day = d.day;
  icaltime_adjust(&t, -1, 0, 0, 0);
  return {t.year, t.month, t.day};
}

// The last day of an event whose start `item` holds, when that is a later day than its first:
// from DTEND in local time as the start is, or from DURATION after the start. An all-day
// event's end is the day after its last; a timed event that ends at midnight ends the day
// before.
void LastDay(icalcomponent* c, CalendarZones& zones, InItem& item) {
  InItem end;
  if (icalproperty* dtend = icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY)) {
    LocalTime(dtend, zones, end);
  } else if (icalproperty* length = icalcomponent_get_first_property(c, ICAL_DURATION_PROPERTY)) {
    const icaldurationtype duration = icalproperty_get_duration(length);
    if (duration.is_neg != 0) return;
    icaltimetype t = item.all_day ? icaltime_null_date() : icaltime_null_time();
    t.year = item.date.year;
    t.month = item.date.month;
    t.day = item.date.day;
    t.hour = item.hour;
    t.minute = item.minute;
    t = icaltime_add(t, duration);
    end.has_date = true;
    end.all_day = item.all_day;
    end.date = {t.year, t.month, t.day};
    end.hour = t.hour;
    end.minute = t.minute;
  }
  if (!end.has_date) return;
  const Date last =
      end.all_day || (end.hour == 0 && end.minute == 0) ? DayBefore(end.date) : end.date;
  if (std::tie(last.year, last.month, last.day) >
      std::tie(item.date.year, item.date.month, item.date.day)) {
    item.last_day = last;
  }
}

std::string Text(const char* text) {
  return text != nullptr ? text : "";
}

// The text of the first error libical noted in a component or in the ones inside it.
std::string FirstError(icalcomponent* c) {
  if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY)) {
    return Text(icalproperty_get_xlicerror(p));
  }
  for (icalcomponent* inner = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT);
       inner != nullptr; inner = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT)) {
    std::string error = FirstError(inner);
    if (!error.empty()) return error;
  }
  return {};
}

InItem ItemOf(icalcomponent* c, const Child& child, CalendarZones& zones) {
  InItem item;
  item.line = child.line;
  item.component = child.name;
  if (icalcomponent_count_errors(c) > 0) {
    throw InputError{child.line, item.component + ": " + FirstError(c)};
  }
  const icalcomponent_kind kind = icalcomponent_isa(c);
  if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT) return item;
  item.uid = Text(icalcomponent_get_uid(c));
  item.summary = Text(icalcomponent_get_summary(c));
  item.description = Text(icalcomponent_get_description(c));
  if (kind == ICAL_VEVENT_COMPONENT) {
    item.kind = InItem::Kind::kEvent;
    LocalTime(icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY), zones, item);
    if (!item.has_date) throw InputError{child.line, "an event without a start (DTSTART)"};
    LastDay(c, zones, item);
    if (icalproperty* rule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY)) {
      const icalrecurrencetype recur = icalproperty_get_rrule(rule);
      item.yearly = recur.freq == ICAL_YEARLY_RECURRENCE && recur.interval <= 1;
      item.repeats = !item.yearly;
    }
  } else {
    item.kind = InItem::Kind::kTodo;
    LocalTime(icalcomponent_get_first_property(c, ICAL_DUE_PROPERTY), zones, item);
  }
  return item;
}

}  // namespace

std::vector<InItem> ReadCalendar(std::string_view text) {
  CheckText(text);
  std::vector<InItem> items;
  for (const CalendarBlock& block : FindCalendars(text)) {
    // The calendar's time zones first, wherever they stand: any time may name any of them.
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    if (!calendar) throw std::bad_alloc();
    std::unordered_map<icalcomponent*, ZoneLines> zone_lines;
    for (const Child& child : block.children) {
      if (child.name != "VTIMEZONE") continue;
      Component zone = Parse(text, child);
      if (icalcomponent_isa(zone.get()) != ICAL_VTIMEZONE_COMPONENT) continue;
      zone_lines[zone.get()] = {child.line, child.rule_lines};
      icalcomponent_add_component(calendar.get(), zone.release());
    }
    CalendarZones zones(calendar.get(), std::move(zone_lines));
    for (const Child& child : block.children) {
      if (child.name == "VTIMEZONE") continue;
      // Read apart from the calendar: its times find the calendar's zones through `zones`.
      const Component c = Parse(text, child);
      items.push_back(ItemOf(c.get(), child, zones));
    }
  }
  return items;
}

}  // namespace pw::interchange
