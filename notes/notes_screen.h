// The Notes screen of planwick: one free note, the text of record 0 of Hnote.dat, shown in a
// note area of 18 rows of 54 cells and edited, cleared and printed from the menu bar "Help",
// "Update", "Delete", "Print". The heading of the record is not used and is written back as it
// was read.
#pragma once

#include <string_view>

#include "notes/note_files.h"
#include "screenkit/editor_pane.h"
#include "screenkit/kit.h"

namespace pw::notes {

// The note area of the Notes and Reminders screens: cell 54i + j + 1 of the text (row i 0-17,
// column j 0-53) lies at (72 + 9j, 72 + 12i). Cells past 972 are never shown or printed here.
inline constexpr int kNoteAreaRows = 18;
inline constexpr int kNoteAreaColumns = 54;
inline constexpr int kNoteAreaX = 72;
inline constexpr int kNoteAreaY = 72;

// Draws every cell of the note area as one character in the current colour. A cell holding
// the gap code 6 is left undrawn unless `draw_gaps` is set.
void DrawNoteArea(screenkit::Kit& kit, screenkit::ConstBodyCells body, bool draw_gaps);

// Reads record 0 of Hnote.dat into files.NoteBuffer and draws its note area in the field text
// colour. When the record cannot be read nothing is drawn, NoteBuffer keeps what it held and
// false is returned. The start-up note pop-up draws the note with it too.
bool ShowNoteText(screenkit::Kit& kit, NoteFiles& files);

// Draws the Notes screen and runs it until Esc or a click on "ESC"; returns with Key and
// MouseButtons cleared. `banner` is the product banner line of the status bar. An Update or
// Delete with Hnote.dat gone ends the program with the run-time I/O error (RuntimeError).
void RunNotes(screenkit::Kit& kit, NoteFiles& files, std::string_view banner);

}  // namespace pw::notes
