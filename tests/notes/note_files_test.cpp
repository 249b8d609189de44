// The note record files as planwick's screens use them: the bytes a record has in the file,
// the record count, and what a failed open, read or write does to the buffer and the program.
#include "notes/note_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dos_error.h"
#include "tests/support/headless_kit.h"
#include "tests/support/write_fault.h"

namespace pw::notes {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// Drives one NoteFiles object over real files in a temporary directory and compares the files byte
// for byte with images built by hand. Records pass through NoteBuffer: a test fills it before a
// write or an append, and a read replaces it only when it succeeds. Failures come back in two
// ways: counting and reading leave a code in IoResult, while writing and appending throw
// RuntimeError. Calls on records belong between OpenNoteFile and CloseNoteFile. The size is
// spelled out as 1 + 80 + 1501 = 1582 and not taken from NoteRecord, so a changed layout makes the
// tests fail.
constexpr size_t kRecord = 1582;

// A record image made from the layout: length byte, 80 heading bytes, 1501 body cells.
std::string Image(const std::string& heading, const std::string& body, char behind = '\0') {
  std::string bytes(kRecord, '\0');
  bytes[0] = static_cast<char>(heading.size());
  // The filler goes in before the heading, which then overwrites its start; the other order would
  // wipe the heading out. Image("1/1/0", "", '0') has length byte 5, the five characters, then 75
  // zeros as digits.
  for (size_t i = 1; i <= 80; ++i) bytes[i] = behind;
  bytes.replace(1, heading.size(), heading);
  // Body cell n lies at byte 81 + n. The image keeps its 1582 bytes only while the heading has at
  // most 80 characters and the body at most 1501.
  bytes.replace(81, body.size(), body);
  return bytes;
}

// Each test gets a new directory and a new NoteFiles with a blank buffer. Files are opened by bare
// name but checked through dir.File, so bare names must resolve inside dir while a test runs.
class NoteFilesTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  NoteFiles files;
};

TEST_F(NoteFilesTest, AWrittenRecordHasTheFileLayoutAndReadsBackWhole) {
  WriteFile(dir.File("HAPPOINT.DAT"), Image("7/4/95", ""));
  files.NoteBuffer.Heading.SetText("12/25/95");
  files.NoteBuffer.Body[0] = 0;
  files.NoteBuffer.Body[1] = 'H';
  files.NoteBuffer.Body[2] = 'i';
  // The last cell, byte 81 + 1500 = 1581 of the record, shows that the body is neither cut short
  // nor shifted.
  files.NoteBuffer.Body[1500] = 6;
  files.OpenNoteFile("HAPPOINT.DAT");
  files.WriteNoteRecord(1);  // the count: appends
  files.CloseNoteFile();
  std::string body(1501, '\0');
  body[1] = 'H';
  body[2] = 'i';
  body[1500] = 6;
  EXPECT_EQ(ReadFile(dir.File("HAPPOINT.DAT")), Image("7/4/95", "") + Image("12/25/95", body));

  // Blanks the buffer, so that the values checked below can only have come from the file.
  files.NoteBuffer = NoteRecord();
  files.OpenNoteFile("HAPPOINT.DAT");
  files.ReadNoteRecord(1);
  EXPECT_EQ(files.IoResult(), 0);
  files.CloseNoteFile();
  EXPECT_EQ(files.NoteBuffer.Heading.Text(), "12/25/95");
  EXPECT_EQ(files.NoteBuffer.Body[2], 'i');
  EXPECT_EQ(files.NoteBuffer.Body[1500], 6);
}

TEST_F(NoteFilesTest, ReadsWithinOneOpenSeeWhatWasWrittenAndAppended) {
  // Reads are served from a block read ahead; a write or an append must not leave it stale.
  WriteFile(dir.File("HAPPOINT.DAT"), Image("1/1/95", "") + Image("1/2/95", ""));
  files.OpenNoteFile("HAPPOINT.DAT");
  // Must come before the write and the append: it gets the block read ahead while record 1 still
  // holds its old heading.
  files.ReadNoteRecord(0);
  files.NoteBuffer.Heading.SetText("5/5/95");
  files.WriteNoteRecord(1);
  files.NoteBuffer.Heading.SetText("6/6/95");
  files.AppendNoteRecord();
  files.CountNoteRecords();
  EXPECT_EQ(files.NoteRecordCount, 3);
  files.ReadNoteRecord(1);
  EXPECT_EQ(files.NoteBuffer.Heading.Text(), "5/5/95");
  files.ReadNoteRecord(2);
  EXPECT_EQ(files.NoteBuffer.Heading.Text(), "6/6/95");
  files.ReadNoteRecord(0);
  EXPECT_EQ(files.NoteBuffer.Heading.Text(), "1/1/95");
  EXPECT_EQ(files.IoResult(), 0);
  // Three records are numbered 0 to 2, so 3 is the first number that fails. The buffer keeps the
  // heading of the last good read.
  files.ReadNoteRecord(3);
  EXPECT_NE(files.IoResult(), 0);
  EXPECT_EQ(files.NoteBuffer.Heading.Text(), "1/1/95");
  files.CloseNoteFile();
}

TEST_F(NoteFilesTest, ARecordReadAndWrittenBackKeepsTheBytesBehindItsHeading) {
  std::string body(1501, ' ');
  body[0] = 0;
  const std::string image = Image("free note", body, '\x7f');
  WriteFile(dir.File("Hnote.dat"), image);
  files.OpenNoteFile("Hnote.dat");
  files.ReadNoteRecord(0);
  files.CloseNoteFile();
  files.NoteBuffer.Body[5] = 'x';
  files.OpenNoteFile("Hnote.dat");
  files.WriteNoteRecord(0);
  files.CloseNoteFile();
  std::string expected = image;
  // Byte 86 is the only one that may change. The 71 filler bytes behind the nine-character heading
  // must come back as they were, so the buffer has to carry them from the read to the write.
  expected[81 + 5] = 'x';
  EXPECT_EQ(ReadFile(dir.File("Hnote.dat")), expected);
}

TEST_F(NoteFilesTest, HeadingsAreEqualByTheirTextWhateverLiesBehindIt) {
  WriteFile(dir.File("HAPPOINT.DAT"),
            Image("1/1/00", "", 'A') + Image("1/1/00", "", 'B') + Image("1/1/0", "", '0'));
  files.OpenNoteFile("HAPPOINT.DAT");
  files.ReadNoteRecord(0);
  // A copy is needed because the next read overwrites the buffer.
  const NoteRecord first = files.NoteBuffer;
  files.ReadNoteRecord(1);
  const NoteRecord second = files.NoteBuffer;
  files.ReadNoteRecord(2);
  files.CloseNoteFile();
  EXPECT_NE(first.Heading.bytes, second.Heading.bytes);
  EXPECT_EQ(first.Heading, second.Heading);
  // "1/1/0" followed by a "0" behind the text is not "1/1/00".
  EXPECT_FALSE(files.NoteBuffer.Heading == first.Heading);
}

TEST_F(NoteFilesTest, OnlyWholeRecordsAreCountedAndTheTrailingPartIsNotRead) {
  const std::string marker = Image("marker", "");
  for (const size_t size :
       {size_t{0}, size_t{1}, kRecord - 1, kRecord, 3 * kRecord + 1, 3 * kRecord + kRecord - 1}) {
    SCOPED_TRACE(size);
    std::string content(size, '\x55');
    WriteFile(dir.File("HAPPOINT.DAT"), content);
    // Whole division drops the trailing part: 3 * 1582 + 1 = 4747 bytes give 3 records, and 1581
    // bytes give 0.
    const int32_t k = static_cast<int32_t>(size / kRecord);
    // Loaded anew for each size, so that a failed read that touched the buffer would show: the
    // file's 0x55 bytes would change the heading and give the body text.
    files.NoteBuffer.FromBytes(std::span<const uint8_t, kRecord>(
        reinterpret_cast<const uint8_t*>(marker.data()), kRecord));
    files.OpenNoteFile("HAPPOINT.DAT");
    files.CountNoteRecords();
    EXPECT_EQ(files.IoResult(), 0);
    EXPECT_EQ(files.NoteRecordCount, k);
    files.ReadNoteRecord(k);
    EXPECT_EQ(files.IoResult(), platform::kDiskReadError);
    EXPECT_EQ(files.NoteBuffer.Heading.Text(), "marker");
    EXPECT_FALSE(files.NoteBuffer.HasText());
    files.CloseNoteFile();
  }
}

TEST_F(NoteFilesTest, AnAppendedRecordFollowsTheLastWholeRecord) {
  WriteFile(dir.File("HREMIND.DAT"), Image("a", "") + std::string(700, '\x55'));
  files.NoteBuffer.Heading.SetText("b");
  files.OpenNoteFile("HREMIND.DAT");
  files.AppendNoteRecord();
  files.CloseNoteFile();
  EXPECT_EQ(files.IoResult(), 0);
  // The 700 stray bytes are replaced, not kept in front of the new record: the file goes from 2282
  // bytes to 3164.
  EXPECT_EQ(ReadFile(dir.File("HREMIND.DAT")), Image("a", "") + Image("b", ""));
}

TEST_F(NoteFilesTest, NamesAreFoundWhateverTheirCase) {
  WriteFile(dir.File("happoint.dat"), Image("7/4/95", ""));
  std::string expected = "7/4/95";
  for (const char* name : {"HAPPOINT.DAT", "HAPPOINT.dat", "happoint.DAT"}) {
    SCOPED_TRACE(name);
    files.OpenNoteFile(name);
    files.ReadNoteRecord(0);
    EXPECT_EQ(files.IoResult(), 0);
    EXPECT_EQ(files.NoteBuffer.Heading.Text(), expected);
    // Each round leaves the heading that the next one expects: "7/4/95", then "HAP" twice, and
    // "hap" at the end. This proves that all three spellings reach the same file.
    expected = std::string(name, 3);
    files.NoteBuffer.Heading.SetText(expected);
    files.WriteNoteRecord(0);
    files.CloseNoteFile();
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("HAPPOINT.DAT")));
  EXPECT_EQ(ReadFile(dir.File("happoint.dat")), Image("hap", ""));
}

TEST_F(NoteFilesTest, AMissingFileIsNeverCreatedReadsFailAndTheFirstWriteStopsTheProgram) {
  files.NoteBuffer.Heading.SetText("kept");
  files.NoteRecordCount = 7;
  files.OpenNoteFile("HAPPOINT.DAT");
  EXPECT_EQ(files.IoResult(), 0);  // the open itself reports nothing
  files.CountNoteRecords();
  EXPECT_EQ(files.IoResult(), platform::kFileNotOpen);
  files.ReadNoteRecord(0);
  EXPECT_EQ(files.IoResult(), platform::kFileNotOpen);
  EXPECT_EQ(files.NoteBuffer.Heading.Text(), "kept");
  EXPECT_THROW(files.AppendNoteRecord(), platform::RuntimeError);
  files.CloseNoteFile();  // not reported
  try {
    files.OpenNoteFile("HAPPOINT.DAT");
    files.WriteNoteRecord(0);
    FAIL() << "the write did not stop the program";
  } catch (const platform::RuntimeError& error) {
    EXPECT_EQ(error.code, platform::kFileNotOpen);
  }
  // Neither the data file nor any helper file may be left by the failed calls.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(NoteFilesTest, AFailedWriteOrAppendStopsTheProgramAndLeavesNoPartOfTheRecord) {
  // A full disk at the journal's creation (the first writing call after the open) and at the
  // record's own write (the seventh); an append has no journal, its write is the first call.
  const std::string before = Image("a", "") + std::string(100, 'p');  // a part of a record
  // Set once for all rounds, so the buffer must also survive the failed writes and the reopening.
  files.NoteBuffer.Heading.SetText("new");
  for (const bool append : {true, false}) {
    for (const int n : append ? std::vector<int>{1} : std::vector<int>{1, 7}) {
      WriteFile(dir.File("Hnote.dat"), before);
      files.OpenNoteFile("Hnote.dat");
      try {
        // Declared inside the try block, so it is destroyed before the handler runs; closing,
        // checking and reopening happen after its lifetime.
        testing::WriteFault fault(n, "ENOSPC");
        if (append) {
          files.AppendNoteRecord();
        } else {
          files.WriteNoteRecord(0);
        }
        ADD_FAILURE() << "the write did not stop the program";
      } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.code, platform::kDiskWriteError);
      }
      files.CloseNoteFile();
      // A failed append is cut back to the whole records.
      EXPECT_EQ(ReadFile(dir.File("Hnote.dat")), append ? Image("a", "") : before) << append << n;
      // A record that failed in place is finished from the journal by the next open.
      files.OpenNoteFile("Hnote.dat");
      files.CloseNoteFile();
      // With n = 1 the journal was never made, so there is nothing to finish and the old record
      // stays. With n = 7 the journal is complete and the next open puts "new" in place, leaving
      // the 100 bytes behind it alone.
      const std::string after = append   ? Image("a", "")
                                : n == 7 ? Image("new", "") + std::string(100, 'p')
                                         : before;
      EXPECT_EQ(ReadFile(dir.File("Hnote.dat")), after) << append << n;
    }
  }
  // Only Hnote.dat remains, so no journal outlives the reopening.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(NoteFilesTest, AWritePastTheEndStopsTheProgramAndLeavesTheFile) {
  WriteFile(dir.File("HAPPOINT.DAT"), Image("a", ""));
  files.OpenNoteFile("HAPPOINT.DAT");
  // With one record in the file, 0 replaces and 1 appends; 2 would leave a gap.
  for (const int32_t n : {2, -1}) {
    try {
      files.WriteNoteRecord(n);
      ADD_FAILURE() << n;
    } catch (const platform::RuntimeError& error) {
      EXPECT_NE(error.code, 0);
    }
  }
  // A bad number in a read is reported and not thrown. The code is a read error and not
  // kFileNotOpen, so the file is still open after the two refused writes.
  files.ReadNoteRecord(-1);
  EXPECT_EQ(files.IoResult(), platform::kDiskReadError);
  files.CloseNoteFile();
  EXPECT_EQ(ReadFile(dir.File("HAPPOINT.DAT")), Image("a", ""));
}

TEST_F(NoteFilesTest, AHugeFileIsCountedAndItsLastRecordReached) {
  // Sparse: about 5 GB, past any 32-bit byte offset, with a trailing part of a record.
  const int64_t k = 3'200'000;
  const std::string last = Image("last", "x");
  {
    const int fd = open(dir.File("HAPPOINT.DAT").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, k * static_cast<int64_t>(kRecord) + 100), 0);
    ASSERT_EQ(pwrite(fd, last.data(), kRecord, (k - 1) * static_cast<int64_t>(kRecord)),
              static_cast<ssize_t>(kRecord));
    close(fd);
  }
  files.OpenNoteFile("HAPPOINT.DAT");
  files.CountNoteRecords();
  EXPECT_EQ(files.NoteRecordCount, k);
  files.ReadNoteRecord(static_cast<int32_t>(k - 1));
  EXPECT_EQ(files.IoResult(), 0);
  EXPECT_EQ(files.NoteBuffer.Heading.Text(), "last");
  files.ReadNoteRecord(static_cast<int32_t>(k));
  EXPECT_EQ(files.IoResult(), platform::kDiskReadError);
  files.CloseNoteFile();
}

TEST(NoteRecordTest, ANoteHasTextWhenAnyCellIsNotZero) {
  NoteRecord note;
  EXPECT_FALSE(note.HasText());
  // Spaces count as text although they show nothing; only zero cells are empty.
  note.Body.fill(' ');
  EXPECT_TRUE(note.HasText());
  note.ClearBody();
  // Cell 0 counts too, although the notes written by these tests start their text in cell 1.
  note.Body[0] = 1;
  EXPECT_TRUE(note.HasText());
}

TEST(NoteRecordTest, ALengthByteAboveTheCapacityReadsAsTheCapacity) {
  NoteRecord note;
  note.Heading.bytes.fill('h');
  // 200 is more than the 80 characters the heading can hold, so Text must limit the length itself
  // or it would run past the heading. SetText limits it on the way in: 100 characters are stored
  // as 80.
  note.Heading.bytes[0] = 200;
  EXPECT_EQ(note.Heading.Text(), std::string(80, 'h'));
  note.Heading.SetText(std::string(100, 'x'));
  EXPECT_EQ(note.Heading.bytes[0], 80);
}

}  // namespace
}  // namespace pw::notes
