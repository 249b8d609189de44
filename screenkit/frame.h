// The frame a full screen stands in: palette entry 2 from the settings, the patterned
// background and the title bars at the top and the bottom.
#pragma once

#include <span>

#include "screenkit/kit.h"

namespace pw::screenkit {

struct ScreenFrame {
  bool palette = true;  // false: a screen drawn over another keeps the palette the other set
  bool clear = false;   // the whole screen black first
  // The background's first row; it reaches down to row 332. 0: no background.
  int background_top = 39;
};

// Draws the frame; what else the screen shows (its menu bar, title, banner) is drawn after it.
void DrawScreenFrame(Kit& kit, const ScreenFrame& frame = {});
// The bars at the top and the bottom in the settings' bar colour, each under a title bar.
void DrawTitleBars(Kit& kit);

// A button of a menu bar: its left edge, its width and its caption, whose first letter is its
// key.
struct MenuButton {
  int x, w;
  const char* caption;
};
// The menu bar under the top title bar, rows 16 to 36 in the settings' menu bar colour, with
// its buttons.
void DrawMenuBar(Kit& kit, std::span<const MenuButton> buttons);

}  // namespace pw::screenkit
