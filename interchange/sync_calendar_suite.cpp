// The suite's side of the calendar sync: the days, reminders and alarms as the run changes
// them, and the hashes the status compares them by.
#include <algorithm>

#include "interchange/sync_calendar_planner.h"

namespace pw::interchange::calendar_sync {

Rows CalendarPlanner::RowsOf(const std::string& day) const {
  const auto it = days_.find(day);
  if (it == days_.end()) return {};
  return BodyRows(Body(it->second.Note().Body), kDayNoteRow);
}

// The folds of a day that are items still.
std::vector<Work*> CalendarPlanner::FoldsOf(const std::string& day) {
  std::vector<Work*> folds;
  const auto it = by_day_.find(day);
  if (it == by_day_.end()) return folds;
  for (Work* w : it->second) {
    if (w->alive && w->kind == Kind::kFold) folds.push_back(w);
  }
  return folds;
}

// Puts an item among those of the run, indexed by its day or its slot.
Work& CalendarPlanner::Add(Work w) {
  work_.push_back(std::move(w));
  Work& added = work_.back();
  if (added.kind == Kind::kReminder || added.kind == Kind::kAlarm) {
    by_slot_[SlotKey(added.kind, added.slot)].push_back(&added);
  } else {
    by_day_[added.day].push_back(&added);
  }
  return added;
}

// Which rows of the day's note are the blocks of its folds; a fold whose block is not found
// is left out of `found`.
std::vector<bool> CalendarPlanner::BlockRows(const std::string& day, const Rows& rows,
                                             std::vector<Work*>* found) {
  std::vector<bool> used(rows.size(), false);
  for (Work* f : FoldsOf(day)) {
    const std::optional<size_t> at = Find(rows, f->block, used);
    if (!at) continue;
    for (size_t j = 0; j < f->block.size(); ++j) used[*at + j] = true;
    if (found != nullptr) found->push_back(f);
  }
  return used;
}

// The day's own rows: its note without the blocks of its folds.
Rows CalendarPlanner::OwnRows(const std::string& day) {
  const Rows rows = RowsOf(day);
  const std::vector<bool> used = BlockRows(day, rows);
  Rows own;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!used[i]) own.push_back(rows[i]);
  }
  return Normal(own);
}

bool CalendarPlanner::HasPrimary(const std::string& day) const {
  const auto it = by_day_.find(day);
  if (it == by_day_.end()) return false;
  for (const Work* w : it->second) {
    if (w->alive && w->kind == Kind::kNote) return true;
  }
  return false;
}

// Writes the day's note as its own rows followed by the blocks of its folds that it holds;
// a day left with no rows and no items is freed as Delete frees it.
void CalendarPlanner::SetDay(const std::string& day, const Rows& own,
                             const std::vector<const Rows*>& extra) {
  touched_.insert(day);
  const Rows rows = RowsOf(day);
  std::vector<Work*> found;
  BlockRows(day, rows, &found);
  Rows all = own;
  for (Work* f : found) all.insert(all.end(), f->block.begin(), f->block.end());
  for (const Rows* e : extra) all.insert(all.end(), e->begin(), e->end());
  const auto it = days_.find(day);
  if (all.empty() && found.empty() && extra.empty() && !HasPrimary(day)) {
    if (it == days_.end()) return;
    NoteRecord freed = it->second.Note();
    freed.Heading.SetText("");
    freed.ClearBody();
    changes_.notes[it->second.record] = freed;
    days_.erase(it);
    return;
  }
  Day& d = it != days_.end() ? it->second : NewDay(day);
  NoteRecord& note = d.Edit();
  note.ClearBody();
  PutRows(note.Body, kDayNoteRow, 0, all);
  changes_.notes[d.record] = note;
}

Day& CalendarPlanner::NewDay(const std::string& day) {
  int32_t n;
  // The day note editor takes the last free record, then grows the file.
  if (free_notes_.empty()) {
    n = note_count_++;
  } else {
    auto& run = free_notes_.back();
    n = run.second;
    if (run.first == run.second) {
      free_notes_.pop_back();
    } else {
      --run.second;
    }
  }
  Day d{n, nullptr, std::make_shared<NoteRecord>()};
  d.edited->Heading.SetText(DateKeyOf(*ParseDay(day)));
  d.edited->ClearBody();
  return days_.emplace(day, d).first->second;
}

std::optional<uint64_t> CalendarPlanner::SuiteHash(const Work& w) {
  switch (w.kind) {
    case Kind::kNote:
    case Kind::kTwin:
      if (days_.count(w.day) == 0) return std::nullopt;
      return NoteHash(w.day, OwnRows(w.day));
    case Kind::kFold: {
      const Rows rows = RowsOf(w.day);
      std::vector<Work*> found;
      BlockRows(w.day, rows, &found);
      if (std::find(found.begin(), found.end(), &w) == found.end()) return std::nullopt;
      return HashOf(w.entry.block);
    }
    case Kind::kReminder:
      if (!ReminderHeld(reminders_[static_cast<size_t>(w.slot)])) return std::nullopt;
      return ReminderHash(reminders_[static_cast<size_t>(w.slot)]);
    case Kind::kAlarm:
      if (!CanRing(alarms_, w.slot)) return std::nullopt;
      return AlarmHash(AlarmAt(w.slot));
  }
  return std::nullopt;
}

State CalendarPlanner::SuiteState(Work& w) {
  const std::optional<uint64_t> h = SuiteHash(w);
  if (!h) return State::kGone;
  return *h == w.entry.suite ? State::kSame : State::kChanged;
}

AlarmSetting CalendarPlanner::AlarmAt(int k) const {
  const auto i = static_cast<size_t>(k);
  return {alarms_.AlarmDates[i], alarms_.AlarmTimes[i], alarms_.AlarmNotes[i]};
}

void CalendarPlanner::SetAlarm(int k, const AlarmSetting& a) {
  touched_.insert("alarm " + std::to_string(k + 1));
  const auto i = static_cast<size_t>(k);
  alarms_.AlarmDates[i] = a.date;
  alarms_.AlarmTimes[i] = a.time;
  alarms_.AlarmNotes[i] = a.note;
  changes_.alarms = alarms_;
}

void CalendarPlanner::SetReminder(int k, const NoteRecord& r) {
  touched_.insert("reminder " + std::to_string(k + 1));
  reminders_[static_cast<size_t>(k)] = r;
  changes_.reminders[k] = r;
}

}  // namespace pw::interchange::calendar_sync
