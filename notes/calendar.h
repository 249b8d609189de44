// The appointment calendar of planwick: one month as a grid of day cells, "N" on the days that
// have a day note in HAPPOINT.DAT, the selected day moved by keys and clicks, and the menu of
// note operations, help, the year view and the schedule program.
//
// The calendar works on the system date: the shown date (the selected day of the shown month)
// is today's date while it runs, every move sets the date and every drawing reads it back, so
// the programs started from it see the shown day as today. Leaving sets back the date read on
// entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "notes/notes_state.h"
#include "screenkit/kit.h"

namespace pw::notes {

inline constexpr int kCalendarHelpPage = 3;

// One opening of the calendar. The shown date lives in the kit's current date fields
// (kit.date), read again from the system date by every drawing of the days.
struct Calendar {
  screenkit::Kit& kit;
  NotesState& notes;
  // The key text DateKey built last; the main loop compares it with the record in NoteBuffer.
  std::string& date_key;
  // The product banner line of the status bar.
  std::string_view banner;

  // The date read on entry, set back on leaving.
  int SavedYear = 0, SavedMonth = 0, SavedDay = 0;
  // Weekday of day 1 of the shown month (0 = Sunday) and the number of its days.
  int FirstWeekday = 0;
  int MonthLength = 31;
  // The day cell (1-42) a left click hit last.
  int LastCell = 0;
};

// Runs the calendar until the user leaves it with Esc or the "ESC" corner. Returns with the
// system date set back to the date read on entry and Key and MouseButtons cleared; the caller
// redraws its own screen. `date_key` is the program's last built date key (see Calendar).
void RunCalendar(screenkit::Kit& kit, NotesState& notes, std::string& date_key,
                 std::string_view banner);

// Builds DayKeyTable from HAPPOINT.DAT: the first 10 characters of the heading of every record
// that has one, by record number. Leaves the last record in NoteBuffer and the count in
// NoteRecordCount. A file that cannot be read gives no entries (nor does an unreadable record).
void LoadDayKeys(NotesState& notes);

// The record number of the first DayKeyTable entry equal to `key`, or none.
std::optional<int32_t> FindDayKey(const NotesState& notes, std::string_view key);

// Today's day note for the start-up pop-up: reads the system date into the kit's current date
// fields, builds today's key with DateKey (kept in `date_key`), then reads HAPPOINT.DAT from
// record 0 upward until a record's heading equals the key. Returns that record number (the
// record is then in NoteBuffer), or none when no record matches.
std::optional<int32_t> FindTodaysDayNote(screenkit::Kit& kit, NotesState& notes,
                                         std::string& date_key);

// Takes HAPPOINT.DAT's record count into NoteRecordCount (0 when it cannot be had).
void CountDayNotes(NotesState& notes);

// The parts of the calendar screen, for the day note operations that draw over it.
void DrawCalendarScreen(Calendar& cal);
void DrawMonthFrame(Calendar& cal);
// Mode 0 draws the day numbers and "N" marks, mode 1 the red selection of the shown day.
void DrawMonthDays(Calendar& cal, int mode);
// Counts the file, rebuilds DayKeyTable and draws the days again.
void RefreshCalendar(Calendar& cal);

// The key text of day d of the shown month.
std::string DayKeyOf(const Calendar& cal, int d);
// DateKey of the shown date, kept as the key built last.
std::string BuildDateKey(Calendar& cal);
// Reads the system date into the kit's current date fields.
void ReadShownDate(screenkit::Kit& kit);

}  // namespace pw::notes
