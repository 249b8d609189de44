// The sync of the day notes, reminders and alarms with a calendar vdir.
//
// Each item is hashed on what the suite holds of it as the user sees it: a day note on its
// rows, a reminder on its heading and rows, an alarm on its date, time and note; a file on its
// bytes, and compared with the suite by what it would become there (as an import makes it).
//
// A day has one note, but a phone may have several events on it. The first becomes the day's
// note (its "primary" file); each further one is folded into the note: its rows are added
// after the note's text, and the status keeps them as that file's block. The primary file
// gets the note without the blocks, so no text shows twice on the phone. A block found
// unchanged in the note belongs to its file: the phone's change of the event replaces it, its
// removal takes it out. A block edited in the suite is no longer its file's: the file is
// removed and the rows, now the note's own, go to the primary file, so nothing is lost or
// shown twice.
#include <algorithm>

#include "interchange/sync_calendar_planner.h"

namespace pw::interchange {
namespace calendar_sync {

CalendarPlanner::CalendarPlanner(SyncSide& side, const DataDir& dir, Changes& changes, SyncLog& log)
    : side_(side), dir_(dir), changes_(changes), log_(log) {
  for (const DayNote& d : dir.day_notes) {
    const std::optional<Date> date = ParseDateKey(d.note.Heading.Text());
    if (!date) continue;
    days_.emplace(DayOf(*date), Day{d.record, &d.note, nullptr});  // the first record of a day only
  }
  reminders_ = dir.reminders;
  reminders_.resize(std::min<size_t>(reminders_.size(), kReminderSlots));
  alarms_ = dir.alarms;
  free_notes_ = dir.free_notes;
  note_count_ = dir.note_count;
}

void CalendarPlanner::Run() {
  ReadEntries();
  PairNewFiles();
  for (Work& w : work_) {
    w.suite = SuiteState(w);
    w.hashed = w.suite == State::kSame;
  }
  for (Work& w : work_) {
    if (w.suite != State::kSame || w.vdir != State::kSame) touched_.insert(Touched(w));
    Decide(w);
    // Only a day with more than one file of its own can change through another.
    if (w.alive && (w.kind == Kind::kNote || w.kind == Kind::kTwin) &&
        by_day_.at(w.day).size() > 1) {
      w.settled = SuiteHash(w);
    }
  }
  AddNewFiles();
  Settle();
  AddNewItems();
  Finish();
}

}  // namespace calendar_sync

void PlanCalendar(SyncSide& side, const DataDir& dir, Changes& changes, SyncLog& log) {
  calendar_sync::CalendarPlanner(side, dir, changes, log).Run();
}

}  // namespace pw::interchange
