// The headless contract for bad values: every bad script line or platform variable is named on
// stderr and the program ends with exit code 2 before anything runs, in planwick and months.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace pw::testing {
namespace {

struct Case {
  std::string script;  // the bad line comes last
  std::vector<std::pair<std::string, std::string>> env;
  std::string message;
};

ProgramRun RunScript(const std::string& program, const Case& c) {
  TempDir dir;
  WriteFile(dir.File("script.txt"), c.script);
  std::vector<std::pair<std::string, std::string>> env = {{"PLANWICK_VIDEO", "headless"},
                                                          {"PLANWICK_SCRIPT", "script.txt"}};
  env.insert(env.end(), c.env.begin(), c.env.end());
  return RunIn(dir.path().string(), std::string(PW_BUILD_DIR) + "/bin/" + program, env);
}

TEST(ScriptContract, EveryBadValueIsNamedAndEndsWithExitCode2) {
  const std::string huge(10 * 1024 * 1024, 'x');
  const std::vector<Case> cases = {
      {"key\n", {}, "line 1: unknown key ''"},
      {"# fine\n\nclick\n", {}, "line 3: click needs X and Y"},
      {"idle\n", {}, "line 1: idle needs one whole number"},
      {"wait\n", {}, "line 1: wait needs one whole number"},
      {"clock\n", {}, "line 1: clock needs"},
      {"snap\n", {}, "line 1: snap needs a file name"},
      {"type\n", {}, "line 1: type needs text"},
      {"key KP\xff\n", {}, "line 1: unknown key"},
      {"wait 1000000000001\n", {}, "line 1: wait count above"},
      {"idle 1000000000001\n", {}, "line 1: idle count above"},
      {"wait 99999999999999999999999\n", {}, "line 1: wait needs one whole number"},
      {"clock 9999-12-31T23:59:59\n", {}, "line 1: clock needs"},
      {"clock 2026-01-01T-1:00:00\n", {}, "line 1: clock needs"},
      {"type " + huge + "\n", {}, "line 1: longer than 65536 characters"},
      {"# " + huge, {}, "line 1: longer than 65536 characters"},
      {"key Esc\n", {{"PLANWICK_CLOCK", "9999-12-31T23:59:59"}}, "PLANWICK_CLOCK must be"},
      {"key Esc\n", {{"PLANWICK_DAY_OFFSET", "99999999999999"}}, "PLANWICK_DAY_OFFSET must be"},
      {"key Esc\n", {{"PLANWICK_DAY_OFFSET", "-1000001"}}, "PLANWICK_DAY_OFFSET must be"},
      {"key Esc\n", {{"PLANWICK_DAY_OFFSET", "12abc"}}, "PLANWICK_DAY_OFFSET must be"},
  };
  for (const char* program : {"planwick", "months"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program) + ": " + c.script.substr(0, 40));
      const ProgramRun run = RunScript(program, c);
      EXPECT_EQ(run.exit_code, 2) << run.err;
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
  }
}

TEST(ScriptContract, TheClockStopsAtTheEndOfItsRangeRatherThanOverflowing) {
  // Waits that add up past the clock's range (the first key passes the note that HELP.DAT is
  // missing): an overflow would end the program under the sanitizers.
  const Case c = {
      "key x\nwait 1000000000000\nwait 1000000000000\nwait 1000000000000\n"
      "wait 1000000000000\nwait 1000000000000\nwait 1000000000000\nkey Esc\n",
      {{"PLANWICK_CLOCK", "2190-01-01T00:00:00"}},
      ""};
  TempDir dir;
  WriteFile(dir.File("script.txt"), c.script);
  std::vector<std::pair<std::string, std::string>> env = c.env;
  env.insert(env.end(), {{"PLANWICK_VIDEO", "headless"}, {"PLANWICK_SCRIPT", "script.txt"}});
  EXPECT_EQ(RunIn(dir.path().string(), std::string(PW_BUILD_DIR) + "/bin/months", env).exit_code,
            0);
}

}  // namespace
}  // namespace pw::testing
