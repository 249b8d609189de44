// The calendar sync's new items: files new on the phone into the suite, the suite's new items
// into files, and the status after the run.
#include "interchange/sync_calendar_planner.h"

namespace pw::interchange::calendar_sync {

// Files new on the phone (or to be placed again): each an item of the suite, once,
// keeping its UID and file name.
void CalendarPlanner::AddNewFiles() {
  for (auto& [name, f] : new_files_) {
    Work w;
    w.entry.file = name;
    w.entry.uid = FirstUid(side_.File(name).text);
    if (w.entry.uid.empty()) w.entry.uid = name.substr(0, name.size() - kExtension.size());
    w.entry.vdir = side_.File(name).hash;
    w.kind = f.kind;
    if (f.kind == Kind::kNote) {
      w.day = f.day;
      if (days_.count(f.day) == 0 || (!HasPrimary(f.day) && OwnRows(f.day).empty())) {
        // The day's note.
        Add(w);
        SetDay(f.day, f.rows);
        log_.Change("suite", "added", DayLabel(f.day, f.rows) + " from " + name);
        continue;
      } else {
        // A further event of a day that has its note: its rows go after the note's text.
        const Rows own = OwnRows(f.day);
        const size_t used = RowsOf(f.day).size();
        if (used + f.rows.size() > BodyRowCount(kDayNoteRow)) {
          log_.Skipped(name + ": the note of " + DateKeyOf(*ParseDay(f.day)) +
                       " has no room for its " + std::to_string(f.rows.size()) + " rows");
          continue;
        }
        w.kind = Kind::kFold;
        w.block = f.rows;
        w.entry.block = Joined(f.rows);
        Add(w);
        if (!Holds(own, f.rows)) SetDay(f.day, own, {&f.rows});
        log_.Change("suite", "added",
                    DayLabel(f.day, f.rows) + " from " + name + ", after the day's note");
        continue;
      }
    } else if (f.kind == Kind::kReminder) {
      const std::optional<int> free =
          FreeSlot(Kind::kReminder, static_cast<int>(reminders_.size()), [&](int k) {
            const NoteRecord& r = reminders_[static_cast<size_t>(k)];
            return Trim(r.Heading.Text()).empty() && BodyRows(Body(r.Body), kReminderRow).empty();
          });
      if (!free) {
        log_.Skipped(name + ": no reminder slot is free");
        continue;
      }
      w.slot = *free;
      SetReminder(w.slot, f.reminder);
      log_.Change("suite", "added", ReminderLabel(w.slot, f.reminder) + " from " + name);
    } else {
      const std::optional<int> free = FreeSlot(Kind::kAlarm, alarms::kAlarmCount, [&](int k) {
        const AlarmSetting a = AlarmAt(k);
        return a.date.Month == 0 && a.date.Day == 0 && a.date.Year == 0 && a.time.Hour == 0 &&
               a.time.Minutes == 0 && Trim(a.note).empty();
      });
      if (!free) {
        log_.Skipped(name + ": no alarm is free");
        continue;
      }
      w.slot = *free;
      SetAlarm(w.slot, f.alarm);
      log_.Change("suite", "added", AlarmLabel(w.slot, f.alarm) + " from " + name);
    }
    Add(std::move(w));
  }
}

// The suite's items that no file holds: each a file of ours.
void CalendarPlanner::AddNewItems() {
  std::vector<Work> fresh;
  for (const auto& [day, d] : days_) {
    if (HasPrimary(day)) continue;
    const bool folds = !FoldsOf(day).empty();
    if (folds && OwnRows(day).empty()) continue;
    Work w;
    w.kind = Kind::kNote;
    w.day = day;
    fresh.push_back(std::move(w));
  }
  for (int k = 0; k < static_cast<int>(reminders_.size()); ++k) {
    if (Taken(Kind::kReminder, k) || !ReminderHeld(reminders_[static_cast<size_t>(k)])) continue;
    Work w;
    w.kind = Kind::kReminder;
    w.slot = k;
    fresh.push_back(std::move(w));
  }
  for (int k = 0; k < alarms::kAlarmCount; ++k) {
    if (Taken(Kind::kAlarm, k) || !CanRing(alarms_, k)) continue;
    Work w;
    w.kind = Kind::kAlarm;
    w.slot = k;
    fresh.push_back(std::move(w));
  }
  for (Work& w : fresh) {
    const auto again = again_.find(PlaceOf(w));
    std::string uid;
    if (again != again_.end()) {
      uid = again->second.second;
      w.entry.file = again->second.first;
    } else {
      uid = side_.FreshUid(OurUid(w), kExtension);
      w.entry.file = uid + std::string(kExtension);
    }
    w.entry.uid = uid;
    std::string text = Rendered(w, uid);
    w.entry.vdir = HashOf(text);
    log_.Change("vdir", "added", w.entry.file + " (" + Label(w) + ")");
    Write(w.entry.file, std::move(text));
    Add(std::move(w));
  }
}

// The status after the run: every item still held, its suite hash as the suite now is.
void CalendarPlanner::Finish() {
  for (Work& w : work_) {
    if (!w.alive) continue;
    if (w.left) {
      side_.next.entries.push_back(w.entry);
      continue;
    }
    StatusEntry e = w.entry;
    e.place = PlaceOf(w);
    // An item left as it was in a day or slot nothing touched keeps its hash.
    if (!w.hashed || w.suite != State::kSame || w.vdir != State::kSame ||
        touched_.count(Touched(w)) != 0) {
      e.suite = SuiteHash(w).value_or(0);
    }
    if (w.kind != Kind::kFold) e.block.clear();
    side_.next.entries.push_back(std::move(e));
  }
}

}  // namespace pw::interchange::calendar_sync
