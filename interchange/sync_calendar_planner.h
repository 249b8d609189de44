// The calendar sync's planner: one run over the status, the vdir and the suite. Each part of
// its work is in a file of its own (sync_calendar*.cpp); see sync_calendar.cpp for the whole.
#pragma once

#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "interchange/dates.h"
#include "interchange/import.h"
#include "interchange/input_error.h"
#include "interchange/items.h"
#include "interchange/sync_edit.h"
#include "interchange/sync_events.h"
#include "interchange/sync_plan.h"

namespace pw::interchange::calendar_sync {

using notes::NoteRecord;
using namespace sync_events;

inline constexpr std::string_view kExtension = ".ics";
inline constexpr std::string_view kDeletedReminder = "                              ";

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
  CalendarPlanner(SyncSide& side, const DataDir& dir, Changes& changes, SyncLog& log);

  void Run();

 private:
  // The suite's side (sync_calendar_suite.cpp).

  Rows RowsOf(const std::string& day) const;
  // The folds of a day that are items still.
  std::vector<Work*> FoldsOf(const std::string& day);
  // Puts an item among those of the run, indexed by its day or its slot.
  Work& Add(Work w);
  // Which rows of the day's note are the blocks of its folds; a fold whose block is not found
  // is left out of `found`.
  std::vector<bool> BlockRows(const std::string& day, const Rows& rows,
                              std::vector<Work*>* found = nullptr);
  // The day's own rows: its note without the blocks of its folds.
  Rows OwnRows(const std::string& day);
  bool HasPrimary(const std::string& day) const;
  // Writes the day's note as its own rows followed by the blocks of its folds that it holds;
  // a day left with no rows and no items is freed as Delete frees it.
  void SetDay(const std::string& day, const Rows& own, const std::vector<const Rows*>& extra = {});
  Day& NewDay(const std::string& day);
  std::optional<uint64_t> SuiteHash(const Work& w);
  State SuiteState(Work& w);
  AlarmSetting AlarmAt(int k) const;
  void SetAlarm(int k, const AlarmSetting& a);
  void SetReminder(int k, const NoteRecord& r);
  static int SlotKey(Kind kind, int slot) { return (kind == Kind::kAlarm ? 100 : 0) + slot; }

  // Labels, places and texts (sync_calendar_texts.cpp).

  std::string DayLabel(const std::string& day, const Rows& rows) const;
  std::string ReminderLabel(int k, const NoteRecord& r) const;
  std::string AlarmLabel(int k, const AlarmSetting& a) const;
  std::string FileLabel(const Work& w, const FileEvent& f) const;
  std::string Label(const Work& w);
  // What a change of the item touches: its day, or its slot.
  std::string Touched(const Work& w) const;
  std::string PlaceOf(const Work& w) const;
  // The UID of a new file for the suite's item, as an export names it.
  std::string OurUid(const Work& w);
  // The texts the suite holds for an item, in the file's terms; `file` is the item as the file
  // now has it.
  EventTexts SuiteTexts(Work& w, const Item& file);
  // A new file's text for the suite's item.
  std::string Rendered(Work& w, const std::string& uid);

  // The vdir's side (sync_calendar_pairing.cpp).

  void ReadEntries();
  // Whether the status as read gives the slot to an item: a new item passes over it, so that
  // a run cut short and done again puts every new item where the first attempt put it.
  bool InStatus(Kind kind, int slot) const;
  bool Taken(Kind kind, int slot) const;
  // The first of `count` slots of the kind that no item has, the status gives to none, and
  // `empty(slot)` finds empty.
  template <typename Empty>
  std::optional<int> FreeSlot(Kind kind, int count, const Empty& empty) const {
    for (int k = 0; k < count; ++k) {
      if (!Taken(kind, k) && !InStatus(kind, k) && empty(k)) return k;
    }
    return std::nullopt;
  }
  // The UID an export gave the suite's item, by which a first run knows an exported file.
  static bool ExportedAs(const std::string& uid, const std::string& prefix);
  // Files no entry holds, paired with the suite's items no entry holds when they are the same:
  // the same text on the same day (or rows the day's note holds already), the same reminder or
  // alarm, or the UID an export gave the item. So a first run, or one after a lost status or
  // a run cut short, doubles nothing.
  void PairNewFiles();

  // Decisions (sync_calendar_decide.cpp).

  // The suite's item into its existing file, only what changed rewritten.
  void Push(Work& w);
  // The file's item into the suite at the item's place.
  void Pull(Work& w, const FileEvent& f);
  // Takes the item out of the suite, as Delete does.
  void RemoveFromSuite(Work& w, const std::string& why);
  // Whether the file's item now belongs at another place than the entry's.
  static bool Elsewhere(const Work& w, const FileEvent& f);
  void Decide(Work& w);
  // A day's own text changed by another file of the day in this run (a twin changed on the
  // phone) goes to the day's other files in the same run.
  void Settle();
  // Changed on both sides since the status (or paired without one).
  void Both(Work& w);
  void Write(const std::string& name, std::string text) { side_.writes[name] = std::move(text); }
  std::string FileText(const std::string& name) { return side_.Text(name); }

  // New files, new items and the status (sync_calendar_new.cpp).

  // Files new on the phone (or to be placed again): each an item of the suite, once,
  // keeping its UID and file name.
  void AddNewFiles();
  // The suite's items that no file holds: each a file of ours.
  void AddNewItems();
  // The status after the run: every item still held, its suite hash as the suite now is.
  void Finish();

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

}  // namespace pw::interchange::calendar_sync
