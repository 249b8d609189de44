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
  for (int32_t i = f.NextDataRecord(0); i < f.NoteRecordCount; i = f.NextDataRecord(i + 1)) {
    f.ReadNoteRecord(i);
    // A record that cannot be read has no key, rather than the key of the record before it.
    if (f.IoResult() != 0) continue;
    std::string key(f.NoteBuffer.Heading.Text().substr(0, kDayKeyLength));
    if (!key.empty()) notes.DayKeyTable.emplace(i, std::move(key));
  }
  // The last record is left in the buffer, as a loop over every record leaves it.
  if (f.NoteRecordCount > 0) f.ReadNoteRecord(f.NoteRecordCount - 1);
  f.CloseNoteFile();
  f.IoResult();
}

std::optional<int32_t> FindDayKey(const NotesState& notes, std::string_view key) {
  for (const auto& [record, entry] : notes.DayKeyTable) {
    if (record >= notes.files.NoteRecordCount) break;
    if (entry == key) return record;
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
  for (int32_t i = f.NextDataRecord(0); i < f.NoteRecordCount; i = f.NextDataRecord(i + 1)) {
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
