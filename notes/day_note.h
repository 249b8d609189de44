// The day note of the calendar's shown day: the view window, Add, Update, Delete, and Cut and
// Paste through the clipboard that carries a note's text from one day to another. A day note
// is a record of HAPPOINT.DAT whose heading is the date key of its day; a record with an empty
// heading is free for the next Add.
#pragma once

#include <cstdint>
#include <optional>

#include "notes/calendar.h"

namespace pw::notes {

// The searches over HAPPOINT.DAT for the shown date's key (each builds it with DateKey first),
// over the records the calendar counted last. Each reads the records into NoteBuffer.
// The last record whose heading is the key.
std::optional<int32_t> FindDayNote(Calendar& cal);
// The first record whose heading is the key.
std::optional<int32_t> FindFirstDayNote(Calendar& cal);
// The last free record.
std::optional<int32_t> FindFreeNote(Calendar& cal);

// The view window on record n: the first 15 rows of its text, with "Update ?" and "Print".
void ShowDayNote(Calendar& cal, int32_t n);
// Prints the note in NoteBuffer (the one the view window shows) after the printer check.
void PrintDayNote(Calendar& cal);

// The menu operations; each leaves the calendar redrawn as its rule expects.
void AddDayNote(Calendar& cal);
void UpdateDayNote(Calendar& cal);
void DeleteDayNote(Calendar& cal);
void CutDayNote(Calendar& cal);
void PasteDayNote(Calendar& cal);

}  // namespace pw::notes
