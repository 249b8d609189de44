// The calculator driven by any keys and clicks.
#include "calculator/calculator.h"
#include "fuzz/fuzz_kit.h"
#include "fuzz/fuzz_target.h"
#include "platform/platform.h"

PW_FUZZ_TARGET(calculator) {
  pw::fuzz::FuzzKit fk(pw::fuzz::KeyScript(data, size));
  pw::calculator::CalculatorState state;
  try {
    pw::calculator::RunCalculator(fk.kit(), state, "  FUZZ");
  } catch (const pw::platform::Halt&) {
  }
  return 0;
}
