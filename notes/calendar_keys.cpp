// The calendar's table of day keys and the date keys it builds.
#include <algorithm>

#include "notes/calendar.h"
#include "screenkit/date_header.h"

namespace pw::notes {

void ReadShownDate(screenkit::Kit& kit) {
  const platform::DateTime now = kit.platform.clock.Now();
  kit.date.Year = static_cast<uint16_t>(now.year);
  kit.date.Month = static_cast<uint16_t>(now.month);
  kit.date.Day = static_cast<uint16_t>(now.day);
  kit.date.DayOfWeek = static_cast<uint16_t>(now.day_of_week);
}

std::string DayKeyOf(const Calendar& cal, int d) {
  return screenkit::DateKeyOf(cal.kit.date.Year, cal.kit.date.Month, d);
}

std::string BuildDateKey(Calendar& cal) {
  cal.date_key = screenkit::DateKey(cal.kit);
  return cal.date_key;
}

void CountDayNotes(NotesState& notes) {
  NoteFiles& f = notes.files;
  f.OpenNoteFile(kAppointmentFile);
  f.CountNoteRecords();
  if (f.IoResult() != 0) f.NoteRecordCount = 0;  // no file: no records
  f.CloseNoteFile();
  f.IoResult();  // a file that did not open does not close either
}

void LoadDayKeys(NotesState& notes) {
  NoteFiles& f = notes.files;
  CountDayNotes(notes);
  f.OpenNoteFile("HAPPOINT.dat");
  notes.DayKeyTable.clear();
  notes.DayKeyTable.reserve(static_cast<size_t>(std::clamp<int32_t>(f.NoteRecordCount, 0, 65536)));
  for (int32_t i = 0; i < f.NoteRecordCount; ++i) {
    f.ReadNoteRecord(i);
    // A record that cannot be read has no key, rather than the key of the record before it.
    if (f.IoResult() != 0) {
      notes.DayKeyTable.emplace_back();
      continue;
    }
    notes.DayKeyTable.emplace_back(f.NoteBuffer.Heading.Text().substr(0, kDayKeyLength));
  }
  f.CloseNoteFile();
  f.IoResult();
}

std::optional<int32_t> FindDayKey(const NotesState& notes, std::string_view key) {
  const size_t entries = std::min(notes.DayKeyTable.size(),
                                  static_cast<size_t>(std::max(notes.files.NoteRecordCount, 0)));
  for (size_t i = 0; i < entries; ++i) {
    if (notes.DayKeyTable[i] == key) return static_cast<int32_t>(i);
  }
  return std::nullopt;
}

std::optional<int32_t> FindTodaysDayNote(screenkit::Kit& kit, NotesState& notes,
                                         std::string& date_key) {
  ReadShownDate(kit);
  date_key = screenkit::DateKey(kit);
  NoteFiles& f = notes.files;
  f.OpenNoteFile(kAppointmentFile);
  f.CountNoteRecords();
  if (f.IoResult() != 0) f.NoteRecordCount = 0;
  std::optional<int32_t> found;
  for (int32_t i = 0; i < f.NoteRecordCount; ++i) {
    f.ReadNoteRecord(i);
    if (f.IoResult() == 0 && f.NoteBuffer.Heading.Text() == date_key) {
      found = i;
      break;
    }
  }
  f.CloseNoteFile();
  f.IoResult();
  return found;
}

}  // namespace pw::notes
