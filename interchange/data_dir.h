// The data directory as pwconvert sees it: the day notes, the reminders, the alarms and the
// phonebook's cards, read whole through the suite's own record files before anything is
// written, and the records an import changes, written back as the programs write them: whole
// records in place, new ones after the last, no file ever cut short.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "alarms/alarm_file.h"
#include "interchange/cards.h"
#include "notes/note_record.h"
#include "phonebook/phone_record.h"

namespace pw::interchange {

// A data file that is there but cannot be read or written.
struct DataError {
  std::string message;
};

// Runs of record numbers, first to last, in ascending order.
using Runs = std::vector<std::pair<int32_t, int32_t>>;

// A card held as its sixteen texts only, so that an import of many cards holds a fraction of
// their records' size; the record it gives back has zeros behind each text.
class PackedCard {
 public:
  explicit PackedCard(const phonebook::PhoneRecord& card) {
    for (int i = 0; i < phonebook::PhoneRecord::kFields; ++i) {
      const std::string_view text = card.Text(i);
      packed_ += static_cast<char>(text.size());
      packed_ += text;
    }
  }
  phonebook::PhoneRecord Record() const {
    phonebook::PhoneRecord card;
    card.Clear();
    size_t pos = 0;
    for (int i = 0; i < phonebook::PhoneRecord::kFields; ++i) {
      const size_t length = static_cast<uint8_t>(packed_[pos]);
      card.SetText(i, std::string_view(packed_).substr(pos + 1, length));
      pos += 1 + length;
    }
    return card;
  }

 private:
  std::string packed_;
};

struct DayNote {
  int32_t record = 0;
  notes::NoteRecord note;
};

inline constexpr int32_t kReminderSlots = 15;

struct DataDir {
  Style style = Style::kBusiness;
  // The files that are missing; pwconvert makes them as Pwfile does before it writes, and
  // until then takes them as Pwfile would make them.
  std::vector<std::string> missing;

  int32_t note_count = 0;
  std::vector<DayNote> day_notes;  // the records of HAPPOINT.DAT with a heading
  Runs free_notes;                 // and those without one

  int32_t reminder_count = 0;
  std::vector<notes::NoteRecord> reminders;  // slots 1-15 as far as the file holds them

  alarms::AlarmTables alarms;

  int32_t card_count = 0;
  Runs blank_cards;
  std::unordered_set<std::string> card_keys;  // CardKey of every card that is not blank
  // The cards a sync read and may overwrite or blank; any other card written must be blank.
  std::map<int32_t, PackedCard> cards_read;
};

// What to read: the cards are only indexed, for an import.
struct ReadWhat {
  bool notes = false, reminders = false, alarms = false, card_index = false;
  // When set, only the day notes whose heading it takes are kept.
  std::function<bool(std::string_view heading)> note_wanted = nullptr;
  // Only reads the note files, for a reader that runs beside the suite without its lock: a
  // write a crash left unfinished stays for the program that holds the folder to finish.
  bool read_only = false;
};

// Reads the current directory. Throws DataError for a file that is there but cannot be read.
DataDir ReadDataDir(const ReadWhat& what);

// Calls `fn` with every card of HBPHONE.dat that is not blank, in record order. Throws
// DataError when the file is there but cannot be read.
void ForEachCard(const std::function<void(int32_t, const phonebook::PhoneRecord&)>& fn);

struct Changes {
  std::map<int32_t, notes::NoteRecord> notes;  // HAPPOINT.DAT records, new ones after the last
  std::map<int32_t, notes::NoteRecord> reminders;
  std::map<int32_t, PackedCard> cards;
  std::optional<alarms::AlarmTables> alarms;

  bool Empty() const { return notes.empty() && reminders.empty() && cards.empty() && !alarms; }
};

// Makes the missing data files, checks that every record to be written still holds what
// `read` found (another program may have written meanwhile), then writes the changes. Throws
// DataError when a record changed (nothing written then) and platform::RuntimeError when a
// write fails.
void WriteChanges(const DataDir& read, const Changes& changes);

}  // namespace pw::interchange
