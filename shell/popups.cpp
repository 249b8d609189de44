/*
 * Looks up today's reminder, today's appointment note and the free note, and shows those that
 * exist before the main screen appears. StartupPopups picks the pop-ups from the settings and runs
 * them one after another. They share the kit's date and the single buffer of the note files, so
 * each reads what it needs afresh. A pop-up with nothing to show returns without waiting for an
 * event.
 */
#include "shell/popups.h"

#include "notes/notes_screen.h"
#include "notes/reminders.h"
#include "screenkit/date_header.h"
#include "screenkit/events.h"
#include "screenkit/primitives.h"

namespace pw::shell {

using screenkit::FillBox;
using screenkit::Kit;

namespace {

void ReadDate(Kit& kit) {
  const platform::DateTime t = kit.platform.clock.Now();
  kit.date.Year = static_cast<uint16_t>(t.year);
  kit.date.Month = static_cast<uint16_t>(t.month);
  kit.date.Day = static_cast<uint16_t>(t.day);
  kit.date.DayOfWeek = static_cast<uint16_t>(t.day_of_week);
}

void BeepThreeTimes(Kit& kit) {
  for (int i = 0; i < 3; ++i) screenkit::Beep(kit);
}

// The first box lies 5 pixels right and down of the second, so what the second leaves uncovered
// looks like its shadow. The call returns after one event, be it a key or a click.
void ShowDueReminder(Planwick& pw, int slot) {
  Kit& kit = pw.kit;
  screenkit::PaintBackground(kit, 0, 0, 640, 350);
  FillBox(kit, 235, 25, 418, 38, 0, 0, 1);
  FillBox(kit, 230, 20, 410, 32, 0, 3, 1);
  kit.graph.SetColor(7);
  kit.graph.OutTextXY(180, 326, "Press any key or click mouse button");
  kit.graph.SetColor(0);
  kit.graph.OutTextXY(230, 23, "    JUST A REMINDER");
  notes::DrawReminderWindow(kit);
  notes::ShowReminder(kit, pw.notes.files, slot);
  BeepThreeTimes(kit);
  screenkit::WaitEvent(kit);
}

}  // namespace

// The clock stays frozen from the date reading until the reminder is dismissed, and is released
// also when none is due.
void ReminderPopup(Planwick& pw) {
  Kit& kit = pw.kit;
  kit.ClockFrozen = true;
  ReadDate(kit);
  const std::optional<int> due =
      notes::FindDueReminder(pw.notes.files, kit.date.Month, kit.date.Day);
  if (due) ShowDueReminder(pw, *due);
  kit.ClockFrozen = false;
}

void AppointmentPopup(Planwick& pw) {
  Kit& kit = pw.kit;
  FillBox(kit, 0, 0, 650, 350, 0, 0, 1);
  ReadDate(kit);
  // Kept in pw because the calendar module hands this same text on to the calendar.
  pw.date_key = screenkit::DateKey(kit);
  notes::NoteFiles& files = pw.notes.files;
  files.OpenNoteFile(notes::kAppointmentFile);
  files.CountNoteRecords();
  bool found = false;
  // The first record whose heading equals today's key ends the search, leaving that record in
  // NoteBuffer. A record that fails to read never counts as a match, whatever heading the buffer
  // still holds.
  for (int32_t n = files.NextDataRecord(0); n < files.NoteRecordCount && !found;
       n = files.NextDataRecord(n + 1)) {
    files.ReadNoteRecord(n);
    found = files.IoResult() == 0 && files.NoteBuffer.Heading.Text() == pw.date_key;
  }
  files.CloseNoteFile();
  files.IoResult();
  if (!found) return;
  // The calendar opens on today with the note just read in the buffer.
  BeepThreeTimes(kit);
  pw.modules->Calendar();
  // The key that closed the calendar must not reach the next screen as a command.
  kit.input.Key = 0;
}

void NotePopup(Planwick& pw) {
  Kit& kit = pw.kit;
  kit.ClockFrozen = true;
  notes::NoteFiles& files = pw.notes.files;
  files.OpenNoteFile(notes::kNoteFile);
  files.ReadNoteRecord(0);
  // Taken before the close, so it tells how the reading went and not the closing.
  const bool read = files.IoResult() == 0;
  files.CloseNoteFile();
  files.IoResult();
  if (!read || !files.NoteBuffer.HasText()) return;
  screenkit::PaintBackground(kit, 0, 0, 650, 350);
  screenkit::DrawPanel(kit, 60, 50, 520, 250);
  kit.graph.SetColor(7);
  kit.graph.OutTextXY(180, 325, "Press any key or click mouse button");
  kit.graph.SetColor(0);
  screenkit::DrawButton(kit, 260, 23, 100, 12, "JUST A NOTE");
  kit.graph.OutTextXY(265, 27, "J");
  notes::DrawNoteArea(kit, files.NoteBuffer.Body, false);
  BeepThreeTimes(kit);
  screenkit::WaitEvent(kit);
  kit.input.Key = 0;
}

// Choices 0 and 3 give the reminder, 1 and 2 the appointment, and 4 both, reminder first. Any
// other value leaves just the note.
void StartupPopups(Planwick& pw) {
  const uint8_t choice = pw.kit.settings.StartupPopups;
  if (choice == 0 || choice == 3 || choice == 4) ReminderPopup(pw);
  if (choice == 1 || choice == 2 || choice == 4) AppointmentPopup(pw);
  NotePopup(pw);
}

}  // namespace pw::shell
