// The day notes of the calendar in the built planwick: what Add, Update, Delete, Cut and Paste
// leave in HAPPOINT.DAT, the order in which free records are used, the view taking the next
// event, the beeps of the main screen's calendar key, and the programs the calendar starts
// seeing the shown day as today.
#include <gtest/gtest.h>

#include <algorithm>

#include "screenkit/settings.h"
#include "tests/notes/planwick_fixture.h"
#include "tests/notes/screen_fixture.h"
#include "tests/support/settings_file.h"

namespace pw::notes {
namespace {

using testing::ReadFile;
using testing::WriteFile;

NoteRecord RecordIn(const std::string& file, int n) {
  NoteRecord r;
  const std::string bytes = RecordOf(file, n);
  EXPECT_EQ(bytes.size(), NoteRecord::kSize);
  if (bytes.size() == NoteRecord::kSize) {
    r.FromBytes(std::span<const uint8_t, NoteRecord::kSize>(
        reinterpret_cast<const uint8_t*>(bytes.data()), NoteRecord::kSize));
  }
  return r;
}

// The text from cell 1 up to the first cell holding 0.
std::string TextOf(const NoteRecord& r) {
  std::string text;
  for (size_t i = 1; i < r.Body.size() && r.Body[i] != 0; ++i) text += static_cast<char>(r.Body[i]);
  return text;
}

size_t Records(const std::string& file) {
  return file.size() / NoteRecord::kSize;
}

bool IsFree(const NoteRecord& r) {
  return r.Heading.Empty() && !r.HasText();
}

// After the start's two free records: the day's note, its heading the day's key.
TEST_F(PlanwickRun, AddWritesTheNoteIntoTheLastFreeRecordAndMarksTheDay) {
  const testing::ProgramRun run =
      Run("key c\nkey a\ntype Lunch with Ann\nkey Esc\nkey Esc\nkey Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string file = Appointments();
  ASSERT_EQ(Records(file), 2u);
  EXPECT_TRUE(IsFree(RecordIn(file, 0)));
  EXPECT_EQ(RecordIn(file, 1).Heading.Text(), "12/16/26");
  EXPECT_EQ(TextOf(RecordIn(file, 1)), "Lunch with Ann");
  const std::string log = Log();
  const size_t edited = log.find("text 505 22 1 EDIT");
  ASSERT_NE(edited, std::string::npos);
  EXPECT_EQ(log.rfind("text 318 168 1 N", edited), std::string::npos);  // marked after Add
  EXPECT_NE(log.find("text 318 168 1 N", edited), std::string::npos);
}

TEST_F(PlanwickRun, AddTakesTheLastFreeRecordFirstThenAppends) {
  const testing::ProgramRun run =
      Run("key c\n"
          "key a\ntype A\nkey Esc\nkey Right\n"
          "key a\ntype B\nkey Esc\nkey Right\n"
          "key a\ntype C\nkey Esc\n"
          "key Esc\nkey Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string file = Appointments();
  ASSERT_EQ(Records(file), 3u);
  const std::pair<const char*, const char*> expected[] = {
      {"12/17/26", "B"}, {"12/16/26", "A"}, {"12/18/26", "C"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(RecordIn(file, i).Heading.Text(), expected[i].first);
    EXPECT_EQ(TextOf(RecordIn(file, i)), expected[i].second);
  }
}

TEST_F(PlanwickRun, AddOnADayWithANoteEditsThatNoteAndAnEmptyAddStillStores) {
  const testing::ProgramRun run =
      Run("key c\n"
          "key a\nkey Esc\n"           // stored without text
          "key a\ntype xy\nkey Esc\n"  // the same note again
          "key Esc\nkey Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string file = Appointments();
  ASSERT_EQ(Records(file), 2u);
  EXPECT_TRUE(IsFree(RecordIn(file, 0)));
  EXPECT_EQ(RecordIn(file, 1).Heading.Text(), "12/16/26");
  EXPECT_EQ(TextOf(RecordIn(file, 1)), "xy");
}

TEST_F(PlanwickRun, UpdateEditsTheFirstNoteOfTheDay) {
  WriteFile(dir.File("HAPPOINT.dat"),
            Bytes({MakeRecord("12/16/26", {{1, "one"}}), MakeRecord("12/17/26", {{1, "other"}}),
                   MakeRecord("12/16/26", {{1, "two"}})}));
  // Once from the menu, once from the view window's "Update ?".
  const testing::ProgramRun run =
      Run("key c\nkey u\ntype A\nkey Esc\nkey Enter\nclick 500 75\ntype B\nkey Esc\n"
          "key Right\nkey u\nkey Esc\nkey Esc\nkey Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string file = Appointments();
  ASSERT_EQ(Records(file), 3u);
  EXPECT_EQ(TextOf(RecordIn(file, 0)), "BAone");
  EXPECT_EQ(TextOf(RecordIn(file, 1)), "other");
  EXPECT_EQ(TextOf(RecordIn(file, 2)), "two");
}

TEST_F(PlanwickRun, CutOnOneDayAndPasteOnAnother) {
  const testing::ProgramRun run =
      Run("key c\n"
          "key a\ntype hello\nkey Esc\n"           // the 16th: record 1
          "key Right\nkey a\ntype old\nkey Esc\n"  // the 17th: record 0
          "key Left\nkey c\n"                      // cut the 16th
          "key Right\nkey p\nkey y\n"              // paste on the 17th
          "key Right\nkey p\nkey y\n"              // the 18th has no note: nothing is written
          "key Esc\nkey Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string file = Appointments();
  ASSERT_EQ(Records(file), 2u);
  EXPECT_EQ(RecordIn(file, 0).Heading.Text(), "12/17/26");
  EXPECT_EQ(TextOf(RecordIn(file, 0)), "hello");
  EXPECT_EQ(RecordIn(file, 1).Heading.Text(), "12/16/26");
  EXPECT_EQ(TextOf(RecordIn(file, 1)), "hello");  // cut copies
  const std::string log = Log();
  EXPECT_NE(log.find("text 250 268 0    CUTTING NOTE"), std::string::npos);
  EXPECT_NE(log.find("text 200 268 0   PASTE TO THIS NOTE [Y/N] ?"), std::string::npos);
}

TEST_F(PlanwickRun, TheClipboardOutlivesTheCalendarAndAnAnswerOtherThanYesPastesNothing) {
  WriteFile(dir.File("HAPPOINT.dat"),
            Bytes({MakeRecord("12/16/26", {{1, "carried"}}), MakeRecord("12/17/26", {{1, "b"}}),
                   MakeRecord("12/18/26", {{1, "c"}})}));
  const testing::ProgramRun run =
      Run("key c\nkey C\nkey Esc\n"           // cut, leave
          "key c\nkey Right\nkey p\nkey n\n"  // not pasted
          "key Right\nkey P\nkey Y\n"         // pasted on the 18th
          "key Esc\nkey Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string file = Appointments();
  EXPECT_EQ(TextOf(RecordIn(file, 0)), "carried");
  EXPECT_EQ(TextOf(RecordIn(file, 1)), "b");
  EXPECT_EQ(TextOf(RecordIn(file, 2)), "carried");
}

TEST_F(PlanwickRun, CutOnADayWithoutANoteKeepsTheClipboard) {
  WriteFile(dir.File("HAPPOINT.dat"),
            Bytes({MakeRecord("12/16/26", {{1, "kept"}}), MakeRecord("12/18/26", {{1, "c"}})}));
  const testing::ProgramRun run =
      Run("key c\nkey c\nkey Right\nkey c\nkey Right\nkey p\nkey y\nkey Esc\nkey Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(TextOf(RecordIn(Appointments(), 1)), "kept");
}

TEST_F(PlanwickRun, DeleteFreesEveryRecordOfTheDayOnlyWhenAnsweredYes) {
  const std::string before =
      Bytes({MakeRecord("12/16/26", {{1, "x"}}), MakeRecord("12/17/26", {{1, "y"}}),
             MakeRecord("12/16/26", {{1, "z"}})});
  WriteFile(dir.File("HAPPOINT.dat"), before);
  ASSERT_EQ(Run("key c\nkey d\nkey n\nkey d\nclick 300 200\nkey Esc\nkey Esc\n").exit_code, 0);
  EXPECT_TRUE(Appointments() == before);
  std::filesystem::remove(dir.File("text.log"));

  const testing::ProgramRun run = Run("key c\nkey D\nkey y\nkey Esc\nkey Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string file = Appointments();
  ASSERT_EQ(Records(file), 3u);
  EXPECT_TRUE(IsFree(RecordIn(file, 0)));
  EXPECT_TRUE(RecordOf(file, 1) == RecordOf(before, 1));
  EXPECT_TRUE(IsFree(RecordIn(file, 2)));
  // The mark of the 16th is gone once the calendar is drawn again.
  const std::string log = Log();
  const size_t asked = log.find("DO YOU WANT TO DELETE THIS NOTE [Y/N] ?");
  ASSERT_NE(asked, std::string::npos);
  EXPECT_LT(log.find("text 318 168 1 N"), asked);
  EXPECT_EQ(log.find("text 318 168 1 N", asked), std::string::npos);
  EXPECT_NE(log.find("text 366 168 1 N", asked), std::string::npos);
}

TEST_F(PlanwickRun, AFreedRecordIsUsedByTheNextAdd) {
  WriteFile(dir.File("HAPPOINT.dat"),
            Bytes({MakeRecord("12/15/26"), MakeRecord("12/16/26", {{1, "gone"}}),
                   MakeRecord("12/14/26")}));
  const testing::ProgramRun run =
      Run("key c\nkey d\nkey y\nkey Right\nkey a\ntype new\nkey Esc\nkey Esc\nkey Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string file = Appointments();
  ASSERT_EQ(Records(file), 3u);
  EXPECT_EQ(RecordIn(file, 1).Heading.Text(), "12/17/26");
  EXPECT_EQ(TextOf(RecordIn(file, 1)), "new");
}

TEST_F(PlanwickRun, EnterOnADayWithoutANoteTakesTheNextKey) {
  FakeProgram("AGENDA");
  // PgDn goes to the view step; the month stays, as the schedule program's tail shows.
  ASSERT_EQ(Run("key c\nkey Enter\nkey PgDn\nkey s\nkey Esc\nkey Esc\n").exit_code, 0);
  EXPECT_EQ(ReadFile(dir.File("AGENDA.out")).substr(0, 11), "2026-12-16T");
  EXPECT_NE(ReadFile(dir.File("AGENDA.out")).find("|2026 12\n"), std::string::npos);
  ASSERT_EQ(Run("key c\nkey PgDn\nkey s\nkey Esc\nkey Esc\n").exit_code, 0);
  EXPECT_EQ(ReadFile(dir.File("AGENDA.out")).substr(0, 11), "2027-01-16T");
  EXPECT_NE(ReadFile(dir.File("AGENDA.out")).find("|2027 1\n"), std::string::npos);
}

TEST_F(PlanwickRun, ProgramsStartedFromTheCalendarSeeTheShownDayAndLeavingRestoresToday) {
  FakeProgram("months");
  FakeProgram("AGENDA");
  const testing::ProgramRun run = Run("key c\nkey End\nkey PgDn\nkey Y\nkey Esc\nkey s\nkey Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadFile(dir.File("months.out")).substr(0, 11), "2028-01-16T");
  // The main screen's schedule key after leaving: today again.
  EXPECT_EQ(ReadFile(dir.File("AGENDA.out")).substr(0, 11), "2026-12-16T");
  const std::string log = Log();
  const size_t year_view = log.find("run months.exe \n");
  ASSERT_NE(year_view, std::string::npos);
  // The calendar is drawn again on return.
  EXPECT_NE(log.find("[APPOINTMENT CALENDAR]", year_view), std::string::npos);
}

TEST_F(PlanwickRun, TheCalendarKeyBeepsWhenTheDaysNoteWasReadLast) {
  WriteFile(dir.File("HAPPOINT.dat"),
            Bytes({MakeRecord("12/16/26", {{1, "today"}}), MakeRecord("")}));
  // Start-up pop-ups: reminders and the note only, so today's note is not opened at start.
  WriteFile(dir.File("PWPLUS.CFG"), testing::SettingsText({{15, "3"}}));
  const testing::ProgramRun run =
      Run("key c\nkey Enter\nkey Esc\nkey Esc\nkey c\nkey Esc\nkey Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lines = LogLines(Log());
  const auto first = std::find(lines.begin(), lines.end(), "text 235 4 0 [APPOINTMENT CALENDAR]");
  const auto beep = std::find(lines.begin(), lines.end(), "beep");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "beep"), 3);
  EXPECT_LT(first, beep);  // none before the first calendar
  EXPECT_TRUE(std::equal(beep, beep + 3, std::vector<std::string>(3, "beep").begin()));
}

}  // namespace
}  // namespace pw::notes
