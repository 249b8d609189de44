/*
 * Paints a screen from back to front, since each fill covers what lies beneath it; DrawMenuBar is
 * a separate call that must follow DrawScreenFrame, whose clearing would wipe it.
 */
#include "screenkit/frame.h"

#include "screenkit/primitives.h"

namespace pw::screenkit {

void DrawScreenFrame(Kit& kit, const ScreenFrame& frame) {
  const ColourScheme& c = kit.colours;
  if (frame.palette) kit.graph.SetPalette(2, c.Palette2Colour);
  if (frame.clear) FillBox(kit, 0, 0, 720, 350, 0, 0, kSolidFill);
  // With a top of 0 or less, the cleared screen or the earlier picture stays.
  if (frame.background_top > 0) {
    FillBox(kit, 0, frame.background_top, 720, 332, c.BackPenColour, c.BackColour,
            kit.back_pattern);
  }
  DrawTitleBars(kit);
}

void DrawTitleBars(Kit& kit) {
  FillBox(kit, 0, 0, 720, 10, 0, kit.colours.BarColour, kSolidFill);
  FillBox(kit, 0, 337, 720, 350, 0, kit.colours.BarColour, kSolidFill);
  DrawTitleBar(kit, 0, 0);
  DrawTitleBar(kit, 0, 336);
}

void DrawMenuBar(Kit& kit, std::span<const MenuButton> buttons) {
  FillBox(kit, 0, 16, 720, 36, 0, kit.colours.MenuBarColour, kSolidFill);
  // Buttons go on after the strip, which would otherwise paint over them.
  for (const MenuButton& b : buttons) DrawButton(kit, b.x, 19, b.w, 12, b.caption);
}

}  // namespace pw::screenkit
