// An import: the items of the input applied one by one to the data directory as read, each
// added, merged into the day's note, or skipped with its reason, and the records it changes
// collected for one write at the end.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "interchange/data_dir.h"
#include "interchange/items.h"
#include "interchange/text.h"

namespace pw::interchange {

// What an event or to-do becomes in the suite, as an import makes it: the rows of a day note
// (code page 437), a reminder's record, an alarm's date, time and note.
std::vector<std::string> DayNoteRows(const Item& item, Losses& losses);
notes::NoteRecord ReminderOf(const Item& item, Losses& losses);
struct AlarmSetting {
  alarms::AlarmDate date;
  alarms::AlarmTime time;
  std::string note;
};
AlarmSetting AlarmOf(const Item& item, Losses& losses);

class Importer {
 public:
  // Writes a line for every item to `out`. The data directory is the current one; its day
  // notes, reminders and alarms are read when the first event needs them, its cards when the
  // first card does.
  explicit Importer(std::ostream& out);

  void Apply(Item& item);
  const DataDir& dir() const { return dir_; }
  const Changes& changes() const { return changes_; }
  // The closing line: what was done, what was lost, and whether anything was written.
  void PrintSummary(bool written);

 private:
  struct WorkNote {
    int32_t record;
    notes::NoteRecord note;
  };

  void AddDayNote(const Item& item);
  void AddReminder(const Item& item);
  void AddAlarm(const Item& item);
  void AddCard(Item& item);
  void Done(const char* what, const std::string& label, const Losses& losses);
  void Skipped(const std::string& label, const Item& item, const std::string& reason);
  int32_t TakeFreeNote();
  void LoadCalendar();
  void LoadCards();

  DataDir dir_;
  bool calendar_loaded_ = false, cards_loaded_ = false;
  std::ostream& out_;
  Changes changes_;

  std::vector<WorkNote> notes_;
  std::map<std::string, std::vector<size_t>> notes_by_key_;
  Runs free_notes_;
  int32_t note_count_ = 0;

  std::vector<notes::NoteRecord> reminders_;
  alarms::AlarmTables alarms_;

  std::unordered_set<std::string> card_keys_;
  Runs blank_cards_;
  int32_t card_count_ = 0;

  int added_ = 0, merged_ = 0, skipped_ = 0;
  Losses losses_;
  std::map<std::string, int> dropped_;
};

}  // namespace pw::interchange
