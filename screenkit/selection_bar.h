// The selection bar: a coloured rectangle that marks the current row of a list and moves up
// and down by one row. It does no bounds checks; the calling screen keeps it on its list.
#pragma once

#include "screenkit/kit.h"

namespace pw::screenkit {

struct SelectionBar {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int bar_colour = 0;
  int erase_colour = 0;
  int gap = 0;  // 1: rows lie 2 pixels apart
};

// Stores the bar and draws it; colour 0 is selected afterwards.
void SelBarInit(Kit& kit, SelectionBar& bar, int x, int y, int w, int bar_colour, int erase_colour,
                int h, int gap);
// Erases the bar and draws it one row lower (higher); colour 0 is selected afterwards.
void SelBarDown(Kit& kit, SelectionBar& bar);
void SelBarUp(Kit& kit, SelectionBar& bar);

}  // namespace pw::screenkit
