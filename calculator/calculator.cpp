#include "calculator/calculator.h"

#include <algorithm>
#include <optional>

#include "screenkit/events.h"
#include "screenkit/frame.h"
#include "screenkit/primitives.h"

namespace pw::calculator {

using screenkit::FillBox;
using screenkit::Kit;

namespace {

constexpr size_t kMaxEntry = 13;
constexpr int kDecimals = 2;
constexpr int kValueWidth = 10;
constexpr int kValueX = 320;
constexpr int kValueRight = kValueX + 8 * kValueWidth;  // where the value text ends
constexpr int kDisplayLeft = 216;

bool IsDigitKey(uint8_t key) {
  return (key >= '0' && key <= '9') || key == '.';
}

bool IsOperatorKey(uint8_t key) {
  return key == screenkit::kKeyEnter || key == '*' || key == '+' || key == '-' || key == '/' ||
         key == '=';
}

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

class Calculator {
 public:
  Calculator(Kit& kit, CalculatorState& s) : kit_(kit), s_(s) {}

  void RunEntryCycle();

 private:
  void ReadCalcKey();
  void ShowValue();
  void ShowError();
  void DrawError();
  std::optional<Real48> Combine(char op) const;
  void ApplyPending();

  Kit& kit_;
  CalculatorState& s_;
};

void Calculator::ReadCalcKey() {
  s_.ClearClicked = false;
  s_.CalcKey = 0;
  screenkit::WaitEvent(kit_);
  const screenkit::InputState& in = kit_.input;
  // An extended key acts as the character that equals its scan code (F9 as "C").
  s_.CalcKey = in.Key == screenkit::kKeyExtended ? in.ExtKey : in.Key;
  if (in.MouseButtons == 1 && 9 < in.MouseX && in.MouseX < 64) s_.ClearClicked = true;
}

void Calculator::DrawError() {
  FillBox(kit_, 216, 88, 416, 110, 7, 7, 1);
  kit_.graph.SetColor(4);
  kit_.graph.OutTextXY(256, 96, "     ERROR");
}

void Calculator::ShowError() {
  DrawError();
  s_.ErrorShown = true;
}

void Calculator::ShowValue() {
  if (s_.ErrorShown) return;
  const std::string text = FormatFixed(s_.EntryValue, kValueWidth, kDecimals);
  const int width = 8 * static_cast<int>(text.size());
  if (kValueRight - width < kDisplayLeft) {
    // Too long for the display even when moved left: the display says so, and the
    // arithmetic goes on with the value.
    DrawError();
  } else {
    // A value longer than the field is moved left so that it still ends at the field's edge
    // instead of running over the operator sign and out of the box.
    FillBox(kit_, 216, 96, 416, 110, 7, 7, 1);
    kit_.graph.SetColor(0);
    kit_.graph.OutTextXY(std::min(kValueX, kValueRight - width), 96, text);
    if (s_.EndOp != kNoOp) kit_.graph.OutTextXY(403, 96, std::string(1, s_.EndOp));
  }
  s_.OpBefore = s_.EndOp;
  s_.EndOp = kNoOp;
}

// The accumulator combined with the entry by `op`; nullopt for a result out of range or a
// division by zero.
std::optional<Real48> Calculator::Combine(char op) const {
  switch (op) {
    case '+':
      return Add(s_.Accumulator, s_.EntryValue);
    case '-':
      return Subtract(s_.Accumulator, s_.EntryValue);
    case '*':
      return Multiply(s_.Accumulator, s_.EntryValue);
    case '/':
      return Divide(s_.Accumulator, s_.EntryValue);
    default:
      return s_.Accumulator;
  }
}

void Calculator::ApplyPending() {
  if (s_.PendingOp == kNoOp) return;
  const char op = s_.PendingOp;
  if (op == '/') s_.PendingOp = '+';
  if (const std::optional<Real48> result = Combine(op)) {
    s_.Accumulator = *result;
  } else {
    ShowError();  // the accumulator stays as it was
  }
}

void Calculator::RunEntryCycle() {
  s_.EntryValue = Real48{};
  s_.EntryText.clear();
  s_.ErrorShown = false;
  // Whether the operator in front of this entry was shown beside the previous number.
  const bool op_before_shown = s_.EndOp == kNoOp;
  bool op_before_typed_now = false;
  char ended_by = kNoOp;
  while (!s_.LeaveCalc && ended_by == kNoOp) {
    ReadCalcKey();
    const screenkit::InputState& in = kit_.input;
    if (s_.CalcKey == screenkit::kKeyEsc ||
        (in.MouseButtons == 1 && 600 < in.MouseX && in.MouseX < 640 && in.MouseY < 13)) {
      s_.LeaveCalc = true;
      s_.ErrorShown = true;
      kit_.input.MouseButtons = 0;
      continue;
    }
    if (IsDigitKey(s_.CalcKey) && s_.EntryText.size() < kMaxEntry) {
      s_.EntryText += static_cast<char>(s_.CalcKey);
      FillBox(kit_, 216, 88, 416, 110, 7, 7, 1);
      kit_.graph.SetColor(0);
      const size_t length = s_.EntryText.size();
      // Right-aligned: a thirteenth character pushes the entry one cell past the others.
      kit_.graph.OutTextXY(304, 96, std::string(length < 12 ? 12 - length : 0, ' ') + s_.EntryText);
      s_.CalcKey = 0;
    }
    if ((IsDigitKey(s_.CalcKey) || IsOperatorKey(s_.CalcKey)) &&
        s_.EntryText.size() > kMaxEntry - 1) {
      ShowError();
      s_.EntryText.clear();
    }
    if (IsOperatorKey(s_.CalcKey)) {
      const char key = s_.CalcKey == screenkit::kKeyEnter ? '=' : static_cast<char>(s_.CalcKey);
      s_.EndOp = key;
      ended_by = key;
      if (key != '=') s_.PendingOp = key;
      if (s_.OpBefore == kNoOp) {
        s_.OpBefore = key;
        op_before_typed_now = true;
      }
      s_.EntryValue = ReadDecimal(s_.EntryText);
    }
    if (s_.CalcKey == 'C' || in.Key == 'c' || s_.ClearClicked) {
      s_.Accumulator = Real48{};
      s_.EntryValue = Real48{};
      s_.EndOp = s_.PendingOp = s_.OpBefore = '+';
      s_.EntryText.clear();
      FillBox(kit_, 216, 96, 416, 110, 7, 7, 1);
    }
  }
  if (ended_by == '=') {
    ApplyPending();
    ShowValue();
    s_.EntryValue = s_.Accumulator;
  }
  const char op = s_.OpBefore;
  // Chains through "*" and "/" combine as "=" would, so 2 * 3 + 4 = makes 10 and
  // 2 * 3 * 4 = makes 24. Only the operator the user saw beside the previous number counts:
  // not one typed right after "=" (that one waits for the next number), and not one left
  // over from a display that showed ERROR instead.
  const bool chain = ended_by != kNoOp && ended_by != '=' && (op == '*' || op == '/') &&
                     op_before_shown && !op_before_typed_now;
  if (op == '+' || op == '-' || chain) {
    if (const std::optional<Real48> result = Combine(op)) {
      s_.Accumulator = *result;
    } else {
      ShowError();  // the accumulator stays as it was
      if (ended_by != kNoOp && ended_by != '=') {
        // The operator just typed still stands in front of the next number.
        s_.OpBefore = s_.EndOp;
        s_.EndOp = kNoOp;
      }
    }
  }
  ShowValue();
  s_.ErrorShown = false;
}

}  // namespace

void RunCalculator(Kit& kit, CalculatorState& state, std::string_view banner) {
  state.CalcKey = 0;
  DrawCalculator(kit, banner);
  state.Accumulator = Real48{};
  state.LeaveCalc = false;
  state.OpBefore = '+';
  Calculator calculator(kit, state);
  while (!state.LeaveCalc) calculator.RunEntryCycle();
  kit.input.MouseButtons = 0;
  kit.input.Key = 0;
}

}  // namespace pw::calculator
