// The file layer under every data file: nothing standing at a new file's name is followed,
// only regular files are read and never without bound, a record write left part way by a
// crash or a failing disk ends old or new, and what the suite makes is the user's alone.
#include "platform/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/append_file.h"
#include "platform/dos_error.h"
#include "platform/folders.h"
#include "platform/record_file.h"
#include "platform/text_file.h"
#include "tests/support/headless_kit.h"
#include "tests/support/write_fault.h"

namespace pw::platform {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(NewFileTest, LinksPlantedAtTheNewCopysNameAreNeverFollowed) {
  testing::TempDir dir;
  WriteFile(dir.File("HAPPOINT.DAT"), "every day note");
  // Where an older version put its new copy, pointing at the notes.
  fs::create_symlink(dir.File("HAPPOINT.DAT"), dir.File("Temp.dat.new"));
  ReplaceTextFile("Temp.dat", "one\r\n");
  EXPECT_EQ(ReadFile(dir.File("HAPPOINT.DAT")), "every day note");
  EXPECT_FALSE(fs::is_symlink(dir.File("Temp.dat")));
  EXPECT_EQ(ReadFile(dir.File("Temp.dat")), "one\r\n");
  EXPECT_TRUE(fs::is_symlink(dir.File("Temp.dat.new")));
  EXPECT_EQ(Entries(dir.path()),
            (std::vector<std::string>{"HAPPOINT.DAT", "Temp.dat", "Temp.dat.new"}));
}

// A data file that is the user's own link to the user's own file is that file, whatever
// writes it; a link of another user's, or to another user's file, is no data file.
TEST(NewFileTest, TheFileItselfAsALinkIsFollowedOnlyWhenTheUsersOwn) {
  testing::TempDir elsewhere;
  testing::TempDir dir;  // the current folder
  WriteFile(elsewhere.File("notes.txt"), "old");
  chmod(elsewhere.File("notes.txt").c_str(), 0640);
  fs::create_symlink(elsewhere.File("notes.txt"), dir.File("Temp.dat"));
  ReplaceTextFile("Temp.dat", "new");
  EXPECT_TRUE(fs::is_symlink(dir.File("Temp.dat")));
  EXPECT_EQ(ReadFile(elsewhere.File("notes.txt")), "new");
  EXPECT_EQ(fs::status(elsewhere.File("notes.txt")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Entries(elsewhere.path()), std::vector<std::string>{"notes.txt"});
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  // 65534: nobody.
  for (const bool link_theirs : {true, false}) {
    SCOPED_TRACE(link_theirs ? "their link" : "their file");
    WriteFile(elsewhere.File("notes.txt"), "old");
    ASSERT_EQ(lchown(dir.File("Temp.dat").c_str(), link_theirs ? 65534 : 0, 0), 0);
    ASSERT_EQ(chown(elsewhere.File("notes.txt").c_str(), link_theirs ? 0 : 65534, 0), 0);
    try {
      ReplaceTextFile("Temp.dat", "new");
      ADD_FAILURE();
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code, kAccessDenied);
    }
    EXPECT_THROW(ReadTextFile("Temp.dat"), RuntimeError);
    EXPECT_EQ(ReadFile(elsewhere.File("notes.txt")), "old");
    EXPECT_TRUE(fs::is_symlink(dir.File("Temp.dat")));
  }
}

TEST(NewFileTest, AFailureAtAnyCallLeavesTheOldFileAndNoNewOne) {
  testing::TempDir dir;
  WriteFile(dir.File("Temp.dat"), "old");
  chmod(dir.File("Temp.dat").c_str(), 0640);
  // open, write, fsync, close, rename, fsync of the folder
  for (int n = 1; n <= 6; ++n) {
    for (const char* error : {"ENOSPC", "EIO", "EROFS"}) {
      testing::WriteFault fault(n, error);
      try {
        ReplaceTextFile("Temp.dat", "new");
        ADD_FAILURE() << n;
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, std::string(error) == "ENOSPC" ? kDiskWriteError
                          : std::string(error) == "EIO"  ? kDeviceFault
                                                         : kWriteProtected);
      }
      EXPECT_EQ(ReadFile(dir.File("Temp.dat")), n < 6 ? "old" : "new") << n;
      EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"Temp.dat"}) << n;
      WriteFile(dir.File("Temp.dat"), "old");
    }
  }
  ReplaceTextFile("Temp.dat", "new");
  EXPECT_EQ(fs::status(dir.File("Temp.dat")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(NewFileTest, CreatingInPlaceNeverReplacesWhatStandsThere) {
  testing::TempDir dir;
  fs::create_symlink("/nonexistent/target", dir.File("HREMIND.DAT"));
  try {
    NewFile file(dir.File("HREMIND.DAT"));
    file.Write("records");
    file.CreateInPlace();
    ADD_FAILURE();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code, kAccessDenied);
  }
  EXPECT_TRUE(fs::is_symlink(dir.File("HREMIND.DAT")));
}

// A FIFO and a device where a data file belongs: nothing waits, nothing reads for ever.
TEST(RegularFileTest, AFifoOrADeviceIsNoDataFile) {
  testing::TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("Temp.dat").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir.File("HAPPOINT.DAT"));
  fs::create_symlink("/dev/zero", dir.File("Big.txt"));
  try {
    ReadTextFile("Temp.dat");
    ADD_FAILURE();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code, kAccessDenied);
  }
  EXPECT_THROW(ReadTextFile("Big.txt"), RuntimeError);
  for (const char* name : {"Temp.dat", "HAPPOINT.DAT"}) {
    platform::RecordFile file(1582);
    file.Open(name);
    EXPECT_FALSE(file.IsOpen()) << name;
    EXPECT_EQ(file.IoResult(), 0);
  }
  // A regular file is read up to the bound only.
  WriteFile(dir.File("Long.txt"), std::string(100000, 'x'));
  EXPECT_EQ(ReadTextFile("Long.txt", 5000).size(), 5000u);
}

// The umask of the test's own process, for one block.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
  ~ScopedUmask() { umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// Every way the suite makes a file or a folder, under a lax umask, the usual ones and one
// that takes from the user's own bits: files come out 0600 and folders 0700 all the same.
TEST(PrivateModesTest, NewFilesAndFoldersAreTheUsersAloneWhateverTheUmask) {
  for (const mode_t mask : {00, 022, 027, 0277}) {
    SCOPED_TRACE(mask);
    testing::TempDir dir;
    WriteFile(dir.File("HAPPOINT.DAT"), std::string(20, 'a'));
    const ScopedUmask scoped(mask);
    ReplaceTextFile("Temp.dat", "INFO.INF 4\r\n");
    CreateTextFileIfMissing("Phone.log", "headings\r\n");
    AppendTextFile("Phone.log", "a call\r\n");
    {
      NewFile file(dir.File("A.LBL"));
      EXPECT_EQ(ModeOf(file.temp_path()), 0600u);
      file.Write("label");
      file.CreateInPlace();
    }
    {
      // A record write that failed leaves its journal for the next open.
      RecordFile records(10);
      records.Open("HAPPOINT.DAT");
      testing::WriteFault fault(7, "EIO");
      EXPECT_THROW(records.Write(1, std::vector<uint8_t>(10, 'N')), RuntimeError);
    }
    const int fd = OpenMakingFile(dir.File("printer.txt"), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(MakeFolder(dir.File("drive-a")));
    ASSERT_TRUE(MakeFolders(dir.File("vdir/cards/new")));
    for (const char* file :
         {"Temp.dat", "Phone.log", "A.LBL", ".HAPPOINT.DAT.pwjournal", "printer.txt"})
      EXPECT_EQ(ModeOf(dir.File(file)), 0600u) << file;
    for (const char* folder : {"drive-a", "vdir", "vdir/cards", "vdir/cards/new"})
      EXPECT_EQ(ModeOf(dir.File(folder)), 0700u) << folder;
    EXPECT_EQ(ReadFile(dir.File("Phone.log")), "headings\r\na call\r\n");
  }
}

// What stands already keeps the mode its user gave it, a file written anew over it included.
TEST(PrivateModesTest, WhatStandsAlreadyKeepsItsMode) {
  testing::TempDir dir;
  const ScopedUmask scoped(022);
  for (const char* file : {"Temp.dat", "Phone.log", "printer.txt"}) {
    WriteFile(dir.File(file), "old\r\n");
    chmod(dir.File(file).c_str(), 0644);
  }
  chmod(dir.File("Temp.dat").c_str(), 0640);
  fs::create_directory(dir.File("shared"));
  chmod(dir.File("shared").c_str(), 0755);
  struct stat before {};
  ASSERT_EQ(stat(dir.File("Temp.dat").c_str(), &before), 0);

  ReplaceTextFile("Temp.dat", "new\r\n");
  CreateTextFileIfMissing("Phone.log", "headings\r\n");
  AppendTextFile("Phone.log", "a call\r\n");
  const int fd = OpenMakingFile(dir.File("printer.txt"), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteFully(fd, "page\r\n"));
  close(fd);
  ASSERT_TRUE(MakeFolder(dir.File("shared")));
  ASSERT_TRUE(MakeFolders(dir.File("shared/sub")));

  struct stat st {};
  ASSERT_EQ(stat(dir.File("Temp.dat").c_str(), &st), 0);
  EXPECT_NE(st.st_ino, before.st_ino);  // a new file in the old one's place
  EXPECT_EQ(ModeOf(dir.File("Temp.dat")), 0640u);
  EXPECT_EQ(ReadFile(dir.File("Temp.dat")), "new\r\n");
  EXPECT_EQ(ModeOf(dir.File("Phone.log")), 0644u);
  EXPECT_EQ(ReadFile(dir.File("Phone.log")), "old\r\na call\r\n");
  EXPECT_EQ(ModeOf(dir.File("printer.txt")), 0644u);
  EXPECT_EQ(ReadFile(dir.File("printer.txt")), "old\r\npage\r\n");
  EXPECT_EQ(ModeOf(dir.File("shared")), 0755u);
  EXPECT_EQ(ModeOf(dir.File("shared/sub")), 0700u);
}

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir.File("HAPPOINT.DAT"), std::string(10, 'a') + std::string(10, 'b'));
  }
  std::string Contents() { return ReadFile(dir.File("HAPPOINT.DAT")); }
  testing::TempDir dir;
  platform::RecordFile file{10};
  const std::vector<uint8_t> record = std::vector<uint8_t>(10, 'N');
};

TEST_F(JournalTest, ARecordWhoseWriteFailedIsFinishedByTheNextOpen) {
  file.Open("HAPPOINT.DAT");
  {
    // The record's own write, after the journal's open, write, fsync, close, rename and the
    // folder's fsync.
    testing::WriteFault fault(7, "EIO");
    EXPECT_THROW(file.Write(1, record), RuntimeError);
  }
  file.Close();
  EXPECT_EQ(Contents(), std::string(10, 'a') + std::string(10, 'b'));
  EXPECT_TRUE(fs::exists(dir.File(".HAPPOINT.DAT.pwjournal")));
  file.Open("HAPPOINT.DAT");
  file.Close();
  EXPECT_EQ(Contents(), std::string(10, 'a') + std::string(10, 'N'));
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"HAPPOINT.DAT"});
}

TEST_F(JournalTest, WhileAnotherProgramHoldsTheFolderItsJournalIsLeftToIt) {
  file.Open("HAPPOINT.DAT");
  {
    testing::WriteFault fault(7, "EIO");
    EXPECT_THROW(file.Write(1, record), RuntimeError);
  }
  file.Close();
  // Another program holds the folder: the journal may be its own write under way.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const int dir_fd = open(".", O_RDONLY | O_DIRECTORY);
    flock(dir_fd, LOCK_EX);
    [[maybe_unused]] const ssize_t said = write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  file.Open("HAPPOINT.DAT");
  file.Close();
  EXPECT_EQ(Contents(), std::string(10, 'a') + std::string(10, 'b'));
  EXPECT_TRUE(fs::exists(dir.File(".HAPPOINT.DAT.pwjournal")));
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  file.Open("HAPPOINT.DAT");
  file.Close();
  EXPECT_EQ(Contents(), std::string(10, 'a') + std::string(10, 'N'));
}

TEST_F(JournalTest, AJournalCutShortOrSpoiltIsPassedOverAndTheFileStaysOld) {
  file.Open("HAPPOINT.DAT");
  {
    testing::WriteFault fault(7, "EIO");
    EXPECT_THROW(file.Write(0, record), RuntimeError);
  }
  file.Close();
  const std::string journal = ReadFile(dir.File(".HAPPOINT.DAT.pwjournal"));
  ASSERT_FALSE(journal.empty());
  std::string spoilt = journal;
  spoilt.back() ^= 1;
  for (const std::string& bad :
       {journal.substr(0, journal.size() - 1), journal.substr(0, 10), spoilt, journal + "x"}) {
    WriteFile(dir.File(".HAPPOINT.DAT.pwjournal"), bad);
    file.Open("HAPPOINT.DAT");
    EXPECT_TRUE(file.IsOpen());
    file.Close();
    EXPECT_EQ(Contents(), std::string(10, 'a') + std::string(10, 'b'));
    EXPECT_FALSE(fs::exists(dir.File(".HAPPOINT.DAT.pwjournal")));
  }
}

TEST_F(JournalTest, AFailedAppendIsCutBackToTheWholeRecords) {
  WriteFile(dir.File("HAPPOINT.DAT"), std::string(10, 'a') + "part");
  file.Open("HAPPOINT.DAT");
  // An append has no journal: its write and its fsync.
  for (int n = 1; n <= 2; ++n) {
    testing::WriteFault fault(n, "ENOSPC");
    try {
      file.Append(record);
      ADD_FAILURE() << n;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code, kDiskWriteError);
    }
    EXPECT_EQ(Contents(), std::string(10, 'a')) << n;
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"HAPPOINT.DAT"});
  }
  file.Append(record);
  file.Close();
  EXPECT_EQ(Contents(), std::string(10, 'a') + std::string(10, 'N'));
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"HAPPOINT.DAT"});
}

}  // namespace
}  // namespace pw::platform
