/*
 * Marks a list row with a rectangle outline and moves it by erasing it in one colour, changing y
 * and drawing it in the other.
 */
#include "screenkit/selection_bar.h"

namespace pw::screenkit {
namespace {

void DrawBar(Kit& kit, const SelectionBar& bar, int colour) {
  kit.graph.SetColor(colour);
  kit.graph.Rectangle(bar.x, bar.y, bar.x + bar.width, bar.y + bar.height);
}

void MoveBar(Kit& kit, SelectionBar& bar, int direction) {
  DrawBar(kit, bar, bar.erase_colour);
  // With height 14, gap 1 moves the bar 16 pixels; other gaps move it 14, so both outlines share
  // an edge and erasing must come first.
  bar.y += direction * (bar.height + (bar.gap == 1 ? 2 : 0));
  DrawBar(kit, bar, bar.bar_colour);
  kit.graph.SetColor(0);
}

}  // namespace

void SelBarInit(Kit& kit, SelectionBar& bar, int x, int y, int w, int bar_colour, int erase_colour,
                int h, int gap) {
  bar = SelectionBar{x, y, w, h, bar_colour, erase_colour, gap};
  DrawBar(kit, bar, bar_colour);
  kit.graph.SetColor(0);
}

void SelBarDown(Kit& kit, SelectionBar& bar) {
  MoveBar(kit, bar, 1);
}
void SelBarUp(Kit& kit, SelectionBar& bar) {
  MoveBar(kit, bar, -1);
}

}  // namespace pw::screenkit
