#include "calculator/calculator.h"

#include <algorithm>
#include <string>
#include <utility>

#include "screenkit/events.h"
#include "screenkit/frame.h"
#include "screenkit/primitives.h"

namespace pw::calculator {

using screenkit::FillBox;
using screenkit::Kit;

namespace {

constexpr int kDisplayLeft = 216;
constexpr int kDisplayRight = 416;
constexpr int kTextY = 96;
constexpr int kValueX = 320;
// Where the value text ends: the display's characters end here too.
constexpr int kValueRight = kDisplayLeft + 8 * static_cast<int>(kDisplayChars);
static_assert(kValueRight == kValueX + 8 * 10, "the value field is 10 characters wide");

void DrawCalculator(Kit& kit, std::string_view banner) {
  screenkit::Graph& g = kit.graph;
  screenkit::DrawPanel(kit, 195, 65, 240, 220);
  screenkit::DrawButton(kit, 215, 87, 200, 22, "     ");
  g.SetColor(0);
  g.Rectangle(200, 80, 430, 120);
  g.Rectangle(200, 80, 430, 280);
  g.OutTextXY(224, 144, " 7     8     9      /");
  g.OutTextXY(224, 180, " 4     5     6      *");
  g.OutTextXY(224, 216, " 1     2     3      -");
  g.OutTextXY(224, 252, " 0     .     =      +");
  constexpr int kColumns[4][2] = {{220, 250}, {270, 300}, {320, 350}, {370, 405}};
  constexpr int kRows[4][2] = {{135, 155}, {175, 195}, {210, 230}, {245, 265}};
  for (const auto& row : kRows) {
    for (const auto& column : kColumns) g.Rectangle(column[0], row[0], column[1], row[1]);
  }
  FillBox(kit, 216, 88, 416, 110, 7, 7, 1);
  screenkit::DrawTitleBars(kit);
  g.SetColor(0);
  g.OutTextXY(280, 4, "CALCULATOR");
  g.OutTextXY(50, 340, banner);
  g.OutTextXY(610, 4, "ESC");
  FillBox(kit, 0, 16, 720, 34, 0, kit.colours.MenuBarColour, 1);
  screenkit::DrawButton(kit, 10, 19, 60, 12, "CLEAR");
}

void FillDisplay(Kit& kit, int top) {
  FillBox(kit, kDisplayLeft, top, kDisplayRight, 110, 7, 7, 1);
}

// Draws one thing the display shows.
void DrawDisplay(Kit& kit, const DisplayDraw& d) {
  screenkit::Graph& g = kit.graph;
  switch (d.kind) {
    case DisplayDraw::Kind::kEntry: {
      FillDisplay(kit, 88);
      g.SetColor(0);
      const size_t length = d.text.size();
      // Right-aligned: a thirteenth character pushes the entry one cell past the others.
      g.OutTextXY(304, kTextY, std::string(length < 12 ? 12 - length : 0, ' ') + d.text);
      return;
    }
    case DisplayDraw::Kind::kValue: {
      FillDisplay(kit, kTextY);
      g.SetColor(0);
      // A value longer than the field is moved left so that it still ends at the field's edge
      // instead of running over the operator sign and out of the box.
      const int width = 8 * static_cast<int>(d.text.size());
      g.OutTextXY(std::min(kValueX, kValueRight - width), kTextY, d.text);
      if (d.sign != kNoOp) g.OutTextXY(403, kTextY, std::string(1, d.sign));
      return;
    }
    case DisplayDraw::Kind::kError:
      FillDisplay(kit, 88);
      g.SetColor(4);
      g.OutTextXY(256, kTextY, "     ERROR");
      return;
    case DisplayDraw::Kind::kBlank:
      FillDisplay(kit, kTextY);
      return;
  }
}

}  // namespace

void RunCalculator(Kit& kit, CalculatorState& state, std::string_view banner) {
  DrawCalculator(kit, banner);
  state = OpenCalculator(std::move(state));
  while (!state.LeaveCalc) {
    screenkit::WaitEvent(kit);
    CalculatorStep step = StepCalculator(std::move(state), kit.input);
    state = std::move(step.state);
    for (const DisplayDraw& d : step.draw) DrawDisplay(kit, d);
  }
  kit.input.MouseButtons = 0;
  kit.input.Key = 0;
}

}  // namespace pw::calculator
