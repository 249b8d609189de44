/*
 * Looks up programs by DOS-style names and starts them, using small shell scripts written into a
 * temporary folder. The tests use relative names, so they count on that folder being the current
 * directory. The fixture puts two of its subfolders at the front of PATH, which lets a test tell a
 * find in the current directory from one on PATH. Scripts report what they were given through
 * files and their exit code.
 */
#include "platform/launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/headless_kit.h"

namespace pw::platform {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// A bare name such as "plain" has an empty parent path, so no folder is made for it.
void MakeProgram(const std::string& path, const std::string& body, bool executable = true) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
  WriteFile(path, "#!/bin/sh\n" + body + "\n");
  // Set explicitly, because the umask limits the mode of a newly created file.
  chmod(path.c_str(), executable ? 0755 : 0644);
}

class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest() {
    const char* path = std::getenv("PATH");
    // A std::string cannot be built from null, so an unset PATH is kept as empty text.
    old_path_ = path != nullptr ? path : "";
    const std::string here = dir.path().string();
    // The old PATH stays at the end so that commands such as touch can still be found by a shell.
    setenv("PATH", (here + "/dir1:" + here + "/dir2:" + old_path_).c_str(), 1);
  }
  ~LauncherTest() override { setenv("PATH", old_path_.c_str(), 1); }

  testing::TempDir dir;
  std::string old_path_;
};

TEST_F(LauncherTest, ProgramsAreFoundAsDosFindsThem) {
  for (const char* name : {"PROG.COM", "prog.exe", "other.EXE", "plain", "sub/hidden.exe",
                           "dir1/tool.exe", "dir2/tool.com", "dir2/Tool", "dir2/zed.bat"})
    MakeProgram(name, "exit 0");
  MakeProgram("Batch.bat", "exit 0", false);  // a batch file needs no execute bit
  MakeProgram("notes.txt", "exit 0", false);

  struct Case {
    const char* name;
    const char* found;  // "" for nothing
  };
  const Case cases[] = {
      {"prog", "./PROG.COM"},      // COM before EXE
      {"PROG.EXE", "./prog.exe"},  // case-blind
      {"other", "./other.EXE"},
      {"batch", "./Batch.bat"},
      {"plain.exe", "./plain"},  // X.EXE also finds an executable X
      {"PLAIN.COM", "./plain"},
      {"plain", "./plain"},
      {" p r o g ", "./PROG.COM"},  // blanks are dropped
      {"tool", "dir1/tool.exe"},    // PATH in order, before the .COM further on
      {"zed", "dir2/zed.bat"},
      {"hidden.exe", ""},  // not in the current directory nor on PATH
      {"sub/hidden.exe", "sub/hidden.exe"},
      {"sub\\HIDDEN.EXE", "sub/hidden.exe"},
      {"sub/prog", ""},   // a directory part searches only there
      {"notes.txt", ""},  // not executable
      {"", ""},
  };
  const std::string here = dir.path().string() + "/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> found = FindProgram(c.name);
    // The message reads *found only when the check fails, and then the optional does hold a value.
    if (*c.found == '\0') {
      EXPECT_FALSE(found.has_value()) << *found;
      continue;
    }
    ASSERT_TRUE(found.has_value());
    std::string got = *found;
    // Finds on PATH come back with the temporary folder in front; cutting it off turns them into
    // "dir1/tool.exe", while "./PROG.COM" stays as it is.
    if (got.rfind(here, 0) == 0) got = got.substr(here.size());
    EXPECT_EQ(got, c.found);
  }
}

TEST_F(LauncherTest, TheRunningProgramsFolderComesAfterTheCurrentDirectoryAndBeforePath) {
  // A program beside this test program, as an installed program has the suite's others.
  const std::string own = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  // The pid keeps test processes running at the same time from sharing a file in this common
  // folder.
  const std::string name = "pw-sibling-" + std::to_string(getpid());
  const std::string sibling = own + "/" + name;
  // The sibling lies outside the temporary folder, so it needs its own removal, also when the test
  // ends early.
  struct Remove {
    std::string path;
    ~Remove() { std::filesystem::remove(path); }
  } remove{sibling};
  MakeProgram(sibling, "exit 0");
  MakeProgram("dir1/" + name, "exit 0");
  EXPECT_EQ(FindProgram(name + ".exe"), sibling);
  MakeProgram(name + ".exe", "exit 0");
  EXPECT_EQ(FindProgram(name), "./" + name + ".exe");
}

TEST_F(LauncherTest, DosProgramsCopiedWithAnOldFolderArePassedOver) {
  // MZ files with the execute bit a FAT disk gives every file.
  std::filesystem::create_directories("dir1");
  for (const char* name : {"PWFILE.EXE", "MONTHS.EXE", "dir1/MONTHS.COM"}) {
    // The length 8 is needed because the literal holds zero bytes; without it the string would end
    // after the third byte.
    WriteFile(name, std::string("MZ\x90\0\3\0\0\0", 8) + std::string(200, '\0'));
    chmod(name, 0755);
  }
  MakeProgram("dir2/Pwfile", "exit 0");
  MakeProgram("months", "exit 0");
  const std::string here = dir.path().string() + "/";
  // PWFILE.EXE in the current directory matches first but is an MZ file, so the search goes on to
  // dir2.
  EXPECT_EQ(FindProgram("Pwfile.exe"), here + "dir2/Pwfile");
  EXPECT_EQ(FindProgram("months"), "./months");
  EXPECT_EQ(FindProgram("MONTHS.EXE"), "./months");
  // Now only MZ files match, one here and one in dir1, so nothing may be found.
  std::filesystem::remove("months");
  EXPECT_FALSE(FindProgram("MONTHS.COM").has_value());
  // A real program still runs, an ELF one as well as a script.
  std::filesystem::copy_file("/bin/true", "dir1/elf");
  EXPECT_EQ(StartProgram("elf.exe", ""), 0);
}

TEST_F(LauncherTest, TheTailReachesTheProgramAsPlainArguments) {
  MakeProgram("echoargs", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt; exit 7");
  // The tail is split at blanks and nothing else: "$(touch" and "pwned)" are two arguments, quotes
  // stay as characters, "*" is not expanded and the last blank adds no empty argument.
  const std::string tail = "a;b $(touch pwned) `touch pwned2` | > c 'q' \"d\" * ";
  EXPECT_EQ(StartProgram("ECHOARGS.EXE", tail), 7);
  EXPECT_EQ(ReadFile("args.txt"),
            "a;b\n$(touch\npwned)\n`touch\npwned2`\n|\n>\nc\n'q'\n\"d\"\n*\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned2"));

  MakeProgram("RUNME.BAT", "printf '%s|' \"$@\" > bat.txt", false);
  EXPECT_EQ(StartProgram("runme", "one two"), 0);
  EXPECT_EQ(ReadFile("bat.txt"), "one|two|");

  // No program gives an empty optional, which differs from any exit code.
  EXPECT_FALSE(StartProgram("missing.exe", "").has_value());
}

TEST_F(LauncherTest, TheStartedProgramGetsTheExtraEnvironment) {
  MakeProgram("envy", "printf '%s' \"$PLANWICK_DAY_OFFSET\" > env.txt");
  EXPECT_EQ(StartProgram("envy.exe", "", {{"PLANWICK_DAY_OFFSET", "-3"}}), 0);
  EXPECT_EQ(ReadFile("env.txt"), "-3");
}

}  // namespace
}  // namespace pw::platform
