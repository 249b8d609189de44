#include <libical/ical.h>

#include <memory>
#include <string>
#include <tuple>

#include "interchange/calendar.h"
#include "interchange/content_lines.h"
#include "interchange/input_error.h"

namespace pw::interchange {
namespace {

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// A VCALENDAR of the text: where it lies, and the line of each component directly in it.
struct CalendarBlock {
  int line = 0;
  size_t begin = 0, end = 0;
  std::vector<int> child_lines;
};

bool IsTextWeKeep(const std::string& name) {
  return name == "SUMMARY" || name == "DESCRIPTION" || name == "UID";
}

// Checks the nesting of BEGIN and END with our own reader, which knows the lines, before
// libical reads each calendar.
std::vector<CalendarBlock> FindCalendars(std::string_view text) {
  std::vector<CalendarBlock> blocks;
  std::vector<std::pair<std::string, int>> open;
  ContentLineReader reader(text);
  ContentLine line;
  while (reader.Next(line)) {
    if (line.name == "BEGIN") {
      std::string name = line.value;
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (open.empty()) {
        if (name != "VCALENDAR")
          throw InputError{line.line, "BEGIN:" + line.value + " outside a calendar"};
        blocks.push_back({line.line, line.begin, 0, {}});
      } else if (open.size() == 1) {
        blocks.back().child_lines.push_back(line.line);
      }
      if (open.size() >= 8) throw InputError{line.line, "components nested too deep"};
      open.emplace_back(std::move(name), line.line);
      continue;
    }
    if (open.empty()) throw InputError{line.line, "a line outside a calendar (BEGIN:VCALENDAR)"};
    if (line.name == "END") {
      std::string name = line.value;
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (name != open.back().first) {
        throw InputError{line.line, "END:" + line.value + " where " + open.back().first +
                                        " of line " + std::to_string(open.back().second) +
                                        " should end"};
      }
      open.pop_back();
      if (open.empty()) blocks.back().end = line.end;
      continue;
    }
    if (IsTextWeKeep(line.name) && line.value.size() > kMaxTextLength) {
      throw InputError{line.line, line.name + " is longer than " + std::to_string(kMaxTextLength) +
                                      " characters"};
    }
  }
  if (!open.empty()) {
    throw InputError{open.back().second, open.back().first + " that does not end"};
  }
  return blocks;
}

// The time as the local clock shows it: a time in UTC or in a named zone is converted; a
// floating time or a date is taken as it is written.
void LocalTime(icaltimetype t, InItem& item) {
  item.has_date = true;
  item.all_day = t.is_date != 0;
  if (!item.all_day && (t.zone != nullptr || icaltime_is_utc(t))) {
    const time_t when = icaltime_as_timet_with_zone(
        t, t.zone != nullptr ? t.zone : icaltimezone_get_utc_timezone());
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

// The day an event that began at `item`'s start ends on, when that is a later day: an all-day
// event's end is the day after its last, a timed event that ends at midnight ends the day
// before. DTEND or DURATION, in the start's zone.
void LastDay(icalcomponent* c, const icaltimetype& start, InItem& item) {
  icaltimetype end = icalcomponent_get_dtend(c);
  if (icaltime_is_null_time(end) || icaltime_compare(end, start) <= 0) return;
  if (end.is_date != 0) {
    icaltime_adjust(&end, -1, 0, 0, 0);
  } else {
    icaltime_adjust(&end, 0, 0, 0, -1);
  }
  InItem last;
  LocalTime(end, last);
  const Date& d = last.date;
  if (std::tie(d.year, d.month, d.day) > std::tie(item.date.year, item.date.month, item.date.day)) {
    item.last_day = d;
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

InItem ItemOf(icalcomponent* c, int line) {
  InItem item;
  item.line = line;
  item.component = icalcomponent_kind_to_string(icalcomponent_isa(c));
  if (icalcomponent_count_errors(c) > 0) {
    throw InputError{line, item.component + ": " + FirstError(c)};
  }
  const icalcomponent_kind kind = icalcomponent_isa(c);
  if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT) return item;
  item.uid = Text(icalcomponent_get_uid(c));
  item.summary = Text(icalcomponent_get_summary(c));
  item.description = Text(icalcomponent_get_description(c));
  if (kind == ICAL_VEVENT_COMPONENT) {
    item.kind = InItem::Kind::kEvent;
    const icaltimetype start = icalcomponent_get_dtstart(c);
    if (icaltime_is_null_time(start)) throw InputError{line, "an event without a start (DTSTART)"};
    LocalTime(start, item);
    LastDay(c, start, item);
    if (icalproperty* rule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY)) {
      const icalrecurrencetype recur = icalproperty_get_rrule(rule);
      item.yearly = recur.freq == ICAL_YEARLY_RECURRENCE && recur.interval <= 1;
      item.repeats = !item.yearly;
    }
  } else {
    item.kind = InItem::Kind::kTodo;
    if (icalcomponent_get_first_property(c, ICAL_DUE_PROPERTY) != nullptr) {
      const icaltimetype due = icalcomponent_get_due(c);
      if (!icaltime_is_null_time(due)) LocalTime(due, item);
    }
  }
  return item;
}

}  // namespace

std::vector<InItem> ReadCalendar(std::string_view text) {
  CheckText(text);
  std::vector<InItem> items;
  for (const CalendarBlock& block : FindCalendars(text)) {
    const std::string part(text.substr(block.begin, block.end - block.begin));
    Component calendar(icalparser_parse_string(part.c_str()));
    if (!calendar) throw InputError{block.line, "a calendar libical cannot read"};
    if (icalcomponent_isa(calendar.get()) != ICAL_VCALENDAR_COMPONENT) {
      throw InputError{block.line, "a calendar libical cannot read"};
    }
    size_t index = 0;
    for (icalcomponent* c = icalcomponent_get_first_component(calendar.get(), ICAL_ANY_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(calendar.get(), ICAL_ANY_COMPONENT)) {
      const int line = index < block.child_lines.size() ? block.child_lines[index] : block.line;
      ++index;
      if (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT) continue;
      items.push_back(ItemOf(c, line));
    }
  }
  return items;
}

}  // namespace pw::interchange
