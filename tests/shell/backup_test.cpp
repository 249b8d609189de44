/*
 * Drives the backup screen, the copy command and the DOS prompt through a headless kit, then
 * checks the files left on disk and the lines the kit logged. A test creates the kit with its
 * script of keys first, because SetUpFiles in both fixtures needs the kit's directory, and starts
 * the backup only after that. Drive A: is either a plain folder named by PLANWICK_DRIVE_A or a
 * medium found under PLANWICK_MEDIA_ROOTS, and the two fixtures differ in which variable they set.
 * A script that runs out while a key is still awaited ends in platform::Halt, so an unexpected
 * extra wait fails the test.
 */
#include "shell/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "shell/command_interpreter.h"
#include "tests/support/headless_kit.h"
#include "tests/support/scoped_env.h"

namespace pw::shell {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

class BackupTest : public ::testing::Test {
 protected:
  // Needs a live kit: the files are written by bare name and so land in the kit's directory, which
  // is the current one. The floppy folder is only named here, not created.
  void SetUpFiles(const testing::HeadlessKit& hk) {
    drive = hk.dir().File("floppy");
    setenv("PLANWICK_DRIVE_A", drive.c_str(), 1);
    for (const char* name : {"HAPPOINT.DAT", "Hnote.dat", "JOURNAL.inf", "TODO.LST", "PWPLUS.cfg",
                             "readme.txt", "Temp.dat"})
      WriteFile(name, std::string("content of ") + name);
  }
  // The variable belongs to the whole process, so it is removed here to keep later tests from
  // inheriting this drive.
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
  // The one file of the set that no copied pattern covers, which shows that the backup selects
  // files and does not take the whole directory.
  EXPECT_FALSE(std::filesystem::exists(drive + "/readme.txt"));
  const std::string log = hk.Log();
  EXPECT_NE(log.find("text 230 2 7 BACKUP DATA FILES"), std::string::npos);
  EXPECT_NE(log.find("console 6 1 COPYING DATA FILES TO DRIVE A:"), std::string::npos) << log;
  // HAPPOINT.DAT, Hnote.dat and Temp.dat make the three, so the pattern has to match without
  // regard to case.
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
  // If the copy wrote through this link, HAPPOINT.DAT would end up holding "content of Hnote.dat";
  // the checks below look at both ends of the link.
  std::filesystem::create_symlink(notes, drive + "/Hnote.dat");
  BackupDataFiles(hk.kit());
  EXPECT_EQ(ReadFile(notes), "content of HAPPOINT.DAT");
  EXPECT_FALSE(std::filesystem::is_symlink(drive + "/Hnote.dat"));
  EXPECT_EQ(ReadFile(drive + "/Hnote.dat"), "content of Hnote.dat");
  // Still being a link shows that the copy neither wrote to this name nor removed it.
  EXPECT_TRUE(std::filesystem::is_symlink(drive + "/Hnote.dat.partial"));
}

TEST_F(BackupTest, AnyOtherAnswerCopiesNothingAndStillWaitsForAKey) {
  testing::HeadlessKit hk("key n\nkey x");
  SetUpFiles(hk);
  BackupDataFiles(hk.kit());
  // Either state passes: the drive folder may be absent, or present with nothing in it.
  EXPECT_TRUE(!std::filesystem::exists(drive) || std::filesystem::is_empty(drive));
  const std::string log = hk.Log();
  EXPECT_NE(log.find("console 4 1 INSERT FLOPPY IN DRIVE A: - DO YOU WANT TO BACKUP DATA FILES "
                     "[Y/N] ?"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("COPYING"), std::string::npos);
  // The prompt has 26 characters, so with 52 blanks the line written is at least 78 wide.
  EXPECT_NE(log.find("PRESS ANY KEY TO CONTINUE." + std::string(52, ' ')), std::string::npos);
  // Without the key the backup screen would still be waiting.
  testing::HeadlessKit waiting("key n");
  EXPECT_THROW(BackupDataFiles(waiting.kit()), platform::Halt);
}

TEST_F(BackupTest, ACopyWithNothingToCopySaysSo) {
  // The script can be empty because RunCommand is called directly, without the backup screen and
  // its questions.
  testing::HeadlessKit hk("");
  SetUpFiles(hk);
  RunCommand(hk.kit(), "copy *.XYZ a:\\");
  const std::string log = hk.Log();
  EXPECT_NE(log.find("File not found - *.XYZ"), std::string::npos) << log;
  EXPECT_NE(log.find("        0 file(s) copied"), std::string::npos);
}

// Drive A: without PLANWICK_DRIVE_A: the removable medium the desktop has mounted, looked for in
// media roots the test makes as plain folders.
class MediumTest : public ::testing::Test {
 protected:
  // The roots are only named here; each test creates them, or leaves them out, before it starts
  // the backup. A test that loops calls this once per case with a new kit, and emplace then drops
  // the previous case's variable before it sets the next.
  void SetUpFiles(const testing::HeadlessKit& hk) {
    run = hk.dir().path() / "run-media";
    media = hk.dir().path() / "media";
    roots.emplace("PLANWICK_MEDIA_ROOTS", run.string() + ":" + media.string());
    for (const char* name : {"HAPPOINT.DAT", "Hnote.dat", "TODO.LST", "PWPLUS.cfg"})
      WriteFile(name, std::string("content of ") + name);
  }
  // Every name under the roots, to show that nothing was written there.
  std::vector<std::string> Tree() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::path& root : {run, media}) {
      // With an error code, a root that does not exist gives the end iterator instead of throwing,
      // so it simply adds no names. Links to folders are listed but not entered.
      for (auto it = fs::recursive_directory_iterator(root, ec);
           it != fs::recursive_directory_iterator(); it.increment(ec))
        names.push_back(it->path().string());
    }
    // Directory order is unspecified, so two listings can be compared only once they are sorted.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Clears the variable for the life of the fixture, so that a value from the tester's own
  // environment cannot decide where drive A: is.
  testing::ScopedEnv no_drive{"PLANWICK_DRIVE_A", std::nullopt};
  std::optional<testing::ScopedEnv> roots;
  fs::path run, media;
};

TEST_F(MediumTest, TheOneMountedMediumTakesTheCopiesInItsBackupFolder) {
  testing::HeadlessKit hk("key y\nkey x");
  SetUpFiles(hk);
  // Beside the medium, entries that are no medium: a file and a link to a folder. The second
  // root is a link to the first, as some systems have it, so the medium is seen twice.
  fs::create_directories(run / "STICK");
  fs::create_directories(hk.dir().path() / "elsewhere");
  WriteFile((run / "notes.txt").string(), "x");
  fs::create_directory_symlink(hk.dir().path() / "elsewhere", run / "link");
  fs::create_directory_symlink(run, media);
  // A folder the user cannot write into, such as another user's medium (root writes anywhere).
  if (geteuid() != 0) {
    fs::create_directories(run / "OTHERS");
    // Read and execute let the folder be listed and entered but not written, so it must not count
    // as a second medium beside STICK.
    fs::permissions(run / "OTHERS", fs::perms::owner_read | fs::perms::owner_exec);
  }
  // Under umask 022 a folder made with default rights would be 0755. Finding owner_all, 0700,
  // below therefore shows that the backup restricts the folder itself and does not owe it to the
  // umask.
  const mode_t old_umask = umask(022);
  BackupDataFiles(hk.kit());
  umask(old_umask);
  const fs::path folder = run / "STICK" / "planwick-backup";
  for (const char* name : {"HAPPOINT.DAT", "Hnote.dat", "TODO.LST", "PWPLUS.cfg"})
    EXPECT_EQ(ReadFile((folder / name).string()), std::string("content of ") + name) << name;
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(hk.dir().path() / "elsewhere"));
  const std::string log = hk.Log();
  EXPECT_NE(log.find("console 6 1 COPYING DATA FILES TO DRIVE A:"), std::string::npos) << log;
  // The two are HAPPOINT.DAT and Hnote.dat; the .LST and .cfg files fall under other patterns.
  EXPECT_NE(log.find("         2 file(s) copied"), std::string::npos) << log;
  EXPECT_EQ(log.find("Not ready"), std::string::npos);
}

// Counts overlapping matches too, since the search resumes one character after the last hit: "aa"
// is found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(MediumTest, NoMediumOrSeveralIsADriveWithoutADisk) {
  struct Case {
    const char* what;
    // Builds the case's folders under the two roots. It has to run after SetUpFiles, which gives
    // run and media their values.
    std::function<void(const fs::path& run, const fs::path& media)> mount;
  };
  const Case cases[] = {
      {"no roots", [](const fs::path&, const fs::path&) {}},
      {"empty roots",
       [](const fs::path& r, const fs::path& m) {
         fs::create_directories(r);
         fs::create_directories(m);
       }},
      {"only a file and a link to a folder",
       [](const fs::path& r, const fs::path& m) {
         fs::create_directories(r);
         fs::create_directories(m);
         fs::create_directories(r.parent_path() / "elsewhere");
         WriteFile((r / "STICK").string(), "not a folder");
         fs::create_directory_symlink(r.parent_path() / "elsewhere", m / "LINK");
       }},
      {"a medium in each root",
       [](const fs::path& r, const fs::path& m) {
         // Each root alone would offer one clear choice; together they offer two, and then none
         // may be chosen.
         fs::create_directories(r / "STICK");
         fs::create_directories(m / "CARD");
       }},
      {"two media in one root",
       [](const fs::path& r, const fs::path&) {
         fs::create_directories(r / "STICK");
         fs::create_directories(r / "CARD");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::HeadlessKit hk("key y\nkey x");
    SetUpFiles(hk);
    c.mount(run, media);
    // Taken after the mount and before the backup, so that any name the backup adds or removes
    // makes the listings differ.
    const std::vector<std::string> before = Tree();
    BackupDataFiles(hk.kit());
    EXPECT_EQ(Tree(), before);
    // Tree does not follow the link into this folder, so a backup written through it has to be
    // looked for separately.
    EXPECT_FALSE(fs::exists(hk.dir().path() / "elsewhere" / "planwick-backup"));
    // Each of the four copies finds the drive without a disk; the screen goes on as after them.
    const std::string log = hk.Log();
    EXPECT_EQ(Count(log, "Not ready reading drive A\n"), 4u) << log;
    EXPECT_EQ(Count(log, " 0 file(s) copied\n"), 4u);
    // As many as the lines with " 0 " above, so no copy reported any other number.
    EXPECT_EQ(Count(log, "file(s) copied"), 4u);
    EXPECT_EQ(log.find("HAPPOINT.DAT"), std::string::npos);
    EXPECT_NE(log.find("PRESS ANY KEY TO CONTINUE."), std::string::npos);
    EXPECT_NE(log.find("[MAIN SCREEN]"), std::string::npos);
  }
}

TEST_F(MediumTest, PlanwickDriveAWinsOverAMountedMedium) {
  testing::HeadlessKit hk("key y\nkey x");
  SetUpFiles(hk);
  fs::create_directories(run / "STICK");
  // Set after the fixture cleared the variable and destroyed before the fixture is, so the two
  // settings nest.
  const testing::ScopedEnv drive("PLANWICK_DRIVE_A", hk.dir().File("floppy"));
  BackupDataFiles(hk.kit());
  EXPECT_EQ(ReadFile(hk.dir().File("floppy/Hnote.dat")), "content of Hnote.dat");
  EXPECT_TRUE(fs::is_empty(run / "STICK"));
}

// Case is ignored and the pattern must cover the whole name. "*.DAT" thus refuses "DAT", which has
// no dot, as well as "a.DATA" and "x.dat.bak", where text follows the match. In "H?OTE.*" the
// question mark stands for the N.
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
  // The script leaves its directory before it writes, so MARK must hold a full path or the file
  // would not land in the kit's directory.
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
  // The script's cd affects only its own process; Planwick must still be where it was, as it opens
  // its data files by bare name.
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_TRUE(hk.kit().platform.video.IsOpen());
  EXPECT_NE(hk.Log().find("[MAIN SCREEN]"), std::string::npos);
}

}  // namespace
}  // namespace pw::shell
