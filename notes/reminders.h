// The Reminders screen of planwick: fifteen dated reminders, records 0 to 14 of HREMIND.DAT,
// shown as slots "# 1" to "# 15". A reminder's heading is the month, "/", the day, " - " and a
// description, as typed; its note is laid out like the free note. The screen lists the
// headings and lets the user open a slot, print it, change it, delete it and copy ("Move") it
// onto another slot. The due test and the reminder window serve the start-up pop-up as well.
#pragma once

#include <optional>
#include <string_view>

#include "notes/note_files.h"
#include "screenkit/kit.h"

namespace pw::notes {

// Slots 0 to 14 are records 0 to 14; record 15 of the file is never shown or written.
inline constexpr int kReminderSlots = 15;

// Whether a reminder with this heading is due on the given month (1-12) and day (1-31). The
// month is the text before a "/" in the second or third place, the day the one or two digits
// after it, both read as decimal numbers (leading blanks allowed, anything else gives 0). The
// year is not part of a reminder: one due on 4 July is due every 4 July. An empty heading or
// one of blanks (a deleted reminder) is never due.
bool IsReminderDue(std::string_view heading, int month, int day);

// The first of slots 0 to 14 of HREMIND.DAT whose reminder is due on the given month and day,
// read through files.NoteBuffer (which then holds that reminder); nullopt when none is, or
// when the file cannot be read. A slot that cannot be read is not due.
std::optional<int> FindDueReminder(NoteFiles& files, int month, int day);

// Draws the frame of the reminder window over the screen.
void DrawReminderWindow(screenkit::Kit& kit);

// Reads record `slot` of HREMIND.DAT into files.NoteBuffer and draws its heading at (152, 52)
// and its note area in the field text colour, cells of code 6 left undrawn. When the record
// cannot be read nothing is drawn, NoteBuffer keeps what it held and false is returned.
bool ShowReminder(screenkit::Kit& kit, NoteFiles& files, int slot);

// Draws the Reminders screen and runs it until Esc or a click on "ESC"; returns with Key and
// MouseButtons cleared. `banner` is the product banner line of the status bar.
void RunReminders(screenkit::Kit& kit, NoteFiles& files, std::string_view banner);

}  // namespace pw::notes
