// The clock in the title strip, and the screen saver.
#pragma once

#include <string>

#include "screenkit/kit.h"

namespace pw::screenkit {

std::string TwoDigits(int n);

// Redraws the clock at (x, y) during the first second of each minute; nothing when skip is
// set or the clock is frozen.
void UpdateClock(Kit& kit, int x, int y, bool skip);
// Draws the clock now; nothing when skip is set.
void ShowClock(Kit& kit, int x, int y, bool skip);

// Blanks the screen until a key is pressed, then restores it. The key stays unread.
void ScreenSaver(Kit& kit);

}  // namespace pw::screenkit
