// The vdir's side of the calendar sync: the status entries read back, and the files no entry
// holds paired with the suite's items.
#include <cstdlib>

#include "interchange/sync_calendar_planner.h"

namespace pw::interchange::calendar_sync {

void CalendarPlanner::ReadEntries() {
  std::set<std::string> files;
  for (const StatusEntry& e : side_.status.entries) {
    Work w;
    w.entry = e;
    const size_t space = e.place.find(' ');
    const std::string what = e.place.substr(0, space);
    const std::string where = space == std::string::npos ? "" : e.place.substr(space + 1);
    if (what == "note" || what == "fold" || what == "twin") {
      if (!ParseDay(where)) continue;
      w.kind = what == "note" ? Kind::kNote : what == "fold" ? Kind::kFold : Kind::kTwin;
      w.day = where;
      w.block = SplitRows(e.block);
      if (w.kind == Kind::kNote && HasPrimary(w.day)) continue;
    } else if (what == "reminder" || what == "alarm") {
      w.kind = what == "reminder" ? Kind::kReminder : Kind::kAlarm;
      w.slot = std::atoi(where.c_str()) - 1;
      const int slots =
          w.kind == Kind::kReminder ? static_cast<int>(reminders_.size()) : alarms::kAlarmCount;
      if (w.slot < 0 || w.slot >= slots) continue;
      if (Taken(w.kind, w.slot)) continue;
    } else {
      continue;
    }
    if (!files.insert(e.file).second) continue;
    const auto file = side_.files.find(e.file);
    if (file == side_.files.end()) {
      w.vdir = State::kGone;
    } else if (file->second.hash != e.vdir) {
      w.vdir = State::kChanged;
      w.file = ReadFileEvent(e.file, file->second);
      if (!w.file.ok) {
        log_.Skipped(e.file + ": " + w.file.why + "; left as it is");
        w.left = true;
      }
    }
    Add(std::move(w));
  }
  for (const Work& w : work_) taken_files_.insert(w.entry.file);
}

// Whether the status as read gives the slot to an item: a new item passes over it, so that
// a run cut short and done again puts every new item where the first attempt put it.
bool CalendarPlanner::InStatus(Kind kind, int slot) const {
  const std::string place =
      (kind == Kind::kReminder ? "reminder " : "alarm ") + std::to_string(slot + 1);
  if (status_places_.empty()) {
    for (const StatusEntry& e : side_.status.entries) status_places_.insert(e.place);
  }
  return status_places_.count(place) != 0;
}

bool CalendarPlanner::Taken(Kind kind, int slot) const {
  const auto it = by_slot_.find(SlotKey(kind, slot));
  if (it == by_slot_.end()) return false;
  for (const Work* w : it->second) {
    if (w->alive) return true;
  }
  return false;
}

// The UID an export gave the suite's item, by which a first run knows an exported file.
bool CalendarPlanner::ExportedAs(const std::string& uid, const std::string& prefix) {
  return uid.rfind(prefix, 0) == 0 && uid.size() >= kUidDomain.size() &&
         uid.substr(uid.size() - kUidDomain.size()) == kUidDomain;
}

// Files no entry holds, paired with the suite's items no entry holds when they are the same:
// the same text on the same day (or rows the day's note holds already), the same reminder or
// alarm, or the UID an export gave the item. So a first run, or one after a lost status or
// a run cut short, doubles nothing.
void CalendarPlanner::PairNewFiles() {
  for (const auto& entry : side_.files) {
    const std::string& name = entry.first;
    if (taken_files_.count(name) != 0) continue;
    const VdirFile& file = side_.File(name);
    FileEvent read = ReadFileEvent(name, file);
    if (!read.ok) {
      log_.Skipped(name + ": " + read.why);
      continue;
    }
    Work w;
    w.entry.file = name;
    w.entry.uid = read.item.kind == Item::Kind::kSkip ? "" : FirstUid(file.text);
    if (w.entry.uid.empty()) w.entry.uid = name.substr(0, name.size() - kExtension.size());
    w.entry.vdir = file.hash;
    w.kind = read.kind;
    bool paired = false, same = true;
    if (read.kind == Kind::kNote) {
      w.day = read.day;
      if (days_.count(read.day) != 0) {
        const Rows own = OwnRows(read.day);
        if (own == Normal(read.rows)) {
          if (HasPrimary(read.day)) w.kind = Kind::kTwin;
          paired = true;
        } else if (!read.rows.empty() && Holds(own, read.rows)) {
          w.kind = Kind::kFold;
          w.block = read.rows;
          w.entry.block = Joined(read.rows);
          paired = true;
          touched_.insert(read.day);
        } else if (!HasPrimary(read.day) &&
                   w.entry.uid == "note-" + read.day + std::string(kUidDomain)) {
          paired = true;
          same = false;
        }
      }
    } else {
      const bool reminder = read.kind == Kind::kReminder;
      const int slots = reminder ? static_cast<int>(reminders_.size()) : alarms::kAlarmCount;
      for (int k = 0; k < slots && !paired; ++k) {
        if (Taken(read.kind, k)) continue;
        const bool held =
            reminder ? ReminderHeld(reminders_[static_cast<size_t>(k)]) : CanRing(alarms_, k);
        if (!held) continue;
        const uint64_t h =
            reminder ? ReminderHash(reminders_[static_cast<size_t>(k)]) : AlarmHash(AlarmAt(k));
        const std::string prefix =
            (reminder ? "reminder-" : "alarm-") + std::to_string(k + 1) + "-";
        if (h == read.hash || ExportedAs(w.entry.uid, prefix)) {
          w.slot = k;
          paired = true;
          same = h == read.hash;
        }
      }
    }
    if (!paired) {
      new_files_.emplace_back(name, std::move(read));
      continue;
    }
    taken_files_.insert(name);
    if (same) {
      // Recorded as it stands; its suite hash is taken at the end.
      w.suite = State::kSame;
      w.vdir = State::kSame;
      w.entry.suite = 0;
      w.file = std::move(read);
      Work& added = Add(std::move(w));
      added.entry.suite = SuiteHash(added).value_or(0);
      added.hashed = true;
    } else {
      w.entry.suite = 0;  // both count as changed
      w.vdir = State::kChanged;
      w.file = std::move(read);
      Add(std::move(w));
    }
  }
}

}  // namespace pw::interchange::calendar_sync
