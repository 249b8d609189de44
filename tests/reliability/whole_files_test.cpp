// Files written whole are written only from what was read whole: an alarm.dat or a label file
// whose first lines are megabytes long keeps every later line when it is saved again, and one
// too long to be read through is not written over at all. A label saved under a new name and
// killed at any of its writing calls leaves either no file of that name or the whole design.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>

#include "alarms/alarm_file.h"
#include "tests/reliability/walk_support.h"

namespace pw::testing {
namespace {

// Alarm k (from 1) at k:(10+k) on k/(5+k)/26 with the note "note k".
alarms::AlarmTables Alarms() {
  alarms::AlarmTables t;
  for (int k = 1; k <= alarms::kAlarmCount; ++k) {
    t.AlarmTimes[k - 1] = {static_cast<int16_t>(k), static_cast<int16_t>(10 + k)};
    t.AlarmDates[k - 1] = {static_cast<int16_t>(k), static_cast<int16_t>(5 + k), 26};
    t.AlarmNotes[k - 1] = "note " + std::to_string(k);
  }
  return t;
}

// The file with its first two lines (alarm 1's hour and minutes) made `long_by` blanks longer,
// which leaves their numbers as they are.
std::string WithLongLines(size_t long_by) {
  std::string text = alarms::FormatAlarms(Alarms());
  for (int line = 1; line >= 0; --line) {
    size_t end = 0;
    for (int i = 0; i <= line; ++i) end = text.find("\r\n", i == 0 ? 0 : end + 2);
    text.insert(end, long_by, ' ');
  }
  return text;
}

// A file's bytes, read in one piece.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<size_t>(fs::file_size(path)), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// alarmctl sets alarm 1 to 9:30 on 12/16/26 and leaves.
const std::string kAlarmOneEdit = [] {
  const std::string field = "key Backspace\nkey Backspace\ntype ";
  return "key s\nkey Enter\n" + field + "12\nkey Enter\n" + field + "16\nkey Enter\n" + field +
         "26\nkey Enter\n" + field + "9\nkey Enter\n" + field + "30\nkey Enter\n" +
         "key Enter\nkey Esc\nkey x\nkey Esc\n";
}();

TEST(WholeFile, AlarmsAfterTenMegabyteLinesAreKeptWhenAnAlarmIsSaved) {
  WalkFolder folder;
  fs::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", folder.File("HELP.DAT"));
  WriteFile(folder.File("alarm.dat"), WithLongLines(10 << 20));
  const Outcome run = folder.Run("alarmctl", {}, kAlarmOneEdit, "");
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::string saved = ReadFile(folder.File("alarm.dat"));
  EXPECT_LT(saved.size(), 4096u);
  alarms::AlarmTables want = Alarms();
  want.AlarmTimes[0] = {9, 30};
  want.AlarmDates[0] = {12, 16, 26};
  EXPECT_EQ(alarms::ParseAlarms(saved), want);
}

TEST(WholeFile, AnAlarmFileTooLongToReadThroughIsNotWrittenOver) {
  WalkFolder folder;
  fs::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", folder.File("HELP.DAT"));
  // Past 64 MiB before alarm 1's minutes end.
  const std::string text = WithLongLines(33 << 20);
  WriteFile(folder.File("alarm.dat"), text);
  const Outcome run = folder.Run("alarmctl", {}, kAlarmOneEdit, "");
  EXPECT_EQ(run.exit_code, 100) << run.err;
  EXPECT_NE(run.out.find("Runtime error 100"), std::string::npos) << run.out;
  EXPECT_TRUE(Contents(folder.File("alarm.dat")) == text);
}

// A hole of 100 GB in alarm 1's hour is passed over unread: the alarms after it are read at
// once, and the hole is no data that counts towards the bound.
TEST(WholeFile, AHoleInAnAlarmLineIsPassedOver) {
  TempDir dir;
  const std::string text = alarms::FormatAlarms(Alarms());
  const int fd = open("alarm.dat", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  constexpr off_t kHole = off_t{100} << 30;
  ASSERT_EQ(pwrite(fd, text.data(), 1, 0), 1);  // "1"
  ASSERT_EQ(pwrite(fd, text.data() + 1, text.size() - 1, kHole),
            static_cast<ssize_t>(text.size() - 1));
  close(fd);
  alarms::AlarmTables read;
  ASSERT_TRUE(alarms::ReadAlarms(read));
  alarms::AlarmTables want = Alarms();
  want.AlarmTimes[0].Hour = 0;  // "1" and zero bytes is no number
  EXPECT_EQ(read, want);
}

TEST(WholeFile, ALabelAfterAHugeLineKeepsItsLaterLinesWhenSavedAgain) {
  WalkFolder folder;
  fs::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", folder.File("HELP.DAT"));
  const std::string huge = "John" + std::string(2 << 20, 'x');
  WriteFile(folder.File("BIG.LBL"), "3\r\n0\r\n0\r\n" + huge +
                                        "\r\nElm St\r\nSpringfield\r\n"
                                        "IL 62701\r\nUSA\r\n");
  const Outcome run = folder.Run("labeler", {},
                                 "key s\nkey g\ntype BIG\nkey Enter\nkey n\nkey n\nkey s\nkey "
                                 "s\ntype BIG\nkey Enter\nkey Esc\n",
                                 "");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The texts keep their first 255 characters, as the labeler holds them.
  EXPECT_EQ(
      ReadFile(folder.File("BIG.LBL")),
      "3\r\n0\r\n0\r\n" + huge.substr(0, 255) + "\r\nElm St\r\nSpringfield\r\nIL 62701\r\nUSA\r\n");
}

// Every writing call of a label's save under a new name is where the labeler is killed in
// turn; the next start finds the name free or the whole design in it.
TEST(WholeFile, ALabelSaveKilledAtAnyCallLeavesTheNewNameFreeOrTheDesignWhole) {
  {
    WalkFolder folder;
    fs::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", folder.File("HELP.DAT"));
    const std::string save = "key s\nkey s\ntype WALK\nkey Enter\nkey Esc\n";
    const FolderState before = folder.State();
    const Outcome reference = folder.Run("labeler", {}, save, "labeler:0:KILL");
    ASSERT_EQ(reference.exit_code, 0) << reference.err;
    const FolderState after = folder.State();
    ASSERT_NE(before, after);
    int points = 0;
    for (size_t at = 0; (at = reference.err.find("fault point ", at)) != std::string::npos; ++at)
      ++points;
    ASSERT_GE(points, 5);
    for (int n = 1; n <= points; ++n) {
      SCOPED_TRACE("killed before call " + std::to_string(n));
      folder.Restore(before);
      const Outcome killed =
          folder.Run("labeler", {}, save, "labeler:" + std::to_string(n) + ":KILL");
      EXPECT_EQ(killed.exit_code, 128 + SIGKILL) << killed.err;
      // The next start takes the folder and clears what the killed save left unfinished.
      ASSERT_EQ(folder.Run("labeler", {}, "key Esc\n", "").exit_code, 0);
      const FolderState now = folder.State();
      // A file left empty or unfinished is a file neither state has.
      EXPECT_TRUE(now == before || now == after) << Mismatch(now, {before, after});
    }
  }
}

}  // namespace
}  // namespace pw::testing
