// The outer frame of every graphical program: however the program ends, the exit code and
// what is printed say how it ended, and nothing escapes as an abort.
#include "screenkit/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/dos_error.h"
#include "tests/support/headless_kit.h"

namespace pw::screenkit {
namespace {

TEST(RunGraphicalProgram, EveryEndGivesItsExitCode) {
  testing::TempDir dir;
  setenv("PLANWICK_VIDEO", "headless", 1);
  unsetenv("PLANWICK_SCRIPT");
  unsetenv("PLANWICK_SCRIPT_FD");
  struct Case {
    const char* name;
    void (*fault)();
    int exit_code;
    const char* printed;
  };
  const Case cases[] = {
      {"normal end", [] {}, 0, ""},
      {"halt", [] { throw platform::Halt{99}; }, 99, ""},
      {"run-time error", [] { throw platform::RuntimeError{101}; }, 101, "Runtime error 101\r\n"},
      {"unexpected fault", [] { throw std::runtime_error("boom"); }, kInternalErrorExit, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStdout();
    const int code = RunGraphicalProgram({}, [&](Kit& kit) {
      OpenScreen(kit);
      c.fault();
    });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(code, c.exit_code);
  }
  unsetenv("PLANWICK_VIDEO");
}

}  // namespace
}  // namespace pw::screenkit
