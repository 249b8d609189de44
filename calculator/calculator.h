// planwick's four-function pocket calculator: a panel over the calling screen, worked from the
// keyboard (digits, ".", "+", "-", "*", "/", "=" or Enter, "C" and Esc) and the CLEAR and ESC
// mouse spots.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "calculator/real48.h"
#include "screenkit/kit.h"

namespace pw::calculator {

inline constexpr char kNoOp = 0;  // "none" for the operator fields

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
};

// Draws the calculator over the screen, runs it until the user leaves, and returns with
// MouseButtons and Key of kit.input cleared. The caller redraws its own screen. `banner` is the
// product banner line of the status bar.
void RunCalculator(screenkit::Kit& kit, CalculatorState& state, std::string_view banner);

}  // namespace pw::calculator
