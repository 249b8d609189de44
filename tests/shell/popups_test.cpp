// The start-up pop-ups of the built planwick, seen in its text log.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_program.h"
#include "tests/support/settings_file.h"

namespace pw::shell {
namespace {

// A note record: the heading as a length-prefixed text of 80, then 1501 body cells.
std::string Record(const std::string& heading, const std::string& body = "") {
  // 1582 is one length byte, 80 bytes of heading and 1501 body cells. Cell 0 is at offset 81, so
  // the body starts at 82 and has room for 1500 characters; a longer one would make the record
  // grow and shift those after it. A heading must stay within 80 characters or it runs into the
  // body.
  std::string bytes(1582, '\0');
  bytes[0] = static_cast<char>(heading.size());
  bytes.replace(1, heading.size(), heading);
  bytes.replace(82, body.size(), body);  // body cell 1 onwards
  return bytes;
}

class PopupsTest : public ::testing::Test {
 protected:
  // Starts every test with nothing due: fifteen blank reminders, one blank appointment and a blank
  // note. The help file is there because its absence brings up a message that would use up the
  // script's first key.
  void SetUp() override {
    std::filesystem::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", dir.File("HELP.DAT"));
    std::string reminders;
    for (int i = 0; i < 15; ++i) reminders += Record("");
    testing::WriteFile(dir.File("HREMIND.DAT"), reminders);
    testing::WriteFile(dir.File("HAPPOINT.DAT"), Record(""));
    testing::WriteFile(dir.File("Hnote.dat"), Record(""));
  }
  // Slots count from 0 to 14. Slot 3 begins at byte 3 * 1582 = 4746, and exactly one record is
  // replaced, so the other slots stay where they are.
  void SetReminder(int slot, const std::string& heading) {
    std::string all = testing::ReadFile(dir.File("HREMIND.DAT"));
    all.replace(static_cast<size_t>(slot) * 1582, 1582, Record(heading, "call them"));
    testing::WriteFile(dir.File("HREMIND.DAT"), all);
  }
  void SetPopups(int choice) {
    testing::WriteFile(dir.File("PWPLUS.CFG"),
                       testing::SettingsText({{15, std::to_string(choice)}}));
  }
  // The old log is removed so that the one returned holds this run alone. The scripts only close
  // pop-ups and never leave the main screen, which is why the expected end is 99, the script
  // running out.
  std::string Run(const std::string& script, const char* clock = "2026-07-15T09:00:00") {
    testing::WriteFile(dir.File("script.txt"), script);
    std::filesystem::remove(dir.File("text.log"));
    const testing::ProgramRun run =
        testing::RunIn(dir.path().string(), std::string(PW_BUILD_DIR) + "/bin/planwick",
                       {{"PLANWICK_VIDEO", "headless"},
                        {"PLANWICK_SCRIPT", "script.txt"},
                        {"PLANWICK_CLOCK", clock},
                        {"PLANWICK_TEXTLOG", "text.log"}});
    EXPECT_EQ(run.exit_code, 99) << run.err;
    return testing::ReadFile(dir.File("text.log"));
  }
  testing::TempDir dir;
};

constexpr const char* kReminderTitle = "    JUST A REMINDER";
constexpr const char* kCalendarTitle = "[APPOINTMENT CALENDAR]";
constexpr const char* kNoteTitle = "JUST A NOTE";

TEST_F(PopupsTest, TheSettingChoosesThePopupsAndTheyComeInOrder) {
  SetReminder(3, "7/15 - dentist");
  testing::WriteFile(dir.File("HAPPOINT.DAT"), Record("7/15/26", "meeting"));
  testing::WriteFile(dir.File("Hnote.dat"), Record("", "standing note"));
  struct Case {
    int choice;
    const char* script;  // what closes the pop-ups shown
    bool reminder, appointment;
  };
  // Choices 3 and 0 show the reminder, 1 and 2 the calendar, 4 both and 5 neither. The note comes
  // up under every choice, so each script ends with an x for it; the calendar is closed with Esc,
  // the other two with x.
  const Case cases[] = {
      {4, "key x\nkey Esc\nkey x\n", true, true}, {3, "key x\nkey x\n", true, false},
      {0, "key x\nkey x\n", true, false},         {1, "key Esc\nkey x\n", false, true},
      {2, "key Esc\nkey x\n", false, true},       {5, "key x\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    SetPopups(c.choice);
    const std::string log = Run(c.script);
    // The main screen is searched from the end, so an earlier drawing of it cannot upset the check
    // that the note comes first.
    const size_t reminder = log.find(kReminderTitle), calendar = log.find(kCalendarTitle),
                 note = log.find(kNoteTitle), main = log.rfind("[MAIN SCREEN]");
    EXPECT_EQ(reminder != std::string::npos, c.reminder);
    EXPECT_EQ(calendar != std::string::npos, c.appointment);
    ASSERT_NE(note, std::string::npos) << log;
    if (c.reminder) {
      EXPECT_LT(reminder, note);
    }
    if (c.appointment) {
      EXPECT_LT(calendar, note);
    }
    if (c.reminder && c.appointment) {
      EXPECT_LT(reminder, calendar);
    }
    EXPECT_LT(note, main);
  }
}

TEST_F(PopupsTest, OnlyTheFirstDueReminderShowsWithItsThreeBeeps) {
  SetPopups(3);
  // Slot 5 is filled before slot 2 on purpose: "first" means first in the file, not first written.
  // Slot 1 lies ahead of both but is for another day and must be passed over.
  SetReminder(5, "07/15 - second");
  SetReminder(2, "7/15 - first");
  SetReminder(1, "7/16 - not today");
  const std::string log = Run("key x\n");
  EXPECT_NE(log.find(" 7/15 - first\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("second"), std::string::npos);
  const size_t shown = log.find(kReminderTitle);
  // The search starts at the title, so only beeps that follow it count.
  EXPECT_NE(log.find("beep\nbeep\nbeep\n", shown), std::string::npos);
  // No note text: no note pop-up.
  EXPECT_EQ(log.find(kNoteTitle), std::string::npos);
}

TEST_F(PopupsTest, RemindersAreDueByMonthAndDayWhateverTheirDigits) {
  SetPopups(3);
  struct Case {
    const char* heading;
    const char* clock;
    bool due;
  };
  // The fourth case guards against comparing text loosely: 7/5 must not be taken for 7/15. The
  // last has the right day in the wrong month.
  const Case cases[] = {
      {"7/15 - a", "2026-07-15T09:00:00", true},  {"07/15 - a", "2026-07-15T09:00:00", true},
      {"7/5 - a", "2026-07-05T09:00:00", true},   {"7/5 - a", "2026-07-15T09:00:00", false},
      {"7/15 - a", "2026-08-15T09:00:00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.heading) + " on " + c.clock);
    // Every case reuses slot 0, so no heading from an earlier case is left to come due.
    SetReminder(0, c.heading);
    const std::string log = Run(c.due ? "key x\n" : "", c.clock);
    EXPECT_EQ(log.find(kReminderTitle) != std::string::npos, c.due);
  }
}

TEST_F(PopupsTest, TodaysNoteInAnyRecordOpensTheCalendar) {
  SetPopups(1);
  // In the second file today's note follows yesterday's and a blank record, so a search that stops
  // at either would miss it.
  for (const std::string& file : {Record("7/15/26", "first record"),
                                  Record("7/14/26") + Record("") + Record("7/15/26", "third")}) {
    testing::WriteFile(dir.File("HAPPOINT.DAT"), file);
    const std::string log = Run("key Esc\n");
    const size_t calendar = log.find(kCalendarTitle);
    ASSERT_NE(calendar, std::string::npos) << log;
    // Here the beeps come before the calendar, unlike the reminder's, which follow its title.
    // Missing beeps give npos and fail.
    EXPECT_LT(log.find("beep\nbeep\nbeep\n"), calendar);
  }
}

}  // namespace
}  // namespace pw::shell
