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
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "interchange/dates.h"
#include "interchange/import.h"
#include "interchange/input_error.h"
#include "interchange/items.h"
#include "interchange/sync_edit.h"
#include "interchange/sync_events.h"
#include "interchange/sync_plan.h"

namespace pw::interchange {
namespace {

using notes::NoteRecord;
using namespace sync_events;

constexpr std::string_view kExtension = ".ics";
constexpr std::string_view kDeletedReminder = "                              ";

enum class State { kSame, kChanged, kGone };

struct Work {
  StatusEntry entry;
  Kind kind = Kind::kNote;
  std::string day;  // a note's or a fold's
  int slot = 0;     // a reminder's or an alarm's, from 0
  Rows block;       // a fold's
  State suite = State::kSame, vdir = State::kSame;
  FileEvent file;  // when the file changed
  bool left = false;
  bool alive = true;                // still an item of the status after the run
  std::optional<uint64_t> settled;  // its suite hash when it was dealt with
  bool hashed = false;              // entry.suite is its suite hash as the run found it
};

// A day's note: the record as read, or the sync's own copy once it writes the day.
struct Day {
  int32_t record = -1;
  const NoteRecord* read = nullptr;
  std::shared_ptr<NoteRecord> edited;

  const NoteRecord& Note() const { return edited ? *edited : *read; }
  NoteRecord& Edit() {
    if (!edited) edited = std::make_shared<NoteRecord>(*read);
    return *edited;
  }
};

class CalendarPlanner {
 public:
  CalendarPlanner(SyncSide& side, const DataDir& dir, Changes& changes, SyncLog& log)
      : side_(side), dir_(dir), changes_(changes), log_(log) {
    for (const DayNote& d : dir.day_notes) {
      const std::optional<Date> date = ParseDateKey(d.note.Heading.Text());
      if (!date) continue;
      days_.emplace(DayOf(*date),
                    Day{d.record, &d.note, nullptr});  // the first record of a day only
    }
    reminders_ = dir.reminders;
    reminders_.resize(std::min<size_t>(reminders_.size(), kReminderSlots));
    alarms_ = dir.alarms;
    free_notes_ = dir.free_notes;
    note_count_ = dir.note_count;
  }

  void Run() {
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

 private:
  // --- the suite's side ---

  Rows RowsOf(const std::string& day) const {
    const auto it = days_.find(day);
    if (it == days_.end()) return {};
    return BodyRows(Body(it->second.Note().Body), kDayNoteRow);
  }

  // The folds of a day that are items still.
  std::vector<Work*> FoldsOf(const std::string& day) {
    std::vector<Work*> folds;
    const auto it = by_day_.find(day);
    if (it == by_day_.end()) return folds;
    for (Work* w : it->second) {
      if (w->alive && w->kind == Kind::kFold) folds.push_back(w);
    }
    return folds;
  }

  // Puts an item among those of the run, indexed by its day or its slot.
  Work& Add(Work w) {
    work_.push_back(std::move(w));
    Work& added = work_.back();
    if (added.kind == Kind::kReminder || added.kind == Kind::kAlarm) {
      by_slot_[SlotKey(added.kind, added.slot)].push_back(&added);
    } else {
      by_day_[added.day].push_back(&added);
    }
    return added;
  }
  static int SlotKey(Kind kind, int slot) { return (kind == Kind::kAlarm ? 100 : 0) + slot; }

  // Which rows of the day's note are the blocks of its folds; a fold whose block is not found
  // is left out of `found`.
  std::vector<bool> BlockRows(const std::string& day, const Rows& rows,
                              std::vector<Work*>* found = nullptr) {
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
  Rows OwnRows(const std::string& day) {
    const Rows rows = RowsOf(day);
    const std::vector<bool> used = BlockRows(day, rows);
    Rows own;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (!used[i]) own.push_back(rows[i]);
    }
    return Normal(own);
  }

  bool HasPrimary(const std::string& day) const {
    const auto it = by_day_.find(day);
    if (it == by_day_.end()) return false;
    for (const Work* w : it->second) {
      if (w->alive && w->kind == Kind::kNote) return true;
    }
    return false;
  }

  // Writes the day's note as its own rows followed by the blocks of its folds that it holds;
  // a day left with no rows and no items is freed as Delete frees it.
  void SetDay(const std::string& day, const Rows& own, const std::vector<const Rows*>& extra = {}) {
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

  Day& NewDay(const std::string& day) {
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

  std::optional<uint64_t> SuiteHash(const Work& w) {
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

  State SuiteState(Work& w) {
    const std::optional<uint64_t> h = SuiteHash(w);
    if (!h) return State::kGone;
    return *h == w.entry.suite ? State::kSame : State::kChanged;
  }

  AlarmSetting AlarmAt(int k) const {
    const auto i = static_cast<size_t>(k);
    return {alarms_.AlarmDates[i], alarms_.AlarmTimes[i], alarms_.AlarmNotes[i]};
  }

  void SetAlarm(int k, const AlarmSetting& a) {
    touched_.insert("alarm " + std::to_string(k + 1));
    const auto i = static_cast<size_t>(k);
    alarms_.AlarmDates[i] = a.date;
    alarms_.AlarmTimes[i] = a.time;
    alarms_.AlarmNotes[i] = a.note;
    changes_.alarms = alarms_;
  }

  void SetReminder(int k, const NoteRecord& r) {
    touched_.insert("reminder " + std::to_string(k + 1));
    reminders_[static_cast<size_t>(k)] = r;
    changes_.reminders[k] = r;
  }

  // --- labels ---

  std::string DayLabel(const std::string& day, const Rows& rows) const {
    const Rows normal = Normal(rows);
    return "day note " + DateKeyOf(*ParseDay(day)) +
           (normal.empty() ? std::string() : " " + QuotedLabel(ToUtf8(normal.front())));
  }
  std::string ReminderLabel(int k, const NoteRecord& r) const {
    return "reminder " + std::to_string(k + 1) + " " +
           QuotedLabel(ToUtf8(TrimRight(r.Heading.Text())));
  }
  std::string AlarmLabel(int k, const AlarmSetting& a) const {
    char when[48];
    std::snprintf(when, sizeof when, "%d/%d/%02d %d:%02d", a.date.Month, a.date.Day, a.date.Year,
                  a.time.Hour, a.time.Minutes);
    return "alarm " + std::to_string(k + 1) + " " + when +
           (Trim(a.note).empty() ? std::string() : " " + QuotedLabel(ToUtf8(Trim(a.note))));
  }
  std::string FileLabel(const Work& w, const FileEvent& f) const {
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
  std::string Label(const Work& w) {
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

  // --- the vdir's side ---

  void ReadEntries() {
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
  bool InStatus(Kind kind, int slot) const {
    const std::string place =
        (kind == Kind::kReminder ? "reminder " : "alarm ") + std::to_string(slot + 1);
    if (status_places_.empty()) {
      for (const StatusEntry& e : side_.status.entries) status_places_.insert(e.place);
    }
    return status_places_.count(place) != 0;
  }

  bool Taken(Kind kind, int slot) const {
    const auto it = by_slot_.find(SlotKey(kind, slot));
    if (it == by_slot_.end()) return false;
    for (const Work* w : it->second) {
      if (w->alive) return true;
    }
    return false;
  }

  // The UID an export gave the suite's item, by which a first run knows an exported file.
  static bool ExportedAs(const std::string& uid, const std::string& prefix) {
    return uid.rfind(prefix, 0) == 0 && uid.size() >= kUidDomain.size() &&
           uid.substr(uid.size() - kUidDomain.size()) == kUidDomain;
  }

  // Files no entry holds, paired with the suite's items no entry holds when they are the same:
  // the same text on the same day (or rows the day's note holds already), the same reminder or
  // alarm, or the UID an export gave the item. So a first run, or one after a lost status or
  // a run cut short, doubles nothing.
  void PairNewFiles() {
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

  // --- decisions ---

  void Write(const std::string& name, std::string text) { side_.writes[name] = std::move(text); }

  std::string FileText(const std::string& name) { return side_.Text(name); }

  // The texts the suite holds for an item, in the file's terms; `file` is the item as the file
  // now has it.
  EventTexts SuiteTexts(Work& w, const Item& file) {
    EventTexts t = TextsOf(file);
    switch (w.kind) {
      case Kind::kNote:
      case Kind::kFold:
      case Kind::kTwin: {
        Rows rows = w.kind != Kind::kFold ? OwnRows(w.day) : w.block;
        std::string first = rows.empty() ? std::string() : rows.front();
        rows.erase(rows.begin(), rows.begin() + (rows.empty() ? 0 : 1));
        // A timed event's note begins with its time.
        if (file.timed && first.size() >= 5 && first[2] == ':' &&
            std::isdigit(static_cast<unsigned char>(first[0])) &&
            std::isdigit(static_cast<unsigned char>(first[1])) &&
            std::isdigit(static_cast<unsigned char>(first[3])) &&
            std::isdigit(static_cast<unsigned char>(first[4])) &&
            (first.size() == 5 || first[5] == ' ')) {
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

  // The suite's item into its existing file, only what changed rewritten.
  void Push(Work& w) {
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

  // A new file's text for the suite's item.
  std::string Rendered(Work& w, const std::string& uid) {
    OutEvent e;
    e.uid = uid;
    switch (w.kind) {
      case Kind::kNote:
      case Kind::kFold:
      case Kind::kTwin: {
        Rows rows = w.kind != Kind::kFold ? OwnRows(w.day) : w.block;
        e.date = *ParseDay(w.day);
        if (!rows.empty()) {
          e.summary = ToUtf8(Trim(rows.front()));
          rows.erase(rows.begin());
        }
        e.description = Utf8Joined(rows);
        break;
      }
      case Kind::kReminder: {
        const NoteRecord& r = reminders_[static_cast<size_t>(w.slot)];
        const ReminderHeading h = *ParseReminderHeading(r.Heading.Text());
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
        e.alarm_text = e.summary.empty() ? "ALARM" : e.summary;
        break;
      }
    }
    return CalendarText({e}, stamp_);
  }

  // The file's item into the suite at the item's place.
  void Pull(Work& w, const FileEvent& f) {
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
  void RemoveFromSuite(Work& w, const std::string& why) {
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
  static bool Elsewhere(const Work& w, const FileEvent& f) {
    if (w.kind == Kind::kNote || w.kind == Kind::kFold || w.kind == Kind::kTwin) {
      return f.kind != Kind::kNote || f.day != w.day;
    }
    return f.kind != w.kind;
  }

  void Decide(Work& w) {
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
  void Settle() {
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
  void Both(Work& w) {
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

  // What a change of the item touches: its day, or its slot.
  std::string Touched(const Work& w) const {
    if (w.kind == Kind::kReminder || w.kind == Kind::kAlarm) return PlaceOf(w);
    return w.day;
  }

  std::string PlaceOf(const Work& w) const {
    switch (w.kind) {
      case Kind::kNote:
        return "note " + w.day;
      case Kind::kFold:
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

  // Files new on the phone (or to be placed again): each an item of the suite, once,
  // keeping its UID and file name.
  void AddNewFiles() {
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
        std::optional<int> free;
        for (int k = 0; k < static_cast<int>(reminders_.size()) && !free; ++k) {
          const NoteRecord& r = reminders_[static_cast<size_t>(k)];
          if (!Taken(Kind::kReminder, k) && !InStatus(Kind::kReminder, k) &&
              Trim(r.Heading.Text()).empty() && BodyRows(Body(r.Body), kReminderRow).empty()) {
            free = k;
          }
        }
        if (!free) {
          log_.Skipped(name + ": no reminder slot is free");
          continue;
        }
        w.slot = *free;
        SetReminder(w.slot, f.reminder);
        log_.Change("suite", "added", ReminderLabel(w.slot, f.reminder) + " from " + name);
      } else {
        std::optional<int> free;
        for (int k = 0; k < alarms::kAlarmCount && !free; ++k) {
          const AlarmSetting a = AlarmAt(k);
          if (!Taken(Kind::kAlarm, k) && !InStatus(Kind::kAlarm, k) && a.date.Month == 0 &&
              a.date.Day == 0 && a.date.Year == 0 && a.time.Hour == 0 && a.time.Minutes == 0 &&
              Trim(a.note).empty()) {
            free = k;
          }
        }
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
  void AddNewItems() {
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

  // The UID of a new file for the suite's item, as an export names it.
  std::string OurUid(const Work& w) {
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
        std::snprintf(text, sizeof text, "alarm-%d-%04d%02d%02dT%02d%02d", w.slot + 1,
                      FullYear(a.date.Year), a.date.Month, a.date.Day, a.time.Hour, a.time.Minutes);
        break;
      }
    }
    return text + std::string(kUidDomain);
  }

  // The status after the run: every item still held, its suite hash as the suite now is.
  void Finish() {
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

  SyncSide& side_;
  const DataDir& dir_;
  Changes& changes_;
  SyncLog& log_;
  std::map<std::string, Day> days_;
  std::vector<NoteRecord> reminders_;
  alarms::AlarmTables alarms_;
  Runs free_notes_;
  int32_t note_count_ = 0;
  std::deque<Work> work_;
  std::map<std::string, std::vector<Work*>> by_day_;
  std::map<int, std::vector<Work*>> by_slot_;
  mutable std::set<std::string> status_places_;
  std::set<std::string> touched_;  // days and slots this run changed
  std::set<std::string> taken_files_;
  std::vector<std::pair<std::string, FileEvent>> new_files_;
  std::map<std::string, std::pair<std::string, std::string>> again_;  // place: file, UID
  std::time_t stamp_ = std::time(nullptr);
};

}  // namespace

void PlanCalendar(SyncSide& side, const DataDir& dir, Changes& changes, SyncLog& log) {
  CalendarPlanner(side, dir, changes, log).Run();
}

}  // namespace pw::interchange
