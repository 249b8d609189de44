// alarm.dat: the sixty lines a new file and an edit leave, what a short, odd or huge file reads
// as, and a write that fails leaving the old file whole.
#include "alarms/alarm_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "tests/support/headless_kit.h"
#include "tests/support/write_fault.h"

namespace pw::alarms {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// The file's lines (from 1) joined with CR LF; the lines not given hold "0" (1-50) or nothing.
std::string FileText(const std::map<int, std::string>& lines) {
  std::string text;
  for (int n = 1; n <= 60; ++n) {
    const auto given = lines.find(n);
    // A given line wins even when it is empty. The last line gets its CR LF too, so the text has
    // sixty line ends.
    text += (given != lines.end() ? given->second : n <= 50 ? "0" : "") + "\r\n";
  }
  return text;
}

// Every alarm set to values of its own, note 9 with code page 437 bytes.
std::map<int, std::string> TenSetAlarms() {
  std::map<int, std::string> lines;
  for (int k = 1; k <= 10; ++k) {
    lines[2 * k - 1] = std::to_string(k + 8);    // hour
    lines[2 * k] = std::to_string(k * 5);        // minutes
    lines[18 + 3 * k] = std::to_string(k);       // month
    lines[19 + 3 * k] = std::to_string(k + 10);  // day
    // The years run from 90 for alarm 1 to 99 for alarm 10, which stays within two digits.
    lines[20 + 3 * k] = std::to_string(90 + k - 1);
    lines[50 + k] = "NOTE " + std::to_string(k);
  }
  // Replaces the notes the loop gave alarms 9 and 10: one has bytes above 7F, the other looks like
  // a number.
  lines[59] = "CAF\x82 \x9C 5 \xE1";
  lines[60] = "-1";
  return lines;
}

// Gives each test a directory of its own. The alarm functions take no path, so the tests depend on
// them working in that directory.
class AlarmFileTest : public ::testing::Test {
 protected:
  // Reads the name a newly made file gets. Tests that start from a file use the spelling they
  // wrote it with, because the name is matched without regard to case.
  std::string File() { return ReadFile(dir.File("Alarm.dat")); }
  testing::TempDir dir;
};

TEST_F(AlarmFileTest, ANewFileHoldsFiftyZerosAndTenEmptyNotes) {
  AlarmTables tables;
  // A value left in the tables shows that making a new file also empties them.
  tables.AlarmNotes[0] = "left over";
  EnsureAlarmFile(tables);
  EXPECT_EQ(File(), FileText({}));
  EXPECT_EQ(tables, AlarmTables{});
  AlarmTables read;
  read.AlarmTimes[0].Hour = 5;
  ASSERT_TRUE(ReadAlarms(read));
  EXPECT_EQ(read, AlarmTables{});
}

TEST_F(AlarmFileTest, AnExistingFileIsLeftAsItIsWhateverItsCase) {
  WriteFile(dir.File("ALARM.DAT"), "9\r\n");
  AlarmTables tables;
  // The file says 9 and the tables say 7, so keeping the 7 proves that an existing file is neither
  // loaded nor replaced here.
  tables.AlarmTimes[0].Hour = 7;
  EnsureAlarmFile(tables);
  EXPECT_EQ(ReadFile(dir.File("ALARM.DAT")), "9\r\n");
  EXPECT_EQ(tables.AlarmTimes[0].Hour, 7) << "the tables are not touched either";
  EXPECT_FALSE(std::filesystem::exists(dir.File("Alarm.dat")));
}

TEST_F(AlarmFileTest, EditingAlarm3RewritesTheWholeFileWithTheOtherNineUnchanged) {
  const std::map<int, std::string> before = TenSetAlarms();
  WriteFile(dir.File("alarm.dat"), FileText(before));
  AlarmTables tables;
  ASSERT_TRUE(ReadAlarms(tables));
  tables.AlarmTimes[2] = {9, 30};
  tables.AlarmDates[2] = {7, 4, 95};
  tables.AlarmNotes[2] = "CALL BANK";
  WriteAlarms(tables);

  std::map<int, std::string> after = before;
  // These are the six lines of alarm 3: 2 * 3 - 1 = 5 for the hour, 18 + 3 * 3 = 27 for the month
  // and 50 + 3 = 53 for the note, with the minutes, day and year following their neighbours.
  after[5] = "9";
  after[6] = "30";
  after[27] = "7";
  after[28] = "4";
  after[29] = "95";
  after[53] = "CALL BANK";
  EXPECT_EQ(ReadFile(dir.File("alarm.dat")), FileText(after));
  EXPECT_FALSE(std::filesystem::exists(dir.File("Alarm.dat"))) << "the same file, case-blind";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
      << "nothing is left beside it";
}

TEST_F(AlarmFileTest, OnlyAlarm1SetGivesTheLinesOfTheExample) {
  AlarmTables tables;
  tables.AlarmTimes[0] = {9, 30};
  tables.AlarmDates[0] = {7, 4, 95};
  tables.AlarmNotes[0] = "CALL BANK";
  std::string expected = "9\r\n30\r\n";
  // Nine unset alarms with an hour and minutes each make 18 zeros.
  for (int i = 0; i < 18; ++i) expected += "0\r\n";
  expected += "7\r\n4\r\n95\r\n";
  // Nine unset dates of three lines each make 27 zeros, which brings the number lines to 50 before
  // the first note.
  for (int i = 0; i < 27; ++i) expected += "0\r\n";
  expected += "CALL BANK\r\n";
  for (int i = 0; i < 9; ++i) expected += "\r\n";
  EXPECT_EQ(FormatAlarms(tables), expected);
}

TEST_F(AlarmFileTest, LinesAreReadAsTheyCome) {
  struct Case {
    const char* name;
    std::string bytes;
    int16_t hour1, minutes1, year10;
    std::string note1, note2, note10;
  };
  const std::string long_note(30, 'N');
  std::string ten_notes_after_long = FileText({{51, long_note}, {52, "SECOND"}, {60, "LAST"}});
  const Case cases[] = {
      {"a long note keeps 25 characters; the next line is the next note", ten_notes_after_long, 0,
       0, 0, std::string(25, 'N'), "SECOND", "LAST"},
      {"blanks and signs", FileText({{1, "   7"}, {2, "\t-5  "}, {50, "+95"}}), 7, -5, 95, "", "",
       ""},
      {"not numbers", FileText({{1, "12abc"}, {2, "99999999999"}, {50, "- 3"}}), 0, 0, 0, "", "",
       ""},
      {"the edges of 16 bits", FileText({{1, "32767"}, {2, "-32768"}, {50, "32768"}}), 32767,
       -32768, 0, "", "", ""},
      {"LF line ends", "9\n30\n" + std::string(48, '0') + "\nX\n", 9, 30, 0, "", "", ""},
      {"CR line ends", "9\r30\r\r\r", 9, 30, 0, "", "", ""},
      {"short: the rest reads as 0 and empty", "9\r\n30", 9, 30, 0, "", "", ""},
      {"empty", "", 0, 0, 0, "", "", ""},
      {"binary", std::string("\x00\xFF\x1A\x80\r\n\x01\x02", 8), 0, 0, 0, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir.File("alarm.dat"), c.bytes);
    AlarmTables t;
    t.AlarmTimes[0].Hour = 99;  // replaced, not merged
    ASSERT_TRUE(ReadAlarms(t));
    EXPECT_EQ(t, ParseAlarms(c.bytes)) << "the file and its bytes read alike";
    EXPECT_EQ(t.AlarmTimes[0].Hour, c.hour1);
    EXPECT_EQ(t.AlarmTimes[0].Minutes, c.minutes1);
    EXPECT_EQ(t.AlarmDates[9].Year, c.year10);
    EXPECT_EQ(t.AlarmNotes[0], c.note1);
    EXPECT_EQ(t.AlarmNotes[1], c.note2);
    EXPECT_EQ(t.AlarmNotes[9], c.note10);
  }
}

TEST_F(AlarmFileTest, NotesKeepTheirBytesAndTheFileItsSixtyLines) {
  WriteFile(dir.File("alarm.dat"), FileText(TenSetAlarms()));
  AlarmTables t;
  ASSERT_TRUE(ReadAlarms(t));
  EXPECT_EQ(t.AlarmNotes[8], "CAF\x82 \x9C 5 \xE1");
  EXPECT_EQ(t.AlarmNotes[9], "-1") << "a note line is text even when it looks like a number";
  // Reading and writing back without a change must give the same bytes, including the code page
  // 437 ones.
  WriteAlarms(t);
  EXPECT_EQ(ReadFile(dir.File("alarm.dat")), FileText(TenSetAlarms()));

  // A line break inside a note would push the later notes down a line, so each one is written as a
  // blank. The cut to 25 characters then ends the note after "AN".
  t.AlarmNotes[0] = "TWO\nLINES\rIN ONE NOTE, AND MORE THAN 25";
  const std::string text = FormatAlarms(t);
  std::map<int, std::string> lines = TenSetAlarms();
  lines[51] = "TWO LINES IN ONE NOTE, AN";
  EXPECT_EQ(text, FileText(lines));
}

TEST_F(AlarmFileTest, HugeLinesCostNoMoreThanTheirStart) {
  // Ten million sevens do not fit in 16 bits, so the hour reads as 0. The rest of that line must
  // still be skipped, or the 30 would not land in the minutes.
  std::string bytes = std::string(10'000'000, '7') + "\r\n30\r\n";
  // With the two lines above, these 48 zeros fill the fifty number lines, so the long run of N is
  // note 1.
  for (int i = 0; i < 48; ++i) bytes += "0\r\n";
  bytes += std::string(1'000'000, 'N') + "\r\nSECOND\r\n";
  WriteFile(dir.File("alarm.dat"), bytes);
  AlarmTables t;
  ASSERT_TRUE(ReadAlarms(t));
  EXPECT_EQ(t.AlarmTimes[0].Hour, 0);
  EXPECT_EQ(t.AlarmTimes[0].Minutes, 30);
  EXPECT_EQ(t.AlarmNotes[0], std::string(25, 'N'));
  EXPECT_EQ(t.AlarmNotes[1], "SECOND");
}

TEST_F(AlarmFileTest, AFileThatCannotBeReadLeavesTheTables) {
  AlarmTables t;
  t.AlarmTimes[3].Minutes = 12;
  EXPECT_FALSE(ReadAlarms(t)) << "missing";
  // A directory can have the right name and still not be readable as a file. The 12 set above has
  // to survive both failures.
  std::filesystem::create_directory(dir.File("alarm.dat"));
  EXPECT_FALSE(ReadAlarms(t)) << "a directory";
  EXPECT_EQ(t.AlarmTimes[3].Minutes, 12);
}

TEST_F(AlarmFileTest, AFailedWriteIsReportedAndLeavesTheOldFileWhole) {
  const std::string old = FileText(TenSetAlarms());
  WriteFile(dir.File("alarm.dat"), old);
  AlarmTables t;
  t.AlarmNotes[0] = "LOST?";
  // Every writing call in turn fails, as a full disk would make it: open, write, sync, rename.
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    // The fault makes the nth writing call fail and ends with the round, so each round starts
    // counting afresh.
    testing::WriteFault fault(n, "ENOSPC");
    try {
      WriteAlarms(t);
      // This records a failure without throwing, so the handler below does not catch it and the
      // checks after it still run.
      ADD_FAILURE() << "the write did not fail";
    } catch (const platform::RuntimeError& e) {
      EXPECT_EQ(e.code, platform::kDiskWriteError);
    }
    EXPECT_EQ(ReadFile(dir.File("alarm.dat")), old);
    // At the fourth call the new text is already complete in a second file and just the rename
    // fails, so that file has to be removed as well.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "nothing is left beside it";
  }
}

TEST_F(AlarmFileTest, AFileThatCannotBeMadeOrOpenedStopsTheStart) {
  AlarmTables t;
  {
    // The inner block ends the fault before the second half, where the refusal must come from the
    // directory alone.
    testing::WriteFault fault(1, "EROFS");
    try {
      EnsureAlarmFile(t);
      ADD_FAILURE() << "the start went on";
    } catch (const platform::RuntimeError& e) {
      EXPECT_EQ(e.code, platform::kWriteProtected);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("Alarm.dat")));
  // Something of that name that is not a file is not replaced by empty alarms.
  std::filesystem::create_directory(dir.File("alarm.dat"));
  try {
    EnsureAlarmFile(t);
    ADD_FAILURE() << "the start went on";
  } catch (const platform::RuntimeError& e) {
    // The error differs from the one for a write-protected disk, so the two causes stay
    // distinguishable.
    EXPECT_EQ(e.code, platform::kAccessDenied);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("alarm.dat")));
}

}  // namespace
}  // namespace pw::alarms
