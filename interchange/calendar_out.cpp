#include <libical/ical.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "interchange/calendar.h"

namespace pw::interchange {
namespace {

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

icaltimetype DateOf(const Date& d) {
  icaltimetype t = icaltime_null_date();
  t.year = d.year;
  t.month = d.month;
  t.day = d.day;
  return t;
}

icalcomponent* EventOf(const OutEvent& e, const icaltimetype& stamp) {
  icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
  icalcomponent_add_property(event, icalproperty_new_uid(e.uid.c_str()));
  icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
  icaltimetype start = DateOf(e.date);
  if (e.timed) {
    // A floating time: the alarm rings at its hour wherever the computer is.
    start = icaltime_null_time();
    start.year = e.date.year;
    start.month = e.date.month;
    start.day = e.date.day;
    start.hour = e.hour;
    start.minute = e.minute;
    start.second = 0;
    icalcomponent_add_property(event, icalproperty_new_dtstart(start));
    // An alarm is a moment. Said outright, so that no calendar guesses a length of its own
    // (an hour in one view, the whole day in another).
    icalcomponent_add_property(event, icalproperty_new_duration(icaldurationtype_null_duration()));
  } else {
    icaltimetype end = start;
    icaltime_adjust(&end, 1, 0, 0, 0);
    icalcomponent_add_property(event, icalproperty_new_dtstart(start));
    icalcomponent_add_property(event, icalproperty_new_dtend(end));
  }
  if (e.yearly) {
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.freq = ICAL_YEARLY_RECURRENCE;
    icalcomponent_add_property(event, icalproperty_new_rrule(rule));
  }
  if (!e.summary.empty()) {
    icalcomponent_add_property(event, icalproperty_new_summary(e.summary.c_str()));
  }
  if (!e.description.empty()) {
    icalcomponent_add_property(event, icalproperty_new_description(e.description.c_str()));
  }
  if (!e.timed) icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
  if (e.display_alarm) {
    icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icaltriggertype trigger;
    std::memset(&trigger, 0, sizeof trigger);
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_null_duration();
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    icalcomponent_add_property(alarm, icalproperty_new_description(e.alarm_text.c_str()));
    icalcomponent_add_component(event, alarm);
  }
  return event;
}

}  // namespace

std::string CalendarText(const std::vector<OutEvent>& events, std::time_t stamp) {
  const icaltimetype stamp_time =
      icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone());
  Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
  icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Planwick//pwconvert//EN"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
  // Each event is written on its own, so that a large calendar costs no more a event than a
  // small one; the calendar's own lines go around them.
  char* head = icalcomponent_as_ical_string_r(calendar.get());
  std::string text(head);
  std::free(head);
  const size_t end = text.rfind("END:VCALENDAR");
  std::string tail = text.substr(end);
  text.resize(end);
  for (const OutEvent& e : events) {
    Component event(EventOf(e, stamp_time));
    char* part = icalcomponent_as_ical_string_r(event.get());
    text += part;
    std::free(part);
  }
  text += tail;
  return text;
}

}  // namespace pw::interchange
