// planwick as a user starts it, for the calendar and day note tests: the built program,
// headless in a fresh directory with our HELP.DAT and no start-up pop-ups, driven by a
// script, with the suite's programs on the PATH.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"

namespace pw::notes {

class PlanwickRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", dir.File("HELP.DAT"));
    // The default settings, but without the start-up pop-ups (line 15), so that a day note
    // for today does not open the calendar before the script does.
    std::string cfg;
    for (const char* line : {"1", "0", "", " ", "0", "", "11", "2", "0", "7", "0", "7", "8", "0",
                             "5", "1", "6", "0", "17"})
      cfg += std::string(line) + "\r\n";
    testing::WriteFile(dir.File("PWPLUS.cfg"), cfg);
  }

  testing::ProgramRun Run(const std::string& script,
                          const std::string& clock = "2026-12-16T09:41:30") {
    testing::WriteFile(dir.File("script.txt"), script);
    const char* path = std::getenv("PATH");
    const std::vector<std::pair<std::string, std::string>> env = {
        {"PLANWICK_VIDEO", "headless"},
        {"PLANWICK_SCRIPT", "script.txt"},
        {"PLANWICK_CLOCK", clock},
        {"PLANWICK_TEXTLOG", "text.log"},
        {"PLANWICK_PRINTER", "printer.txt"},
        {"PATH", std::string(PW_BUILD_DIR) + "/bin:" + (path != nullptr ? path : "/usr/bin:/bin")}};
    return testing::RunIn(dir.path().string(), std::string(PW_BUILD_DIR) + "/bin/planwick", env);
  }
  std::string Log() { return testing::ReadFile(dir.File("text.log")); }
  std::string Appointments() { return testing::ReadFile(dir.File("HAPPOINT.dat")); }

  // Puts a small program under `name` that writes its date and its arguments to `name`.out.
  void FakeProgram(const std::string& name) {
    const std::string path = dir.File(name);
    testing::WriteFile(path, "#!/bin/sh\necho \"$PLANWICK_CLOCK|$*\" > " + name + ".out\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

  testing::TempDir dir;
};

}  // namespace pw::notes
