/*
 * Feeds the main loop scripted keys and clicks and compares what it asked of its modules with what
 * is expected. A Planwick object joins the kit to a RecordingModules, which stands in for the real
 * modules and only notes each call, so no program is started. The loop either returns, when an
 * event leaves the screen, or is stopped by platform::Halt when the script has no more events, and
 * the tests tell the two apart. Drawing is checked by the order of lines in the kit's log.
 */
#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include "screenkit/events.h"
#include "shell/main_screen.h"
#include "shell/temp_file.h"
#include "tests/support/headless_kit.h"

namespace pw::shell {
namespace {

// Notes what the main loop asked for, in order.
class RecordingModules : public Modules {
 public:
  std::vector<std::string> calls;
  void Phonebook() override { calls.push_back("phonebook"); }
  void Calendar() override { calls.push_back("calendar"); }
  void Notes() override { calls.push_back("notes"); }
  void Reminders() override { calls.push_back("reminders"); }
  void Help(int page) override { calls.push_back("help " + std::to_string(page)); }
  void Calculator() override { calls.push_back("calculator"); }
  void Backup() override { calls.push_back("backup"); }
  void DosPrompt() override { calls.push_back("dos prompt"); }
  // The bar between name and tail keeps the tail's own blanks visible: "run AGENDA.EXE| 2026 12"
  // shows that the tail starts with one.
  void Run(const std::string& name, const std::string& tail) override {
    calls.push_back("run " + name + "|" + tail);
  }
};

// An empty list gives an empty string, which is what the table expects of events that ask for
// nothing.
std::string Join(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& c : calls) text += (text.empty() ? "" : ", ") + c;
  return text;
}

struct Case {
  const char* script;  // the events, one script line each
  const char* calls;   // what the loop asked for
  bool exits;          // whether the loop ended (otherwise the script ran out)
};

// Scripts of several lines show how one event is carried on. After the help page, F1 or a click
// still reaches a later rule, but the key s does not. After the second bar's one event, a click at
// 620 6 leaves the screen, while Esc only closes the bar and a second Esc is needed.
TEST(MainLoop, EventsReachTheirRules) {
  const Case cases[] = {
      {"key p", "phonebook", false},
      {"key P", "phonebook", false},
      {"click 220 25", "phonebook", false},
      {"click 220 25 right", "", false},
      {"click 220 25 both", "", false},
      {"click 202 25", "", false},  // bounds are strict
      {"key c", "calendar", false},
      {"click 150 30", "calendar", false},
      {"key n", "notes", false},
      {"key r", "reminders", false},
      {"key j", "run infobank.exe|journal.inf 1 ", false},
      {"key i", "run INFOBANK.EXE|INFO.INF 4", false},
      {"click 40 14", "run INFOBANK.EXE|INFO.INF 4", false},
      {"click 40 13", "", false},
      {"key t", "run LISTS.EXE|TODO.LST", false},
      {"key y", "run months.exe|", false},
      {"key s", "run AGENDA.EXE| 2026 12", false},
      {"click 500 200", "run AGENDA.EXE| 2026 12", false},
      {"key v", "run viewer.exe|phone.log", false},
      {"click 540 300", "run viewer.exe|phone.log", false},
      {"key F1", "calculator", false},
      {"key F2", "", false},
      {"key x", "", false},
      {"click 100 200", "", false},
      // The event that closes the help page goes on through the later rules.
      {"key h\nkey F1", "help 1, calculator", false},
      {"click 10 5\nclick 500 200", "help 1, run AGENDA.EXE| 2026 12", false},
      {"key h\nkey s", "help 1", false},
      // The second bar takes one event.
      {"key m\nkey s", "run alarmctl.exe|", false},
      {"key M\nkey b", "backup", false},
      {"key m\nkey u", "run utility.exe|", false},
      {"key m\nkey m", "run menu.exe|", false},
      {"key m\nkey d", "dos prompt", false},
      {"key m\nkey l", "run labeler.exe|", false},
      {"key m\nkey F1", "calculator", false},
      {"click 600 25\nclick 100 25", "calculator", false},
      {"key m\nclick 100 300", "calculator", false},
      {"key m\nclick 560 25", "run labeler.exe|", false},
      {"key m\nkey x\nkey s", "run AGENDA.EXE| 2026 12", false},
      // Leaving.
      {"key Esc", "", true},
      {"click 620 6", "", true},
      {"click 620 6 right", "", false},
      {"key m\nkey Esc", "", false},
      {"key m\nkey Esc\nkey Esc", "", true},
      {"key m\nclick 620 6", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The clock is fixed because the schedule rows expect its year and month in the tail, " 2026
    // 12".
    testing::HeadlessKit hk(c.script, testing::At(2026, 12, 16, 9, 41, 30));
    screenkit::Kit& kit = hk.kit();
    WriteTempFile();
    screenkit::MouseReset(kit);
    RecordingModules modules;
    Planwick pw(kit);
    pw.modules = &modules;
    bool exited = false;
    try {
      RunMainLoop(pw);
      // Reached only if the loop returns. When the script runs out, Halt skips this line and
      // exited stays false.
      exited = true;
    } catch (const platform::Halt& halt) {
      EXPECT_EQ(halt.exit_code, 99);
    }
    EXPECT_EQ(Join(modules.calls), c.calls);
    EXPECT_EQ(exited, c.exits);
  }
}

TEST(MainLoop, ThePhonebookKeyEndsTheRunningCall) {
  testing::HeadlessKit hk("key p");
  RecordingModules modules;
  Planwick pw(hk.kit());
  pw.modules = &modules;
  pw.call.PhoneLogActive = true;
  // The recorder's Phonebook only notes the call, so it is the loop that must clear the flag. Halt
  // then comes because the script has no second event.
  EXPECT_THROW(RunMainLoop(pw), platform::Halt);
  EXPECT_FALSE(pw.call.PhoneLogActive);
}

TEST(MainLoop, TheSecondBarIsDrawnAndTheFirstComesBack) {
  testing::HeadlessKit hk("key m\nsnap bar2.png\nkey x\nsnap bar1.png\nkey Esc");
  RecordingModules modules;
  Planwick pw(hk.kit());
  pw.modules = &modules;
  // Draws the first bar before the loop starts, so its texts are already in the log ahead of the
  // second bar.
  DrawMainScreen(hk.kit());
  RunMainLoop(pw);
  const std::string log = hk.Log();
  const size_t bar2 = log.find("text 85 23 0 F1 Calculator\ntext 85 23 4 F\n");
  const size_t red_one = log.find("text 85 23 4 F1\n");
  const size_t snap2 = log.find("snap bar2.png");
  // The search starts at the first snapshot; from the beginning of the log it would find the first
  // bar's earlier drawing and prove nothing about its return.
  const size_t bar1 = log.find("text 85 23 0 Note", snap2);
  ASSERT_NE(bar2, std::string::npos) << log;
  EXPECT_LT(bar2, red_one);
  EXPECT_LT(red_one, snap2);
  EXPECT_LT(snap2, bar1);
  EXPECT_LT(bar1, log.find("snap bar1.png"));
}

TEST(MainLoop, TheScheduleTailDependsOnTheMonthsDigits) {
  // A month of one digit gets a blank after it, and a month of two digits gets one before the year
  // instead.
  EXPECT_EQ(AgendaDateTail(1996, 7), "1996 7 ");
  EXPECT_EQ(AgendaDateTail(2026, 1), "2026 1 ");
  EXPECT_EQ(AgendaDateTail(1996, 10), " 1996 10");
  EXPECT_EQ(AgendaDateTail(2026, 12), " 2026 12");
}

}  // namespace
}  // namespace pw::shell
