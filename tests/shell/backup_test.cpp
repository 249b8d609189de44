#include "shell/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "shell/command_interpreter.h"
#include "tests/support/headless_kit.h"

namespace pw::shell {
namespace {

using testing::ReadFile;
using testing::WriteFile;

class BackupTest : public ::testing::Test {
 protected:
  void SetUpFiles(const testing::HeadlessKit& hk) {
    drive = hk.dir().File("floppy");
    setenv("PLANWICK_DRIVE_A", drive.c_str(), 1);
    for (const char* name : {"HAPPOINT.DAT", "Hnote.dat", "JOURNAL.inf", "TODO.LST", "PWPLUS.cfg",
                             "readme.txt", "Temp.dat"})
      WriteFile(name, std::string("content of ") + name);
  }
  ~BackupTest() override { unsetenv("PLANWICK_DRIVE_A"); }
  std::string drive;
};

TEST_F(BackupTest, YesCopiesTheDataFilesToDriveA) {
  testing::HeadlessKit hk("key y\nkey x");
  SetUpFiles(hk);
  BackupDataFiles(hk.kit());
  for (const char* name :
       {"HAPPOINT.DAT", "Hnote.dat", "JOURNAL.inf", "TODO.LST", "PWPLUS.cfg", "Temp.dat"})
    EXPECT_EQ(ReadFile(drive + "/" + name), std::string("content of ") + name) << name;
  EXPECT_FALSE(std::filesystem::exists(drive + "/readme.txt"));
  const std::string log = hk.Log();
  EXPECT_NE(log.find("text 230 2 7 BACKUP DATA FILES"), std::string::npos);
  EXPECT_NE(log.find("console 6 1 COPYING DATA FILES TO DRIVE A:"), std::string::npos) << log;
  EXPECT_NE(log.find("         3 file(s) copied"), std::string::npos);  // the .DAT files
  EXPECT_NE(log.find("PRESS ANY KEY TO CONTINUE."), std::string::npos);
  EXPECT_NE(log.find("[MAIN SCREEN]"), std::string::npos);
}

TEST_F(BackupTest, LinksPlantedOnDriveAAreReplacedNeverFollowed) {
  testing::HeadlessKit hk("key y\nkey x");
  SetUpFiles(hk);
  std::filesystem::create_directories(drive);
  // At the names an older version wrote its partial copies under, and at a copy's own name,
  // links to the user's notes.
  const std::string notes = hk.dir().File("HAPPOINT.DAT");
  std::filesystem::create_symlink(notes, drive + "/Hnote.dat.partial");
  std::filesystem::create_symlink(notes, drive + "/Hnote.dat");
  BackupDataFiles(hk.kit());
  EXPECT_EQ(ReadFile(notes), "content of HAPPOINT.DAT");
  EXPECT_FALSE(std::filesystem::is_symlink(drive + "/Hnote.dat"));
  EXPECT_EQ(ReadFile(drive + "/Hnote.dat"), "content of Hnote.dat");
  EXPECT_TRUE(std::filesystem::is_symlink(drive + "/Hnote.dat.partial"));
}

TEST_F(BackupTest, AnyOtherAnswerCopiesNothingAndStillWaitsForAKey) {
  testing::HeadlessKit hk("key n\nkey x");
  SetUpFiles(hk);
  BackupDataFiles(hk.kit());
  EXPECT_TRUE(!std::filesystem::exists(drive) || std::filesystem::is_empty(drive));
  const std::string log = hk.Log();
  EXPECT_NE(log.find("console 4 1 INSERT FLOPPY IN DRIVE A: - DO YOU WANT TO BACKUP DATA FILES "
                     "[Y/N] ?"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("COPYING"), std::string::npos);
  EXPECT_NE(log.find("PRESS ANY KEY TO CONTINUE." + std::string(52, ' ')), std::string::npos);
  // Without the key the backup screen would still be waiting.
  testing::HeadlessKit waiting("key n");
  EXPECT_THROW(BackupDataFiles(waiting.kit()), platform::Halt);
}

TEST_F(BackupTest, ACopyWithNothingToCopySaysSo) {
  testing::HeadlessKit hk("");
  SetUpFiles(hk);
  RunCommand(hk.kit(), "copy *.XYZ a:\\");
  const std::string log = hk.Log();
  EXPECT_NE(log.find("File not found - *.XYZ"), std::string::npos) << log;
  EXPECT_NE(log.find("        0 file(s) copied"), std::string::npos);
}

TEST(CommandInterpreter, WildcardsMatchAsDosMatchesThem) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"HAPPOINT.DAT", "*.DAT", true}, {"happoint.dat", "*.DAT", true},
      {"Hnote.dat", "*.dat", true},    {"PWPLUS.cfg", "*.CFG", true},
      {"notes.txt", "*.DAT", false},   {"DAT", "*.DAT", false},
      {"a.DATA", "*.DAT", false},      {"HNOTE.DAT", "H?OTE.*", true},
      {"TODO.LST", "*.*", true},       {"x.dat.bak", "*.DAT", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name;
}

TEST(DosPrompt, RunsTheUsersShellAndComesBack) {
  testing::HeadlessKit hk("");
  const std::string shell = hk.dir().File("fake-shell");
  testing::WriteFile(shell, "#!/bin/sh\ncd /\necho ran > \"$MARK\"\n");
  chmod(shell.c_str(), 0755);
  setenv("SHELL", shell.c_str(), 1);
  setenv("MARK", hk.dir().File("mark").c_str(), 1);
  const std::filesystem::path before = std::filesystem::current_path();
  ::testing::internal::CaptureStdout();
  DosPrompt(hk.kit());
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Type EXIT to return to Planwick."), std::string::npos);
  EXPECT_EQ(ReadFile(hk.dir().File("mark")), "ran\n");
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_TRUE(hk.kit().platform.video.IsOpen());
  EXPECT_NE(hk.Log().find("[MAIN SCREEN]"), std::string::npos);
}

}  // namespace
}  // namespace pw::shell
