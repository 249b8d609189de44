#include "shell/main_screen.h"

#include "screenkit/clock.h"
#include "screenkit/date_header.h"
#include "screenkit/primitives.h"

namespace pw::shell {

using screenkit::DrawButton;
using screenkit::FillBox;
using screenkit::Kit;

namespace {

struct MenuButton {
  const char* caption;
  int x;
  int w;
};

constexpr MenuButton kMenuBar1[] = {
    {"Infobank", 3, 71}, {"Note", 80, 39},      {"Calendar", 125, 71}, {"Phone", 202, 47},
    {"Todo", 255, 41},   {"Reminder", 302, 72}, {"Journal", 380, 64},  {"Schedule", 450, 70},
    {"View", 526, 43},   {"More>>", 575, 58},
};

constexpr MenuButton kMenuBar2[] = {
    {"Backup", 3, 71},       {"F1 Calculator", 80, 114}, {"Utilities", 200, 81}, {"Menu", 287, 54},
    {"Dos Prompt", 347, 94}, {"Set Alarm", 447, 84},     {"Labeler", 537, 74},
};

template <size_t N>
void DrawMenuBar(Kit& kit, const MenuButton (&buttons)[N]) {
  FillBox(kit, 0, 16, 720, 36, 0, kit.colours.MenuBarColour, 1);
  for (const MenuButton& b : buttons) DrawButton(kit, b.x, 19, b.w, 12, b.caption);
}

}  // namespace

void DrawMenuBar1(Kit& kit) {
  DrawMenuBar(kit, kMenuBar1);
  kit.graph.SetColor(4);
}

void DrawMenuBar2(Kit& kit) {
  DrawMenuBar(kit, kMenuBar2);
  kit.graph.SetColor(4);
  kit.graph.OutTextXY(85, 23, "F1");
}

void DrawMainScreen(Kit& kit) {
  screenkit::Graph& g = kit.graph;
  const screenkit::ColourScheme& c = kit.colours;
  g.SetPalette(2, c.Palette2Colour);
  g.SetFillStyle(screenkit::kSolidFill, c.BackColour);
  FillBox(kit, 0, 0, 720, 350, 0, 0, 1);
  FillBox(kit, 0, 0, 720, 10, 0, c.BarColour, 1);
  FillBox(kit, 0, 28, 720, 32, 0, 0, 1);
  FillBox(kit, 0, 39, 720, 332, c.BackPenColour, c.BackColour, kit.back_pattern);
  FillBox(kit, 0, 337, 720, 350, 0, c.BarColour, 1);
  g.SetColor(0);
  g.Line(45, 0, 45, 10);
  g.Line(600, 0, 600, 10);
  g.Line(30, 335, 30, 350);
  g.Line(610, 335, 610, 350);
  DrawMenuBar1(kit);
  screenkit::DrawTitleBar(kit, 0, 0);
  screenkit::DrawTitleBar(kit, 0, 336);
  g.SetColor(0);
  g.OutTextXY(5, 4, "Help");
  g.SetColor(4);
  g.OutTextXY(5, 4, "H");
  g.SetColor(0);
  g.OutTextXY(610, 4, "ESC");
  g.OutTextXY(50, 340, kBannerLine);
  g.OutTextXY(250, 4, " [MAIN SCREEN]");
  g.SetColor(0);
  screenkit::ShowClock(kit, 525, 3, false);
  screenkit::DateHeader(kit, 135, 4);
}

}  // namespace pw::shell
