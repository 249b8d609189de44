/*
 * Draws the main screen and its two menu bars as fixed text and buttons at pixel positions. Both
 * bar functions leave colour 4 set, so later text needs its own SetColor.
 */
#include "shell/main_screen.h"

#include "screenkit/clock.h"
#include "screenkit/date_header.h"
#include "screenkit/frame.h"
#include "screenkit/primitives.h"

namespace pw::shell {

using screenkit::Kit;

namespace {

// Left edge and width of each button. The click bounds in kMainRules follow them, as with Note: 80
// + 39 = 119, so a moved button needs its rule moved too.
constexpr screenkit::MenuButton kMenuBar1[] = {
    {3, 71, "Infobank"}, {80, 39, "Note"},      {125, 71, "Calendar"}, {202, 47, "Phone"},
    {255, 41, "Todo"},   {302, 72, "Reminder"}, {380, 64, "Journal"},  {450, 70, "Schedule"},
    {526, 43, "View"},   {575, 58, "More>>"},
};

constexpr screenkit::MenuButton kMenuBar2[] = {
    {3, 71, "Backup"},       {80, 114, "F1 Calculator"}, {200, 81, "Utilities"}, {287, 54, "Menu"},
    {347, 94, "Dos Prompt"}, {447, 84, "Set Alarm"},     {537, 74, "Labeler"},
};

}  // namespace

void DrawMenuBar1(Kit& kit) {
  screenkit::DrawMenuBar(kit, kMenuBar1);
  kit.graph.SetColor(4);
}

void DrawMenuBar2(Kit& kit) {
  screenkit::DrawMenuBar(kit, kMenuBar2);
  kit.graph.SetColor(4);
  kit.graph.OutTextXY(85, 23, "F1");
}

// The frame clears the screen, so it has to come before everything else. "H" is drawn again over
// "Help" in colour 4 to mark the shortcut key.
void DrawMainScreen(Kit& kit) {
  screenkit::Graph& g = kit.graph;
  screenkit::DrawScreenFrame(kit, {.clear = true});
  DrawMenuBar1(kit);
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
