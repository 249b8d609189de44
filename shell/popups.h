// The pop-ups planwick shows at start-up, before its main screen: the day's first due
// reminder, the day's appointment note (in the calendar) and the standing free note.
#pragma once

#include "shell/planwick.h"

namespace pw::shell {

void ReminderPopup(Planwick& pw);
void AppointmentPopup(Planwick& pw);
void NotePopup(Planwick& pw);

// The pop-ups `Settings.StartupPopups` selects, in their order; the note pop-up always.
void StartupPopups(Planwick& pw);

}  // namespace pw::shell
