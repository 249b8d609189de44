// What the calendar sync calls an item in its log and its status, and the item's text in a
// file's terms.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "interchange/sync_calendar_planner.h"

namespace pw::interchange::calendar_sync {

// The day must parse, as the result of ParseDay is used unchecked. The first row left after Normal
// is quoted as the label's text; a day with no such row is named by its date alone.
std::string CalendarPlanner::DayLabel(const std::string& day, const Rows& rows) const {
  const Rows normal = Normal(rows);
  return "day note " + DateKeyOf(*ParseDay(day)) +
         (normal.empty() ? std::string() : " " + QuotedLabel(ToUtf8(normal.front())));
}

std::string CalendarPlanner::ReminderLabel(int k, const NoteRecord& r) const {
  return "reminder " + std::to_string(k + 1) + " " +
         QuotedLabel(ToUtf8(TrimRight(r.Heading.Text())));
}

// Slots count from 0 and labels from 1, so slot 2 reads "alarm 3". The year is printed as the
// record stores it, without FullYear, and a note of blanks adds no quoted text.
std::string CalendarPlanner::AlarmLabel(int k, const AlarmSetting& a) const {
  char when[48];
  std::snprintf(when, sizeof when, "%d/%d/%02d %d:%02d", a.date.Month, a.date.Day, a.date.Year,
                a.time.Hour, a.time.Minutes);
  return "alarm " + std::to_string(k + 1) + " " + when +
         (Trim(a.note).empty() ? std::string() : " " + QuotedLabel(ToUtf8(Trim(a.note))));
}

// The file's event decides the form of the label and gives its text, but the slot number comes
// from the item, since an event carries none of its own here.
std::string CalendarPlanner::FileLabel(const Work& w, const FileEvent& f) const {
  switch (f.kind) {
    case Kind::kNote:
    case Kind::kFold:
    case Kind::kTwin:
      return DayLabel(f.day, f.rows);
    case Kind::kReminder:
      return ReminderLabel(w.slot, f.reminder);
    case Kind::kAlarm:
      return AlarmLabel(w.slot, f.alarm);
  }
  return {};
}

// Reads the suite as the run has it at the time of the call, so a label taken after SetDay,
// SetReminder or SetAlarm shows the new text.
std::string CalendarPlanner::Label(const Work& w) {
  switch (w.kind) {
    case Kind::kNote:
    case Kind::kTwin:
      return DayLabel(w.day, OwnRows(w.day));
    case Kind::kFold:
      return DayLabel(w.day, w.block) + " (a further event of the day)";
    case Kind::kReminder:
      return ReminderLabel(w.slot, reminders_[static_cast<size_t>(w.slot)]);
    case Kind::kAlarm:
      return AlarmLabel(w.slot, AlarmAt(w.slot));
  }
  return {};
}

// What a change of the item touches: its day, or its slot.
std::string CalendarPlanner::Touched(const Work& w) const {
  // These strings must match what SetReminder, SetAlarm and SetDay put in touched_: "reminder 3"
  // for slot 2, or the bare day without a "note" or "fold" prefix.
  if (w.kind == Kind::kReminder || w.kind == Kind::kAlarm) return PlaceOf(w);
  return w.day;
}

std::string CalendarPlanner::PlaceOf(const Work& w) const {
  switch (w.kind) {
    case Kind::kNote:
      return "note " + w.day;
    case Kind::kFold:
      // Folds of one day share this place, so it alone does not tell them apart.
      return "fold " + w.day;
    case Kind::kTwin:
      return "twin " + w.day;
    case Kind::kReminder:
      return "reminder " + std::to_string(w.slot + 1);
    case Kind::kAlarm:
      return "alarm " + std::to_string(w.slot + 1);
  }
  return {};
}

// The UID of a new file for the suite's item, as an export names it.
std::string CalendarPlanner::OurUid(const Work& w) {
  // The result is not unique by itself: a day's note, folds and twins all get the same "note-"
  // name.
  char text[96];
  switch (w.kind) {
    case Kind::kNote:
    case Kind::kFold:
    case Kind::kTwin:
      std::snprintf(text, sizeof text, "note-%s", w.day.c_str());
      break;
    case Kind::kReminder: {
      const ReminderHeading h =
          *ParseReminderHeading(reminders_[static_cast<size_t>(w.slot)].Heading.Text());
      std::snprintf(text, sizeof text, "reminder-%d-%02d%02d", w.slot + 1, h.month, h.day);
      break;
    }
    case Kind::kAlarm: {
      const AlarmSetting a = AlarmAt(w.slot);
      // Slot 0 set for 5 March 2026 at 7:05 gives "alarm-1-20260305T0705" before the domain.
      std::snprintf(text, sizeof text, "alarm-%d-%04d%02d%02dT%02d%02d", w.slot + 1,
                    FullYear(a.date.Year), a.date.Month, a.date.Day, a.time.Hour, a.time.Minutes);
      break;
    }
  }
  return text + std::string(kUidDomain);
}

// The texts the suite holds for an item, in the file's terms; `file` is the item as the file
// now has it.
EventTexts CalendarPlanner::SuiteTexts(Work& w, const Item& file) {
  // Starting from the file's own texts means that whatever the cases below do not set, such as a
  // day note's date, compares as unchanged.
  EventTexts t = TextsOf(file);
  switch (w.kind) {
    case Kind::kNote:
    case Kind::kFold:
    case Kind::kTwin: {
      Rows rows = w.kind != Kind::kFold ? OwnRows(w.day) : w.block;
      std::string first = rows.empty() ? std::string() : rows.front();
      // With no rows the range is empty and nothing is erased.
      rows.erase(rows.begin(), rows.begin() + (rows.empty() ? 0 : 1));
      // A timed event's note begins with its time.
      if (file.timed && first.size() >= 5 && first[2] == ':' &&
          std::isdigit(static_cast<unsigned char>(first[0])) &&
          std::isdigit(static_cast<unsigned char>(first[1])) &&
          std::isdigit(static_cast<unsigned char>(first[3])) &&
          std::isdigit(static_cast<unsigned char>(first[4])) &&
          (first.size() == 5 || first[5] == ' ')) {
        // For a timed file "09:30 Dentist" becomes 9, 30 and the summary "Dentist"; "25:10
        // Dentist" fails the range check, so it stays whole in the summary and the file's time is
        // kept.
        const int hour = std::atoi(first.substr(0, 2).c_str());
        const int minute = std::atoi(first.substr(3, 2).c_str());
        if (hour < 24 && minute < 60) {
          t.hour = hour;
          t.minute = minute;
          first = first.size() > 6 ? first.substr(6) : std::string();
        }
      }
      t.summary = ToUtf8(Trim(first));
      t.description = Utf8Joined(rows);
      break;
    }
    case Kind::kReminder: {
      const NoteRecord& r = reminders_[static_cast<size_t>(w.slot)];
      const ReminderHeading h = *ParseReminderHeading(r.Heading.Text());
      t.summary = ToUtf8(h.description);
      t.description = Utf8Joined(BodyRows(Body(r.Body), kReminderRow));
      // Only month and day are set, because a reminder has no year; the file's year stays.
      t.date.month = h.month;
      t.date.day = h.day;
      t.timed = false;
      break;
    }
    case Kind::kAlarm: {
      const AlarmSetting a = AlarmAt(w.slot);
      t.summary = ToUtf8(Trim(a.note));
      t.date = {FullYear(a.date.Year), a.date.Month, a.date.Day};
      t.timed = true;
      t.hour = a.time.Hour;
      t.minute = a.time.Minutes;
      break;
    }
  }
  return t;
}

// A new file's text for the suite's item.
std::string CalendarPlanner::Rendered(Work& w, const std::string& uid) {
  OutEvent e;
  e.uid = uid;
  switch (w.kind) {
    case Kind::kNote:
    case Kind::kFold:
    case Kind::kTwin: {
      Rows rows = w.kind != Kind::kFold ? OwnRows(w.day) : w.block;
      e.date = *ParseDay(w.day);
      if (!rows.empty()) {
        // A leading time stays in the summary here, unlike in SuiteTexts, which splits it off for
        // a timed file.
        e.summary = ToUtf8(Trim(rows.front()));
        rows.erase(rows.begin());
      }
      e.description = Utf8Joined(rows);
      break;
    }
    case Kind::kReminder: {
      const NoteRecord& r = reminders_[static_cast<size_t>(w.slot)];
      const ReminderHeading h = *ParseReminderHeading(r.Heading.Text());
      // 2000 is a leap year, so a reminder for 29 February still has a valid first date.
      e.date = {2000, h.month, h.day};
      e.yearly = true;
      e.summary = ToUtf8(h.description);
      e.description = Utf8Joined(BodyRows(Body(r.Body), kReminderRow));
      break;
    }
    case Kind::kAlarm: {
      const AlarmSetting a = AlarmAt(w.slot);
      e.date = {FullYear(a.date.Year), a.date.Month, a.date.Day};
      e.timed = true;
      e.hour = a.time.Hour;
      e.minute = a.time.Minutes;
      e.summary = ToUtf8(Trim(a.note));
      e.display_alarm = true;
      // Only the alarm's text falls back to "ALARM"; the summary stays empty.
      e.alarm_text = e.summary.empty() ? "ALARM" : e.summary;
      break;
    }
  }
  // The stamp is read once when the planner is built, so files rendered in one run share it.
  return CalendarText({e}, stamp_);
}

}  // namespace pw::interchange::calendar_sync
