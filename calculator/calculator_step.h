// The calculator's behaviour as a pure step: its state and one key or click in, the new state
// and what the display must show out. RunCalculator waits for the events and draws; the step
// neither reads input nor draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calculator/real48.h"
#include "screenkit/kit.h"

namespace pw::calculator {

inline constexpr char kNoOp = 0;  // "none" for the operator fields

// The characters an entry takes at most.
inline constexpr size_t kMaxEntry = 13;
// The characters the display holds left of where the value field ends; a longer value shows
// "ERROR" instead.
inline constexpr size_t kDisplayChars = 23;

// The calculator's state for the whole run of planwick. PendingOp and EndOp carry over from
// one opening to the next; the rest is set up again on each opening or entry.
struct CalculatorState {
  Real48 Accumulator;         // the running result
  Real48 EntryValue;          // the number of the current entry, once an operator ended it
  std::string EntryText;      // the digits and points typed, at most 13
  char OpBefore = kNoOp;      // the operator in front of the current entry
  char PendingOp = kNoOp;     // the last operator other than "=" that ended an entry
  char EndOp = kNoOp;         // the operator that ended the entry, until it is shown
  bool ErrorShown = false;    // "ERROR" is up: no value is shown until the entry is over
  bool LeaveCalc = false;     // Esc or ESC: the calculator ends
  uint8_t CalcKey = 0;        // the key of the last event (0: none)
  bool ClearClicked = false;  // the last event was a click in the CLEAR column
  // Whether the operator in front of the current entry was shown beside the previous number:
  // only such an operator chains "*" and "/".
  bool op_before_shown = true;

  bool operator==(const CalculatorState&) const = default;
};

// One drawing of the display line.
struct DisplayDraw {
  enum class Kind : uint8_t {
    kEntry,  // `text`, the entry typed so far, right-aligned over the display
    kValue,  // `text`, a value as the display writes it, with `sign` beside it (none: no sign)
    kError,  // "ERROR" in red over the display
    kBlank,  // the value line emptied
  };
  Kind kind = Kind::kBlank;
  std::string text;
  char sign = kNoOp;

  bool operator==(const DisplayDraw&) const = default;
};

struct CalculatorStep {
  CalculatorState state;
  std::vector<DisplayDraw> draw;  // in the order they are drawn, each over the one before
};

// The state at an opening: the accumulator 0, "+" in front of the first entry, and the
// pending and ending operators as the last opening left them.
CalculatorState OpenCalculator(CalculatorState state);

// One event as WaitEvent left it in `in`. Esc, or a click on "ESC", sets LeaveCalc.
CalculatorStep StepCalculator(CalculatorState state, const screenkit::InputState& in);

}  // namespace pw::calculator
