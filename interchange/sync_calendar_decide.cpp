// What the calendar sync does with an item changed on one side, on both, or gone from one.
#include "interchange/sync_calendar_planner.h"

namespace pw::interchange::calendar_sync {

// The suite's item into its existing file, only what changed rewritten.
void CalendarPlanner::Push(Work& w) {
  const std::string& name = w.entry.file;
  const std::string old = FileText(name);
  const FileEvent was = ReadFileEvent(name, {old, 0, "", true});
  std::string text = was.ok ? EditEvent(old, TextsOf(was.item), SuiteTexts(w, was.item))
                            : Rendered(w, w.entry.uid);
  const uint64_t hash = HashOf(text);
  if (hash != side_.File(name).hash) {
    log_.Change("vdir", "changed", name + " (" + Label(w) + ")");
    Write(name, std::move(text));
  } else {
    log_.Unchanged();
  }
  w.entry.vdir = hash;
}

// The file's item into the suite at the item's place.
void CalendarPlanner::Pull(Work& w, const FileEvent& f) {
  const std::string& name = w.entry.file;
  switch (w.kind) {
    case Kind::kNote:
    case Kind::kTwin:
      SetDay(w.day, f.rows);
      log_.Change("suite", "changed", DayLabel(w.day, f.rows) + " from " + name);
      break;
    case Kind::kFold: {
      // The old block out, the new one after the note's text.
      const Rows own = OwnRows(w.day);
      w.alive = false;
      SetDay(w.day, own, {&f.rows});
      w.alive = true;
      w.block = f.rows;
      w.entry.block = Joined(f.rows);
      log_.Change("suite", "changed", DayLabel(w.day, f.rows) + " from " + name);
      break;
    }
    case Kind::kReminder:
      SetReminder(w.slot, f.reminder);
      log_.Change("suite", "changed", ReminderLabel(w.slot, f.reminder) + " from " + name);
      break;
    case Kind::kAlarm:
      SetAlarm(w.slot, f.alarm);
      log_.Change("suite", "changed", AlarmLabel(w.slot, f.alarm) + " from " + name);
      break;
  }
  w.entry.vdir = side_.File(name).hash;
}

// Takes the item out of the suite, as Delete does.
void CalendarPlanner::RemoveFromSuite(Work& w, const std::string& why) {
  const std::string label = Label(w);
  const Rows own = OwnRows(w.day);
  w.alive = false;
  switch (w.kind) {
    case Kind::kNote:
      SetDay(w.day, {});
      break;
    case Kind::kFold:
      SetDay(w.day, own);
      break;
    case Kind::kTwin:
      // The note stays while its own file holds it.
      if (!HasPrimary(w.day)) SetDay(w.day, {});
      if (HasPrimary(w.day)) {
        log_.Unchanged();
        return;
      }
      break;
    case Kind::kReminder: {
      NoteRecord r = reminders_[static_cast<size_t>(w.slot)];
      r.Heading.SetText(kDeletedReminder);
      r.ClearBody();
      SetReminder(w.slot, r);
      break;
    }
    case Kind::kAlarm:
      SetAlarm(w.slot, {});
      break;
  }
  log_.Change("suite", "removed", label + ", " + why);
}

// Whether the file's item now belongs at another place than the entry's.
bool CalendarPlanner::Elsewhere(const Work& w, const FileEvent& f) {
  if (w.kind == Kind::kNote || w.kind == Kind::kFold || w.kind == Kind::kTwin) {
    return f.kind != Kind::kNote || f.day != w.day;
  }
  return f.kind != w.kind;
}

void CalendarPlanner::Decide(Work& w) {
  if (w.left) return;
  const std::string& name = w.entry.file;
  const State s = w.suite, v = w.vdir;
  if (s == State::kSame && v == State::kSame) {
    log_.Unchanged();
  } else if (s == State::kChanged && v == State::kSame) {
    Push(w);
  } else if (s == State::kSame && v == State::kChanged) {
    if (Elsewhere(w, w.file)) {
      // Moved to another day or made another kind of item on the phone: taken out here and
      // added there, under its own UID.
      RemoveFromSuite(w, "as " + name + " moved it");
      new_files_.emplace_back(name, w.file);
      return;
    }
    Pull(w, w.file);
  } else if (s == State::kChanged && v == State::kChanged) {
    Both(w);
  } else if (s == State::kGone && v == State::kSame) {
    const FileEvent was = ReadFileEvent(name, side_.File(name));
    side_.writes[name] = std::nullopt;
    w.alive = false;
    log_.Change("vdir", "removed", name + (was.ok ? " (" + FileLabel(w, was) + ")" : ""));
  } else if (s == State::kSame && v == State::kGone) {
    RemoveFromSuite(w, "as " + name + " was removed");
  } else if (s == State::kGone && v == State::kChanged) {
    // Changed on the phone after its removal here: the change wins, as a new item.
    w.alive = false;
    new_files_.emplace_back(name, w.file);
  } else if (s == State::kChanged && v == State::kGone) {
    // Changed here after its removal on the phone: made again, under its UID.
    w.alive = false;
    if (w.kind != Kind::kFold && w.kind != Kind::kTwin) {
      again_[PlaceOf(w)] = {w.entry.file, w.entry.uid};
    }
  } else {
    w.alive = false;
  }
}

// A day's own text changed by another file of the day in this run (a twin changed on the
// phone) goes to the day's other files in the same run.
void CalendarPlanner::Settle() {
  for (Work& w : work_) {
    if (!w.alive || w.left || (w.kind != Kind::kNote && w.kind != Kind::kTwin)) continue;
    if (!w.settled || side_.files.count(w.entry.file) == 0 ||
        side_.writes.count(w.entry.file) != 0) {
      continue;
    }
    if (SuiteHash(w) != w.settled) Push(w);
  }
}

// Changed on both sides since the status (or paired without one).
void CalendarPlanner::Both(Work& w) {
  const std::string& name = w.entry.file;
  const FileEvent& f = w.file;
  const std::optional<uint64_t> now = SuiteHash(w);
  if (now && *now == f.hash && !Elsewhere(w, f)) {
    // The same meaning: a run cut short, or the same edit on both sides.
    log_.Unchanged();
    w.entry.vdir = side_.File(name).hash;
    return;
  }
  const std::string label = Label(w);
  if (Elsewhere(w, f) || w.kind == Kind::kAlarm) {
    // Both kept apart: the suite's item gets a file of its own, the file's item its place.
    w.alive = false;
    new_files_.emplace_back(name, f);
    log_.Conflict(label + " (" + name +
                  ") changed on both sides: both are kept, the vdir's "
                  "as an item of its own");
    return;
  }
  if (w.kind == Kind::kNote || w.kind == Kind::kTwin) {
    // The suite's text stays; the file's is added after it unless the note holds it.
    Rows own = OwnRows(w.day);
    if (!Holds(own, f.rows)) {
      own.insert(own.end(), f.rows.begin(), f.rows.end());
      SetDay(w.day, own);
    }
  } else if (w.kind == Kind::kReminder) {
    NoteRecord r = reminders_[static_cast<size_t>(w.slot)];
    Rows rows = BodyRows(Body(r.Body), kReminderRow);
    Rows theirs{std::string(TrimRight(f.reminder.Heading.Text()))};
    for (const std::string& row : BodyRows(Body(f.reminder.Body), kReminderRow)) {
      theirs.push_back(row);
    }
    if (!Holds(rows, theirs)) {
      rows.insert(rows.end(), theirs.begin(), theirs.end());
      r.ClearBody();
      PutRows(r.Body, kReminderRow, 0, rows);
      SetReminder(w.slot, r);
    }
  }
  log_.Conflict(label + " (" + name +
                ") changed on both sides: the suite's text stays, the "
                "vdir's follows it, and both sides get the result");
  Push(w);
}

}  // namespace pw::interchange::calendar_sync
