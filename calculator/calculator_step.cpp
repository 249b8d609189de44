#include "calculator/calculator_step.h"

#include <optional>
#include <utility>

namespace pw::calculator {
namespace {

constexpr int kDecimals = 2;
constexpr int kValueWidth = 10;

bool IsDigitKey(uint8_t key) {
  return (key >= '0' && key <= '9') || key == '.';
}

bool IsOperatorKey(uint8_t key) {
  return key == screenkit::kKeyEnter || key == '*' || key == '+' || key == '-' || key == '/' ||
         key == '=';
}

// An entry starts with nothing typed and no error shown.
void BeginEntryCycle(CalculatorState& s) {
  s.EntryValue = Real48{};
  s.EntryText.clear();
  s.ErrorShown = false;
  s.op_before_shown = s.EndOp == kNoOp;
}

// One step's work on the state, and the drawings it asks for.
class Step {
 public:
  explicit Step(CalculatorState state) : s_(std::move(state)) {}

  CalculatorStep Run(const screenkit::InputState& in);

 private:
  void ReadCalcKey(const screenkit::InputState& in);
  void ShowValue();
  void ShowError();
  std::optional<Real48> Combine(char op) const;
  void ApplyPending();
  void EndEntryCycle(char ended_by, bool op_before_typed_now);

  CalculatorState s_;
  std::vector<DisplayDraw> draw_;
};

void Step::ReadCalcKey(const screenkit::InputState& in) {
  // An extended key acts as the character that equals its scan code (F9 as "C").
  s_.CalcKey = in.Key == screenkit::kKeyExtended ? in.ExtKey : in.Key;
  s_.ClearClicked = in.MouseButtons == 1 && 9 < in.MouseX && in.MouseX < 64;
}

void Step::ShowError() {
  draw_.push_back({DisplayDraw::Kind::kError, "", kNoOp});
  s_.ErrorShown = true;
}

void Step::ShowValue() {
  if (s_.ErrorShown) return;
  std::string text = FormatFixed(s_.EntryValue, kValueWidth, kDecimals);
  if (text.size() > kDisplayChars) {
    // Too long for the display even when moved left: the display says so, and the
    // arithmetic goes on with the value.
    draw_.push_back({DisplayDraw::Kind::kError, "", kNoOp});
  } else {
    draw_.push_back({DisplayDraw::Kind::kValue, std::move(text), s_.EndOp});
  }
  s_.OpBefore = s_.EndOp;
  s_.EndOp = kNoOp;
}

// The accumulator combined with the entry by `op`; nullopt for a result out of range or a
// division by zero.
std::optional<Real48> Step::Combine(char op) const {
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

void Step::ApplyPending() {
  if (s_.PendingOp == kNoOp) return;
  const char op = s_.PendingOp;
  if (op == '/') s_.PendingOp = '+';
  if (const std::optional<Real48> result = Combine(op)) {
    s_.Accumulator = *result;
  } else {
    ShowError();  // the accumulator stays as it was
  }
}

// The entry is over: by an operator key (`ended_by`), or by leaving (kNoOp).
void Step::EndEntryCycle(char ended_by, bool op_before_typed_now) {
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
                     s_.op_before_shown && !op_before_typed_now;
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

CalculatorStep Step::Run(const screenkit::InputState& in) {
  ReadCalcKey(in);
  if (s_.CalcKey == screenkit::kKeyEsc ||
      (in.MouseButtons == 1 && 600 < in.MouseX && in.MouseX < 640 && in.MouseY < 13)) {
    s_.LeaveCalc = true;
    s_.ErrorShown = true;
    EndEntryCycle(kNoOp, false);
    return {std::move(s_), std::move(draw_)};
  }
  if (IsDigitKey(s_.CalcKey) && s_.EntryText.size() < kMaxEntry) {
    s_.EntryText += static_cast<char>(s_.CalcKey);
    draw_.push_back({DisplayDraw::Kind::kEntry, s_.EntryText, kNoOp});
    s_.CalcKey = 0;
  }
  if ((IsDigitKey(s_.CalcKey) || IsOperatorKey(s_.CalcKey)) &&
      s_.EntryText.size() > kMaxEntry - 1) {
    ShowError();
    s_.EntryText.clear();
  }
  char ended_by = kNoOp;
  bool op_before_typed_now = false;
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
    draw_.push_back({DisplayDraw::Kind::kBlank, "", kNoOp});
  }
  if (ended_by != kNoOp) {
    EndEntryCycle(ended_by, op_before_typed_now);
    BeginEntryCycle(s_);
  }
  return {std::move(s_), std::move(draw_)};
}

}  // namespace

CalculatorState OpenCalculator(CalculatorState state) {
  state.CalcKey = 0;
  state.Accumulator = Real48{};
  state.LeaveCalc = false;
  state.OpBefore = '+';
  BeginEntryCycle(state);
  return state;
}

CalculatorStep StepCalculator(CalculatorState state, const screenkit::InputState& in) {
  return Step(std::move(state)).Run(in);
}

}  // namespace pw::calculator
