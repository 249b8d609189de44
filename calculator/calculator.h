// planwick's four-function pocket calculator: a panel over the calling screen, worked from the
// keyboard (digits, ".", "+", "-", "*", "/", "=" or Enter, "C" and Esc) and the CLEAR and ESC
// mouse spots. What each event does is StepCalculator's; this file draws it.
#pragma once

#include <string_view>

#include "calculator/calculator_step.h"
#include "screenkit/kit.h"

namespace pw::calculator {

// Draws the calculator over the screen, runs it until the user leaves, and returns with
// MouseButtons and Key of kit.input cleared. The caller redraws its own screen. `banner` is the
// product banner line of the status bar.
void RunCalculator(screenkit::Kit& kit, CalculatorState& state, std::string_view banner);

}  // namespace pw::calculator
