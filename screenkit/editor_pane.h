// The full-screen text editor of the day notes, the free note and the reminders, the redraw of
// its pane and the printing of a pane's text.
//
// The editor works in place on the text cells of a note record: cell 0 carries no character,
// cells 1 to 1500 hold the text as a grid laid row after row over the array, with no line
// structure in the data. A pane at left column c0 and top row r0 (character units, a cell is
// 9 x 12 pixels) of width w and height h shows h + 1 lines of w - 1 cells each; cell k of line
// r is text cell r * (w - 1) + k. Code 6 is shown as an empty cell; every other code is drawn
// with the 8 x 8 font. What each key does is StepEditor's; this file draws it.
#pragma once

#include <cstdint>

#include "screenkit/editor_step.h"
#include "screenkit/kit.h"

namespace pw::screenkit {

// The code of a cell that is shown empty.
inline constexpr uint8_t kGapCell = 6;

// Edits `body` until Esc. Starts at cell 1 in insert mode; shows "EDIT" and "INS" in the menu
// strip while it runs and takes them away at the end. `mode` has no effect.
void EditText(Kit& kit, BodyCells body, int c0, int r0, int w, int h, int mode);

// Paints every cell of the pane from `body`.
void RedrawPane(Kit& kit, ConstBodyCells body, int c0, int r0, int w, int h);

// Prints the pane's text on the printer: h + 1 lines of 10 blanks and the raw codes of the
// line's w - 1 cells. c0 and r0 are not used. Callers test the printer first (CheckPrinter);
// a printer failure stops the program with the run-time I/O error.
void PrintPane(Kit& kit, ConstBodyCells body, int c0, int r0, int w, int h);

}  // namespace pw::screenkit
