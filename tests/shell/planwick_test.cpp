// planwick as a user starts it: the built program, headless, driven by a script.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/run_program.h"
#include "tests/support/settings_file.h"

namespace pw::shell {
namespace {

using testing::ReadFile;
using testing::WriteFile;

const std::string kPlanwick = std::string(PW_BUILD_DIR) + "/bin/planwick";

class PlanwickTest : public ::testing::Test {
 protected:
  // The data directory holds the help file we ship, as ./run puts it there.
  void SetUp() override {
    std::filesystem::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", dir.File("HELP.DAT"));
  }

  // Each call writes script.txt anew but leaves the rest of the directory alone, so a test can run
  // planwick several times and let a settings or data file it wrote in between act on the next
  // run. The script and log names are relative and belong to the directory the program is run in.
  testing::ProgramRun Run(const std::string& script,
                          std::vector<std::pair<std::string, std::string>> env = {}) {
    WriteFile(dir.File("script.txt"), script);
    std::vector<std::pair<std::string, std::string>> all = {
        {"PLANWICK_VIDEO", "headless"},
        {"PLANWICK_SCRIPT", "script.txt"},
        {"PLANWICK_CLOCK", "2026-12-16T09:41:30"},
        {"PLANWICK_TEXTLOG", "text.log"}};
    // An entry in env takes the place of the default with the same name instead of standing beside
    // it. {"PLANWICK_SCRIPT", "no-such-script"} removes script.txt from the list and leaves the
    // other three defaults; a name without a default, such as PLANWICK_MEDIA_ROOTS, is simply
    // added.
    for (const auto& [key, value] : env) {
      auto same = [&](const auto& kv) { return kv.first == key; };
      all.erase(std::remove_if(all.begin(), all.end(), same), all.end());
      all.emplace_back(key, value);
    }
    return testing::RunIn(dir.path().string(), planwick.path(), all);
  }
  std::string Log() { return ReadFile(dir.File("text.log")); }

  testing::TempDir dir;
  // Without Pwfile beside it, so that only what planwick itself does shows.
  testing::LoneProgram planwick{kPlanwick};
};

TEST_F(PlanwickTest, StartsShowsTheMainScreenAndLeavesWithEsc) {
  const testing::ProgramRun run = Run("snap main.png\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_GT(std::filesystem::file_size(dir.File("main.png")), 1000u);
  EXPECT_EQ(ReadFile(dir.File("Temp.dat")), "INFO.INF 4\r\nTODO.LST\r\n");
  // Settings are read, never written.
  EXPECT_FALSE(std::filesystem::exists(dir.File("PWPLUS.cfg")));
  const std::string log = Log();
  // With position 0, rfind can match only at the very start, so this asks for the start of
  // Pwfile.exe to be the first log entry, even though no such program lies beside planwick.
  EXPECT_EQ(log.rfind("run Pwfile.exe \n", 0), 0u) << log;
  EXPECT_NE(log.find("text 250 4 0  [MAIN SCREEN]\n"), std::string::npos);
  EXPECT_NE(log.find("text 50 340 0   BUSINESS PLANWICK 6.0"), std::string::npos);
  // The 09 is the hour of the fixed clock, 09:41:30, so the check does not depend on when the test
  // runs.
  EXPECT_NE(log.find("text 525 4 0 09\n"), std::string::npos);
  EXPECT_NE(log.find("snap main.png\n"), std::string::npos);
}

// Both runs use the same script, so the setting written between them is the only thing that can
// change the exit code from 0 to 99.
TEST_F(PlanwickTest, TheClickOnEscEndsItAndTheSettingsChooseTheMouse) {
  EXPECT_EQ(Run("click 620 6\n").exit_code, 0);
  WriteFile(dir.File("PWPLUS.CFG"), testing::SettingsText({{14, "1"}}));
  // With the mouse switched off the click is not seen and the script runs out.
  EXPECT_EQ(Run("click 620 6\n").exit_code, 99);
}

// 99 tells a script that ended while planwick still wanted input from a normal exit with 0. An
// empty script counts as such an end too, not as an error.
TEST_F(PlanwickTest, RunningOutOfScriptEnds99) {
  EXPECT_EQ(Run("key m\n").exit_code, 99);
  EXPECT_EQ(Run("").exit_code, 99);
}

TEST_F(PlanwickTest, ABadScriptIsReportedWithItsLineBeforeAnythingRuns) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"key a\n# fine\njump 3\n", "line 3: unknown command 'jump'"},
      {"click 640 10\n", "line 1: click position outside"},
      {"click -1 10\n", "line 1: click position outside"},
      {"click 10\n", "line 1: click needs X and Y"},
      {"click 1 2 middle\n", "line 1: unknown mouse button"},
      {"key Banana\n", "line 1: unknown key 'Banana'"},
      {"idle many\n", "line 1: idle needs one whole number"},
      {"clock 2026-02-30T10:00:00\n", "line 1: clock needs"},
      {"snap\n", "line 1: snap needs a file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const testing::ProgramRun run = Run(c.script);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The first case opens with a good "key a", so a missing Temp.dat shows that the whole script
    // is checked before start-up gets as far as writing that file.
    EXPECT_FALSE(std::filesystem::exists(dir.File("Temp.dat")));
  }
  const testing::ProgramRun missing = Run("", {{"PLANWICK_SCRIPT", "no-such-script"}});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.err.find("no-such-script"), std::string::npos);
  const testing::ProgramRun bad_clock = Run("key Esc\n", {{"PLANWICK_CLOCK", "yesterday"}});
  EXPECT_EQ(bad_clock.exit_code, 2);
  EXPECT_NE(bad_clock.err.find("PLANWICK_CLOCK"), std::string::npos);
}

TEST_F(PlanwickTest, ATempFileThatCannotBeWrittenIsARuntimeError) {
  // A directory stands where the file should go, and the entry inside keeps it from being empty.
  // It blocks Temp.dat only because planwick matches file names without regard to case.
  std::filesystem::create_directories(dir.File("TEMP.DAT/inside"));
  const testing::ProgramRun run = Run("key Esc\n");
  EXPECT_EQ(run.exit_code, 5);
  EXPECT_EQ(run.out, "Runtime error 5\r\n");
}

TEST_F(PlanwickTest, WithoutADisplayTheGraphicsStartFails) {
  // The display variables are overridden along with the headless defaults, so that the result is
  // the same on a desktop as on a machine without one.
  const testing::ProgramRun run = Run("", {{"PLANWICK_VIDEO", ""},
                                           {"PLANWICK_SCRIPT", ""},
                                           {"DISPLAY", ""},
                                           {"WAYLAND_DISPLAY", ""},
                                           {"SDL_VIDEODRIVER", ""}});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "Graphics error: Graphics hardware not detected\r\n");
}

TEST_F(PlanwickTest, AStartedProgramReadsOnInTheSameScript) {
  // The copy has no extension, while the log below names months.exe: the program is found under
  // its bare lower-case name.
  std::filesystem::copy_file(std::string(PW_BUILD_DIR) + "/tests/script_child", dir.File("months"));
  // y starts the child, which takes a, b and the first Esc from the script; the second Esc is left
  // for planwick. If the child read ahead, planwick would run out of script and end with 99
  // instead of 0.
  const testing::ProgramRun run = Run("key y\nkey a\nkey b\nkey Esc\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = Log();
  const size_t start = log.find("run months.exe \n");
  const size_t a = log.find("text 0 0 15 child got a\n");
  const size_t b = log.find("text 0 0 15 child got b\n");
  // A failed find gives npos, the largest size_t, which would pass as the right-hand side of a
  // "less than". Checking start and b for npos closes that gap, and a missing a fails the
  // comparison with b.
  ASSERT_NE(start, std::string::npos) << log;
  EXPECT_LT(start, a);
  EXPECT_LT(a, b);
  ASSERT_NE(b, std::string::npos) << log;
  // Back in planwick, the main screen is drawn again before the last Esc ends it.
  EXPECT_NE(log.find("[MAIN SCREEN]", b), std::string::npos);
}

TEST_F(PlanwickTest, HelpShowsPageOneAndTheTitleBarShowsTheDate) {
  // The event that closes the help page goes on through the rules with its key cleared.
  const testing::ProgramRun run = Run("key h\nkey Esc\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = Log();
  EXPECT_NE(log.find("text 218 59 0 P\n"), std::string::npos) << log;  // the page's heading
  // The log keeps the order of drawing, not of position: the month at x 135 comes after the year
  // at x 185. The match is exact, including the weekday as planwick spells it; 16 December 2026 is
  // a Wednesday.
  EXPECT_NE(log.find("text 55 4 0 WENDESDAY\ntext 165 4 0 16\ntext 185 4 0 2026\n"
                     "text 135 4 0 DEC\n"),
            std::string::npos);
  EXPECT_EQ(log.find("HELP.DAT FILE NOT FOUND"), std::string::npos);
}

TEST_F(PlanwickTest, WithoutAHelpFileItSaysSoWaitsForAKeyAndHelpIsEmpty) {
  std::filesystem::remove(dir.File("HELP.DAT"));
  // The x answers the message about the missing file, which comes before the main screen. Then h
  // opens help, one Esc closes it and the other ends planwick.
  const testing::ProgramRun run = Run("key x\nkey h\nkey Esc\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = Log();
  const size_t message = log.find("console 12 16 HELP.DAT FILE NOT FOUND IN CURRENT DIRECTORY\n");
  ASSERT_NE(message, std::string::npos) << log;
  EXPECT_LT(message, log.find("[MAIN SCREEN]"));
  EXPECT_EQ(log.find("text 218 59 0 P\n"), std::string::npos);
}

TEST_F(PlanwickTest, BackupWithTwoMediaMountedFindsNoDiskInDriveAAndGoesOn) {
  // Two media: which one is drive A: is not for planwick to guess.
  const std::string media = dir.File("media");
  for (const char* medium : {"STICK", "CARD"})
    std::filesystem::create_directories(media + "/" + medium);
  const testing::ProgramRun run =
      Run("key m\nkey b\nkey y\nkey x\nkey Esc\n", {{"PLANWICK_MEDIA_ROOTS", media}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = Log();
  const size_t copying = log.find("console 6 1 COPYING DATA FILES TO DRIVE A:\n");
  const size_t not_ready = log.find("Not ready reading drive A\n");
  ASSERT_NE(copying, std::string::npos) << log;
  // If "Not ready" were missing, npos would pass here but fail the next comparison, since npos is
  // not less than itself.
  EXPECT_LT(copying, not_ready);
  EXPECT_LT(not_ready, log.find("PRESS ANY KEY TO CONTINUE.", not_ready));
  EXPECT_NE(log.find("[MAIN SCREEN]", not_ready), std::string::npos);
  for (const char* medium : {"STICK", "CARD"})
    EXPECT_TRUE(std::filesystem::is_empty(media + "/" + medium)) << medium;
}

}  // namespace
}  // namespace pw::shell
