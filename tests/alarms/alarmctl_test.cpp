// alarmctl as a user starts it: the built program, headless, driven by a script, with a
// registry folder of its own so that no resident alarm of the user's is seen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/settings_file.h"

namespace pw::alarms {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// Runs the built alarmctl without a display, with keys from a script, and checks its exit code,
// its output, the alarm file it leaves and the log of what it drew. SetUp lays out the files the
// program needs and a runtime folder of its own, and Run adds the fixed clock and the other
// settings before starting it. No resident alarm is running, so leaving the list brings up a
// notice that takes one more key. The last test starts planwick instead and reaches alarmctl
// through its menu.
const std::string kBin = std::string(PW_BUILD_DIR) + "/bin";

// Line n (from 1) of an alarm file where every line not given holds "0" (1-50) or nothing.
std::string AlarmText(const std::map<int, std::string>& lines) {
  std::string text;
  for (int n = 1; n <= 60; ++n) {
    const auto given = lines.find(n);
    text += (given != lines.end() ? given->second : n <= 50 ? "0" : "") + "\r\n";
  }
  return text;
}

class AlarmctlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", dir.File("HELP.DAT"));
    WriteFile(dir.File("PWPLUS.CFG"), testing::SettingsText());
    std::filesystem::create_directory(dir.File("run"));
    // The folder holds the handler registry, so it is closed to other users, whatever the mode it
    // was created with.
    chmod(dir.File("run").c_str(), 0700);
  }

  testing::ProgramRun Run(const std::string& script, const std::string& program = "alarmctl",
                          std::vector<std::pair<std::string, std::string>> env = {}) {
    WriteFile(dir.File("script.txt"), script);
    // The caller's own settings stay in front and the common ones are added behind them, so a test
    // can add a fault without repeating the rest.
    env.insert(env.end(), {{"PLANWICK_VIDEO", "headless"},
                           {"PLANWICK_SCRIPT", "script.txt"},
                           {"PLANWICK_CLOCK", "2026-12-16T09:41:30"},
                           {"PLANWICK_TEXTLOG", "text.log"},
                           {"XDG_RUNTIME_DIR", dir.File("run")},
                           {"PATH", kBin + ":" + std::getenv("PATH")}});
    return testing::RunIn(dir.path().string(), kBin + "/" + program, env);
  }
  std::string Log() { return ReadFile(dir.File("text.log")); }
  // The line end is part of the search, so extra text after the expected words makes it fail.
  bool Shows(const std::string& line) { return Log().find(line + "\n") != std::string::npos; }

  testing::TempDir dir;
};

TEST_F(AlarmctlTest, AFirstStartMakesTheFileAndListsTenEmptyAlarms) {
  // The first Esc leaves the list, x answers the notice that no alarm is installed, and the last
  // Esc leaves the program.
  const testing::ProgramRun run =
      Run("snap main.png\nkey s\nsnap list.png\nkey Esc\nkey x\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadFile(dir.File("Alarm.dat")), AlarmText({}));
  // The picture is not compared, just required to have more than a token size.
  EXPECT_GT(std::filesystem::file_size(dir.File("list.png")), 1000u);
  EXPECT_TRUE(Shows("text 5 4 0 ESC"));
  EXPECT_TRUE(Shows("text 250 4 0  [ALARM CONTROL]"));
  // Searched without a line end, because the title may go on after these words.
  EXPECT_NE(Log().find("text 50 340 0   BUSINESS PLANWICK 6.0"), std::string::npos);
  // The day and the hour below come from PLANWICK_CLOCK: 16 December 2026, 09:41:30.
  EXPECT_TRUE(Shows("text 60 4 0 WENDESDAY"));
  EXPECT_TRUE(Shows("text 525 4 0 09"));
  EXPECT_TRUE(Shows("text 420 23 0 TSR ALARM NOT INSTALLED"));
  for (int k = 1; k <= 10; ++k) {
    // The rows are 15 apart, so alarm 1 is drawn at 85 and alarm 10 at 85 + 15 * 9 = 220.
    const std::string y = std::to_string(85 + 15 * (k - 1));
    EXPECT_TRUE(Shows("text 30 " + y + " 0 ALARM " + std::to_string(k)));
    for (const char* x : {"110", "140", "170", "224", "250"}) {
      EXPECT_TRUE(Shows("text " + std::string(x) + " " + y + " 0 00")) << k << " at " << x;
    }
  }
  EXPECT_TRUE(Shows("text 70 270 0  PLEASE NOTE : ALARM IS NOT INSTALLED. EXIT PLANWICK AND RUN"));
  EXPECT_TRUE(Shows("text 60 296 0                     PRESS ANY KEY TO CONTINUE."));
}

TEST_F(AlarmctlTest, Alarm3SetThroughTheScreensLeavesTheOtherNineAsTheyWere) {
  std::map<int, std::string> lines;
  for (int k = 1; k <= 10; ++k) {
    lines[2 * k - 1] = std::to_string(k + 8);
    lines[2 * k] = std::to_string(k * 5);
    lines[18 + 3 * k] = std::to_string(k);
    lines[19 + 3 * k] = std::to_string(k + 10);
    // A year of -5 would not let the alarm ring, but the list must show it and the save must keep
    // it unchanged.
    lines[20 + 3 * k] = "-5";
    lines[50 + k] = "NOTE \x82 " + std::to_string(k);
  }
  WriteFile(dir.File("alarm.dat"), AlarmText(lines));
  // Each number field shows two characters and takes no third: they are erased first.
  const std::string field = "key Backspace\nkey Backspace\ntype ";
  std::string erase_note;
  // Alarm 3's note, "NOTE", the accented letter and "3" with two blanks, has eight characters, so
  // nine Backspaces empty the field with one to spare.
  for (int i = 0; i < 9; ++i) erase_note += "key Backspace\n";
  // Two Downs go from alarm 1 to alarm 3. The values follow as month, day, year, hour, minutes and
  // note.
  const testing::ProgramRun run =
      Run("key s\nkey Down\nkey Down\nkey Enter\n" + field + "7\nkey Enter\n" + field +
          "4\nkey Enter\n" + field + "95\nkey Enter\n" + field + "9\nkey Enter\n" + field +
          "30\nkey Enter\n" + erase_note + "type CALL BANK\nkey Enter\nkey Esc\nkey x\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Just alarm 3's six lines change. The other 54 must come back byte for byte, the code page 437
  // letters included.
  lines[5] = "9";
  lines[6] = "30";
  lines[27] = "7";
  lines[28] = "4";
  lines[29] = "95";
  lines[53] = "CALL BANK";
  EXPECT_EQ(ReadFile(dir.File("alarm.dat")), AlarmText(lines));
  // Alarm 3's row is at 85 + 15 * 2 = 115.
  EXPECT_TRUE(Shows("text 300 115 0 CALL BANK"));
  EXPECT_TRUE(Shows("text 300 85 0 NOTE \u00E9 1")) << "code page 437 as the screen shows it";
  EXPECT_TRUE(Shows("text 170 85 0 -5"));
}

TEST_F(AlarmctlTest, AFailedSaveEndsItWithTheRunTimeErrorAndKeepsTheOldFile) {
  const std::string old = AlarmText({{51, "KEEP ME"}});
  WriteFile(dir.File("alarm.dat"), old);
  // The save is the program's first writing call: the disk is full for it.
  const testing::ProgramRun run =
      Run("key s\nkey Enter\nkey Esc\nkey Esc\nkey Esc\nkey Esc\nkey Esc\nkey Esc\n", "alarmctl",
          {{"PLANWICK_FAULT", "alarmctl:1:ENOSPC"}});
  // The exit code is the number of the run-time error, the same one printed in the output.
  EXPECT_EQ(run.exit_code, 101) << run.err;
  EXPECT_EQ(run.out, "Runtime error 101\r\n");
  EXPECT_EQ(ReadFile(dir.File("alarm.dat")), old);
}

TEST_F(AlarmctlTest, OddAlarmFilesNeverStopIt) {
  // Four files that do not fit the format: binary bytes, a line of ten million digits, numbers out
  // of range with a note of 300 characters, and one digit without a line end. Each replaces the
  // one before it in the same directory.
  const std::string files[] = {
      std::string("\x00\xFF\x1A\x80\r\n\x01\x02\x7F", 8),
      std::string(10'000'000, '9') + "\r\n-5\r\n",
      AlarmText({{1, "99999999999"}, {2, "-5"}, {51, std::string(300, '\xDB')}}),
      "7",
  };
  for (const std::string& file : files) {
    WriteFile(dir.File("alarm.dat"), file);
    const testing::ProgramRun run = Run("key s\nkey Down\nkey Esc\nkey x\nkey Esc\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(ReadFile(dir.File("alarm.dat")), file) << "reading never writes";
  }
}

TEST_F(AlarmctlTest, AMissingHelpFileIsReportedBeforeGraphics) {
  // SetUp has put the file there, so it has to be taken away for this case.
  std::filesystem::remove(dir.File("HELP.DAT"));
  // The h asks for help while the help file is missing, and the program must still go on to a
  // normal exit.
  const testing::ProgramRun run = Run("key x\nkey h\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("HELP.DAT FILE NOT FOUND IN CURRENT DIRECTORY"), std::string::npos);
  EXPECT_TRUE(Shows("console 12 16 HELP.DAT FILE NOT FOUND IN CURRENT DIRECTORY"));
}

TEST_F(AlarmctlTest, PlanwicksSecondMenuBarStartsIt) {
  const testing::ProgramRun run = Run("key m\nkey s\nkey F2\nkey Esc\nkey Esc\n", "planwick");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = Log();
  const size_t start = log.find("run alarmctl.exe \n");
  ASSERT_NE(start, std::string::npos) << log;
  // Each search starts at the previous match, so the log must show alarmctl starting, then its
  // clock, then planwick's main screen again.
  const size_t clock = log.find("stroke 290 152 0 09\n", start);
  EXPECT_NE(clock, std::string::npos);
  EXPECT_NE(log.find("[MAIN SCREEN]", clock), std::string::npos);
  // The new alarm file shows that alarmctl ran in the same directory as planwick.
  EXPECT_TRUE(std::filesystem::exists(dir.File("Alarm.dat")));
}

}  // namespace
}  // namespace pw::alarms
