// What the files of a calendar vdir are to the suite: the kind of item and place each would
// take, its rows as an import makes them, and the hashes a sync compares the suite's side
// with; the rows of a day's note handled as lists of lines of code page 437.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/import.h"
#include "interchange/items.h"
#include "interchange/sync_edit.h"
#include "interchange/sync_vdir.h"
#include "notes/note_record.h"

namespace pw::interchange::sync_events {

using Rows = std::vector<std::string>;
using notes::NoteRecord;

// A twin is a further file that holds just what the day's own file holds (a copy the phone
// made of it): it gets the suite's changes too, and its removal leaves the note alone.
enum class Kind { kNote, kFold, kTwin, kReminder, kAlarm };

// A file as the suite would take it.
struct FileEvent {
  bool ok = false;
  std::string why;
  Item item;
  Kind kind = Kind::kNote;
  std::string day;  // a note's
  Rows rows;        // a note's
  NoteRecord reminder;
  AlarmSetting alarm;
  uint64_t hash = 0;  // of its meaning, as the suite's side is hashed
};

// A day as YYYYMMDD, the form the status names it by, and back.
std::string DayOf(const Date& d);
std::optional<Date> ParseDay(std::string_view text);

// Rows joined by line feeds, and split again.
std::string Joined(const Rows& rows);
Rows SplitRows(const std::string& text);

// A day's rows as compared: the empty rows before the text and the blanks that begin it are
// not part of what it says.
Rows Normal(Rows rows);

// The hashes of a day's rows, a reminder and an alarm as the user sees them.
uint64_t NoteHash(const std::string& day, const Rows& rows);
uint64_t ReminderHash(const NoteRecord& r);
uint64_t AlarmHash(const AlarmSetting& a);

// Whether a reminder's slot holds a reminder.
bool ReminderHeld(const NoteRecord& r);

// Where `part` lies in `rows` as consecutive rows, at none of the `used` rows.
std::optional<size_t> Find(const Rows& rows, const Rows& part, const std::vector<bool>& used);

// Whether `part` lies anywhere in `rows`.
bool Holds(const Rows& rows, const Rows& part);

// A file as the suite would take it; never throws for what the file holds.
FileEvent ReadFileEvent(const std::string& name, const VdirFile& file);

// An item's texts and start as EditEvent compares them.
EventTexts TextsOf(const Item& item);

// Rows of code page 437 as one UTF-8 text of lines.
std::string Utf8Joined(const Rows& rows);

}  // namespace pw::interchange::sync_events
