// The drawing routines every screen is built from, and the beep.
#pragma once

#include <string_view>

#include "screenkit/kit.h"

namespace pw::screenkit {

// Fills the rectangle in (pattern, fill_colour), then selects draw_colour.
void FillBox(Kit& kit, int x1, int y1, int x2, int y2, int draw_colour, int fill_colour,
             int pattern);
// Raised light-grey panel with a black drop shadow; its visible top edge is at y + 11.
void DrawPanel(Kit& kit, int x, int y, int w, int h);
// The bevelled strip, 640 wide and 15 high, with a compartment at each end.
void DrawTitleBar(Kit& kit, int x, int y);
// Bevelled grey button; the caption is black with its first character red.
void DrawButton(Kit& kit, int x, int y, int w, int h, std::string_view caption);
// Flat box with a shadow outline; caption black, first character red.
void DrawLabelBox(Kit& kit, int x1, int y1, int x2, int y2, int draw_colour, int fill_colour,
                  std::string_view caption);
// Cyan 36 x 16 button with an arrow to the right (0) or left (1).
void DrawStepArrow(Kit& kit, int x, int y, int direction);
// Light-grey button with a triangle pointing down (0) or up (1).
void DrawScrollArrow(Kit& kit, int x, int y, int direction);
// A 900 Hz tone for 25 ms.
void Beep(Kit& kit);

// Paints an area in the settings' background: palette entry 2, the pattern in BackColour,
// then BackPenColour as the drawing colour.
void PaintBackground(Kit& kit, int x1, int y1, int x2, int y2);

}  // namespace pw::screenkit
