// The alarm control's screens on the headless kit, with a registry of our own: the rules and
// the keys they pass on, the status box, the list's cursor, the editor's fields, the refresh
// of the resident alarm and the clock.
#include "alarms/alarm_control.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "screenkit/clock.h"
#include "screenkit/primitives.h"
#include "tests/support/headless_kit.h"
#include "tests/support/settings_file.h"

namespace pw::alarms {
namespace {

using testing::At;
using testing::HeadlessKit;
using testing::ReadFile;
using testing::WriteFile;

// The resident alarm counts as installed while a file "resident" is in the current folder.
// The stand-ins for unhook and alarm that the tests put there remove and make it.
class FolderRegistry : public platform::HandlerRegistry {
 public:
  platform::HandlerFound DetectHandler(int vector, std::string_view ident) override {
    platform::HandlerFound found;
    found.found = vector == 8 && ident == "TICKCLOCK" && std::filesystem::exists("resident");
    return found;
  }
  uint16_t RemoveHandler(int, std::string_view) override { return 0; }
  platform::FreeResult FreeResidentProgram(uint16_t, bool) override { return {1, 0}; }
};

void WriteProgram(const std::string& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body + "\n");
  chmod(path.c_str(), 0755);
}

// alarmctl run on a script in a fresh folder holding the settings, a help file whose page 16
// is the single letter Q, the stand-ins, and alarm.dat when one is given.
class ControlRun {
 public:
  ControlRun(const std::string& script, bool installed, const std::string& alarm_file = "",
             platform::DateTime now = At(2026, 12, 16, 9, 41, 30))
      : hk_(script, now, AlarmControlKit()) {
    WriteFile(hk_.dir().File("PWPLUS.CFG"), testing::SettingsText());
    std::string help;
    for (int page = 1; page < kHelpPage; ++page) help += "$XXX";
    WriteFile(hk_.dir().File("HELP.DAT"), help + "$XXXQ$");
    WriteProgram(hk_.dir().File("unhook"), "rm -f resident");
    WriteProgram(hk_.dir().File("alarm"), "touch resident");
    if (installed) WriteFile(hk_.dir().File("resident"), "");
    if (!alarm_file.empty()) WriteFile(hk_.dir().File("alarm.dat"), alarm_file);
    AlarmControl ctl(hk_.kit(), registry_);
    try {
      RunAlarmControl(ctl);
      exit_code_ = 0;
    } catch (const platform::Halt& halt) {
      exit_code_ = halt.exit_code;
    }
  }

  std::string Log() const { return hk_.Log(); }
  // What the user saw happen, in order: the main screen drawn, the list, the editor, the
  // notice, the clock, the help page, and the programs started.
  std::string Events() const {
    static const std::pair<const char*, const char*> kMarks[] = {
        {"text 250 4 0  [ALARM CONTROL]", "main"},
        {"text 10 60 0   ALARM #", "list"},
        {"text 390 88 0   ALARM ", "edit"},
        {"text 70 270 0  PLEASE NOTE", "notice"},
        {"stroke 290 152 ", "clock"},
        {"text 50 50 0 Q", "help"},
        {"run unhook.exe ", "unhook"},
        {"run alarm.exe ", "alarm"},
    };
    std::string events;
    std::istringstream lines(Log());
    for (std::string line; std::getline(lines, line);) {
      for (const auto& [prefix, name] : kMarks) {
        if (line.rfind(prefix, 0) == 0) events += (events.empty() ? "" : " ") + std::string(name);
      }
    }
    return events;
  }
  int exit_code() const { return exit_code_; }
  int Pixel(int x, int y) const { return hk_.Pixel(x, y); }
  std::string File(const std::string& name) const { return ReadFile(hk_.dir().File(name)); }

 private:
  HeadlessKit hk_;
  FolderRegistry registry_;
  int exit_code_ = -1;
};

TEST(AlarmControl, EventsReachTheirRulesAndTheKeyThatClosesAPopUpGoesOn) {
  struct Case {
    const char* script;
    bool installed;
    const char* events;
    int exit_code;  // 0: the exit test ended it; 99: the script ran out
  };
  const Case cases[] = {
      {"key Esc", false, "main", 0},
      {"click 10 5", false, "main", 0},
      {"click 20 5", false, "main", 99},  // bounds are strict
      {"click 10 12", false, "main", 99},
      {"click 10 5 right", false, "main", 99},
      {"key x", false, "main", 99},
      // The help page and the clock: Esc that closes them ends the program.
      {"key h\nkey x", false, "main help main", 99},
      {"key H\nkey Esc", false, "main help main", 0},
      {"click 30 25\nkey Esc", false, "main help main", 0},
      {"click 10 25\nkey Esc", false, "main", 0},
      {"key F2\nkey x", false, "main clock main", 99},
      {"key F2\nkey Esc", false, "main clock main", 0},
      {"key F2\nkey h\nkey x", false, "main clock main help main", 99},
      {"key F2\nkey H\nkey Esc", false, "main clock main help main", 0},
      // Only the later rules see the key: "s" after the clock, F2 after help do nothing.
      {"key F2\nkey s", false, "main clock main", 99},
      {"key h\nkey F2", false, "main help main", 99},
      // The list, then the refresh: the notice takes a key, which ends nothing.
      {"key s\nkey Esc\nkey Esc", false, "main list notice main", 99},
      {"click 100 25\nkey Esc\nkey x\nkey Esc", false, "main list notice main", 0},
      {"click 70 25\nkey Esc", false, "main", 0},
      {"key S\nkey Esc", true, "main list unhook alarm main", 99},
      {"key s\nkey Down\nkey x\nkey Esc\nkey Esc", true, "main list unhook alarm main", 0},
      // Remove Alarm, installed or not.
      {"key r", false, "main unhook main", 99},
      {"key R\nkey Esc", true, "main unhook main", 0},
      {"click 200 25", false, "main unhook main", 99},
      {"click 170 25", false, "main", 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ControlRun run(c.script, c.installed);
    EXPECT_EQ(run.Events(), c.events);
    EXPECT_EQ(run.exit_code(), c.exit_code);
  }
}

TEST(AlarmControl, TheStatusBoxTellsWhetherTheResidentAlarmIsInstalled) {
  ControlRun installed("", true);
  EXPECT_NE(installed.Log().find("text 440 23 0 TSR ALARM INSTALLED\n"), std::string::npos);
  EXPECT_EQ(installed.Pixel(425, 31), 8) << "a 180-pixel box from x 435";
  EXPECT_EQ(installed.Pixel(440, 31), 7);

  ControlRun absent("", false);
  EXPECT_NE(absent.Log().find("text 420 23 0 TSR ALARM NOT INSTALLED\n"), std::string::npos);
  EXPECT_EQ(absent.Pixel(420, 31), 7) << "a 200-pixel box from x 415";
}

TEST(AlarmControl, RemoveAlarmAndTheRefreshShowTheStateTheyLeave) {
  ControlRun removed("key r", true);
  const std::string log = removed.Log();
  const size_t unhook = log.find("run unhook.exe");
  ASSERT_NE(unhook, std::string::npos);
  EXPECT_LT(log.find("TSR ALARM INSTALLED"), unhook);
  EXPECT_NE(log.find("TSR ALARM NOT INSTALLED", unhook), std::string::npos);

  // Nothing edited: the running copy is still replaced by a new one, and the box says so.
  ControlRun refreshed("key s\nkey Esc", true);
  const std::string log2 = refreshed.Log();
  const size_t alarm = log2.find("run alarm.exe");
  ASSERT_NE(alarm, std::string::npos);
  EXPECT_NE(log2.find("TSR ALARM INSTALLED", alarm), std::string::npos);
}

TEST(AlarmControl, TheCursorFrameStaysOnTheTenAlarms) {
  struct Case {
    std::string keys;
    int row;
  };
  const Case cases[] = {
      {"key Up\nkey Up", 1},
      {"key Down\nkey Down\nkey Up", 2},
      {[] {
         std::string keys;
         for (int i = 0; i < 12; ++i) keys += "key Down\n";
         return keys;
       }(),
       10},
      {"key Down\nclick 100 150\nkey Right\nkey x", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ControlRun run("key s\n" + c.keys, false);
    ASSERT_EQ(run.exit_code(), 99);
    // The cursor's left edge, one pixel inside the red row frames, on rows 0 to 11.
    std::string rows;
    for (int row = 0; row <= 11; ++row) {
      if (run.Pixel(26, 82 + 15 * (row - 1) + 7) == 4) rows += std::to_string(row);
    }
    EXPECT_EQ(rows, std::to_string(c.row));
  }
}

TEST(AlarmControl, TheEditorTakesTwoCharactersAFieldAndSavesTheWholeFile) {
  std::string file;
  for (int line = 1; line <= 60; ++line)
    file += (line == 21 ? "5" : line <= 50 ? "0" : "") + std::string("\r\n");
  const std::string script =
      "key s\nkey Enter\n"
      "type 7\nkey Enter\n"                                // MONTH shows 05: no third character
      "key Backspace\nkey Backspace\ntype 7\nkey Down\n"   // DAY: 7 alone
      "key Backspace\nkey Backspace\ntype 1995\nkey Up\n"  // YEAR: two digits only
      "key Backspace\ntype 3\nkey PgDn\n"                  // HOUR: 03
      "key Enter\n"                                        // MINUTES as they were
      "type CALL BANK\nkey Enter\n"
      "key Esc\nkey x";
  ControlRun run(script, false, file);
  std::string expected;
  for (int line = 1; line <= 60; ++line) {
    const char* text = line == 1    ? "3"
                       : line == 21 ? "5"
                       : line == 22 ? "7"
                       : line == 23 ? "19"
                       : line == 51 ? "CALL BANK"
                       : line <= 50 ? "0"
                                    : "";
    expected += std::string(text) + "\r\n";
  }
  EXPECT_EQ(run.File("alarm.dat"), expected);
  EXPECT_EQ(run.Events(), "main list edit list notice main");
  const std::string log = run.Log();
  const std::string after = log.substr(log.rfind("text 10 60 0   ALARM #"));
  for (const char* shown : {"text 30 85 0 ALARM 1\n", "text 110 85 0 05\n", "text 140 85 0 07\n",
                            "text 170 85 0 19\n", "text 224 85 0 03\n", "text 250 85 0 00\n",
                            "text 300 85 0 CALL BANK\n", "text 30 220 0 ALARM 10\n"}) {
    EXPECT_NE(after.find(shown), std::string::npos) << shown;
  }
}

TEST(AlarmControl, EscInTheNoteSavesTheAlarmAndLeavesTheList) {
  const std::string script =
      "key s\nkey Down\nkey Enter\n"
      "key Esc\nkey Esc\nkey Esc\nkey Esc\nkey Esc\n"
      "type HI\nkey Esc\n"
      "key x";
  ControlRun run(script, false);
  EXPECT_EQ(run.Events(), "main list edit list notice main");
  EXPECT_EQ(run.exit_code(), 99) << "the notice took the last key";
  const std::string file = run.File("Alarm.dat");
  EXPECT_NE(file.find("\r\n\r\nHI\r\n\r\n"), std::string::npos) << file;
  EXPECT_EQ(file.substr(0, 6), "0\r\n0\r\n");
}

TEST(AlarmControl, TheClockShowsTheTwelveHourTimeInBoldStrokes) {
  struct Case {
    int hour, minute;
    const char* hh;
    const char* mm;
    const char* half;
  };
  const Case cases[] = {
      {0, 5, "12", "05", " AM"},  {11, 59, "11", "59", " AM"}, {12, 30, "12", "30", " PM"},
      {13, 7, "01", "07", " PM"}, {23, 0, "11", "00", " PM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour);
    ControlRun run("key F2\nkey Esc", false, "", At(1995, 7, 4, c.hour, c.minute, 10));
    const std::string strokes = std::string("stroke 290 152 0 ") + c.hh + "\nstroke 291 152 0 " +
                                c.hh + "\nstroke 313 150 0 :\nstroke 320 152 0 " + c.mm +
                                "\nstroke 321 152 0 " + c.mm + "\nstroke 340 152 0 " + c.half +
                                "\nstroke 341 152 0 " + c.half + "\ntext ";
    EXPECT_NE(run.Log().find(strokes), std::string::npos) << run.Log();
  }
}

TEST(AlarmControl, ItsKitClearsTheClockFromItsLeftEdgeAndEndsPanelsAtTheirWidth) {
  HeadlessKit planwick("");
  HeadlessKit alarmctl("", At(2026, 1, 1, 0, 0), AlarmControlKit());
  for (HeadlessKit* hk : {&planwick, &alarmctl}) {
    screenkit::FillBox(hk->kit(), 0, 0, 639, 349, 0, 1, 1);
    screenkit::ShowClock(hk->kit(), 525, 3, false);
    screenkit::DrawPanel(hk->kit(), 10, 35, 491, 205);
  }
  EXPECT_EQ(planwick.Pixel(521, 5), 7);
  EXPECT_EQ(alarmctl.Pixel(521, 5), 1);
  EXPECT_EQ(alarmctl.Pixel(525, 5), 7);
  EXPECT_EQ(planwick.Pixel(502, 100), 7);
  EXPECT_EQ(alarmctl.Pixel(502, 100), 1);
}

}  // namespace
}  // namespace pw::alarms
