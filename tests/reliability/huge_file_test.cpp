// A huge sparse HAPPOINT.DAT (about 100 GB, a few notes in it): planwick starts, marks the
// notes and adds one without a table entry for every record or a read of every hole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "notes/calendar.h"
#include "notes/note_record.h"
#include "tests/notes/planwick_fixture.h"

namespace pw::notes {
namespace {

// At 1582 bytes a record this makes 99,666,000,000 bytes, far past 32 bits, so offsets are
// computed in int64_t.
constexpr int64_t kRecords = 63'000'000;

std::string Record(const std::string& heading, const std::string& text) {
  NoteRecord r;
  r.Heading.SetText(heading);
  // The text starts at Body[1]; Body[0] keeps its initial value. Nothing here checks that the text
  // fits.
  for (size_t i = 0; i < text.size(); ++i) r.Body[i + 1] = static_cast<uint8_t>(text[i]);
  std::string bytes(NoteRecord::kSize, '\0');
  r.ToBytes(std::span<uint8_t, NoteRecord::kSize>(reinterpret_cast<uint8_t*>(bytes.data()),
                                                  NoteRecord::kSize));
  return bytes;
}

// A short read is reported without ending the test, since ASSERT cannot be used in a function that
// returns a value.
std::string RecordAt(int fd, int64_t n) {
  std::string bytes(NoteRecord::kSize, '\0');
  EXPECT_EQ(pread(fd, bytes.data(), bytes.size(), n * static_cast<int64_t>(NoteRecord::kSize)),
            static_cast<ssize_t>(bytes.size()));
  return bytes;
}

class HugeFile : public PlanwickRun {
 protected:
  void SetUp() override {
    PlanwickRun::SetUp();
    const int fd = open(dir.File("HAPPOINT.dat").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // Growing the file this way writes no data: the gap reads back as zeros, which makes every
    // record in it a free one.
    ASSERT_EQ(ftruncate(fd, kRecords * static_cast<int64_t>(NoteRecord::kSize)), 0);
    // One note lies near the start and one at record 62,999,900, so a scan that gives up in the
    // long hole between them misses the second.
    for (const auto& [n, heading] :
         {std::pair<int64_t, const char*>{7, "12/3/26"}, {kRecords - 100, "12/5/26"}}) {
      const std::string bytes = Record(heading, "note");
      ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), n * static_cast<int64_t>(bytes.size())),
                static_cast<ssize_t>(bytes.size()));
    }
    close(fd);
  }
};

TEST_F(HugeFile, TheDayKeyTableHoldsTheNotesAlone) {
  NotesState notes;
  LoadDayKeys(notes);
  EXPECT_EQ(notes.files.NoteRecordCount, kRecords);
  // Comparing the whole map also fails on an entry made for an empty record.
  EXPECT_EQ(notes.DayKeyTable,
            (std::map<int32_t, std::string>{{7, "12/3/26"}, {kRecords - 100, "12/5/26"}}));
}

TEST_F(HugeFile, PlanwickMarksTheNotesAndAddsIntoTheLastFreeRecord) {
  const testing::ProgramRun run = Run("key c\nkey a\ntype Big\nkey Esc\nkey Esc\nkey Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string log = Log();
  // Both days are in one week, so they share row 120; two days apart is 462 - 366 = 96, or 48 a
  // column.
  EXPECT_NE(log.find("text 366 120 1 N"), std::string::npos);  // the 3rd
  EXPECT_NE(log.find("text 462 120 1 N"), std::string::npos);  // the 5th
  const int fd = open(dir.File("HAPPOINT.dat").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // An unchanged size shows that the new note took a free record and was not appended.
  EXPECT_EQ(lseek(fd, 0, SEEK_END), kRecords * static_cast<int64_t>(NoteRecord::kSize));
  EXPECT_EQ(RecordAt(fd, kRecords - 1), Record("12/16/26", "Big"));
  EXPECT_EQ(RecordAt(fd, 7), Record("12/3/26", "note"));
  EXPECT_EQ(RecordAt(fd, kRecords - 100), Record("12/5/26", "note"));
  EXPECT_EQ(RecordAt(fd, kRecords - 2), std::string(NoteRecord::kSize, '\0'));
  close(fd);
}

}  // namespace
}  // namespace pw::notes
