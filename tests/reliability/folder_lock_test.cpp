// One writer per data folder: while planwick runs in a folder, a second planwick (or Pwfile)
// started there on its own says so in one sentence and ends with exit code 1, touching
// nothing; programs started from planwick's menus work as before, and share the folder only
// while planwick waits for them; a crashed planwick leaves no lock behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

#include "tests/notes/planwick_fixture.h"

namespace pw::notes {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// The outside program the main screen's "j" starts: what it does while planwick waits for it.
void FakeInfobank(const testing::TempDir& dir, const std::string& body) {
  const std::string path = dir.File("infobank.exe");
  WriteFile(path, "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// The folder's files as a listing of name, size, change time and inode.
constexpr const char* kSnapshot = "stat -c '%n %s %z %i' $(ls -A | grep -v '\\.mark$') | sort";

TEST_F(PlanwickRun, ASecondPlanwickInTheFolderIsTurnedAwayAndTouchesNothing) {
  const std::string bin = std::string(PW_BUILD_DIR) + "/bin/";
  FakeInfobank(dir, std::string(kSnapshot) + " > before.mark\n" +
                        "env -i PLANWICK_VIDEO=headless " + bin +
                        "planwick > second.out.mark 2> second.err.mark; echo $? > second.mark\n" +
                        "env -i " + bin + "Pwfile 2> alone.err.mark; echo $? > alone.mark\n" +
                        kSnapshot + " > after.mark\n" +
                        // started from the menus: the holder's right passes on
                        "rm HREMIND.DAT; Pwfile > /dev/null; echo $? > deputy.mark");
  const testing::ProgramRun run = Run("key j\nkey Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadFile(dir.File("second.mark")), "1\n");
  EXPECT_EQ(ReadFile(dir.File("second.out.mark")), "");
  const std::string said = ReadFile(dir.File("second.err.mark"));
  EXPECT_EQ(said, "Planwick is already open in this folder (" + dir.path().string() + ").\n");
  EXPECT_EQ(ReadFile(dir.File("alone.mark")), "1\n");
  EXPECT_EQ(ReadFile(dir.File("alone.err.mark")), said);
  EXPECT_FALSE(ReadFile(dir.File("before.mark")).empty());
  EXPECT_EQ(ReadFile(dir.File("before.mark")), ReadFile(dir.File("after.mark")));
  EXPECT_EQ(ReadFile(dir.File("deputy.mark")), "0\n");
  EXPECT_EQ(ReadFile(dir.File("HREMIND.DAT")).size(), 16u * 1582u);
}

TEST_F(PlanwickRun, ProgramsLeftRunningByAStartedProgramDoNotHoldTheFolder) {
  // The started program leaves a process behind that keeps every descriptor it was given.
  FakeInfobank(dir, "sleep 30 < /dev/null > /dev/null 2>&1 &\necho $! > stray.mark");
  ASSERT_EQ(Run("key j\nkey Esc\n").exit_code, 0);
  EXPECT_EQ(Run("key Esc\n").exit_code, 0);
  kill(std::stoi(ReadFile(dir.File("stray.mark"))), SIGKILL);
}

// PLANWICK_FOLDER_LOCK naming a descriptor that is not the folder's lock: it is left alone, so
// that the refusal still reaches stderr through it, and the program is turned away.
TEST_F(PlanwickRun, ADescriptorThatIsNotTheFoldersLockIsLeftAlone) {
  const std::string bin = std::string(PW_BUILD_DIR) + "/bin/";
  const char* rows[] = {
      "2",         // stderr itself, in the old form
      "2:$PPID",   // stderr, planwick waiting
      "9:$PPID",   // 9 is open on the folder, but planwick's lock is not on it
      "9:1",       // the folder, from a holder that is not waiting for us
      "99:$PPID",  // nothing open
      "x",
  };
  std::string body;
  for (size_t i = 0; i < std::size(rows); ++i) {
    const std::string n = std::to_string(i);
    body += "PLANWICK_FOLDER_LOCK=" + std::string(rows[i]) + " " + bin + "Pwfile 2> row" + n +
            ".err.mark 9< .; echo $? > row" + n + ".mark\n";
  }
  FakeInfobank(dir, body);
  const testing::ProgramRun run = Run("key j\nkey Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string said =
      "Planwick is already open in this folder (" + dir.path().string() + ").\n";
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i]);
    const std::string n = std::to_string(i);
    EXPECT_EQ(ReadFile(dir.File("row" + n + ".mark")), "1\n");
    EXPECT_EQ(ReadFile(dir.File("row" + n + ".err.mark")), said);
  }
}

// A program that a started script (or .BAT) leaves running in the background shares the
// folder only while planwick waits for the script: it ends with the script, and the folder is
// free once planwick ends.
TEST_F(PlanwickRun, ASuiteProgramLeftRunningByAScriptEndsWithIt) {
  // The started program is a script, as a .BAT is: it leaves a second planwick running in the
  // background, which starts the same script in turn and waits for it (as "stray", the script
  // only sleeps).
  WriteFile(dir.File("stray.txt"), "key j\nkey Esc\n");
  FakeInfobank(dir,
               "if [ -n \"$STRAY\" ]; then echo $$ > sleeper.mark; exec sleep 30; fi\n"
               "env -u PLANWICK_SCRIPT_FD STRAY=1 PLANWICK_SCRIPT=stray.txt PLANWICK_TEXTLOG= " +
                   std::string(PW_BUILD_DIR) +
                   "/bin/planwick > /dev/null 2>&1 &\n"
                   "echo $! > stray.mark\n"
                   "for i in $(seq 100); do [ -e sleeper.mark ] && break; sleep 0.1; done");
  ASSERT_EQ(Run("key j\nkey Esc\n").exit_code, 0);
  ASSERT_TRUE(std::filesystem::exists(dir.File("sleeper.mark")));  // the stray got that far
  const pid_t stray = std::stoi(ReadFile(dir.File("stray.mark")));
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {
    ended = kill(stray, 0) != 0;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(ended);
  if (!ended) kill(stray, SIGKILL);
  kill(std::stoi(ReadFile(dir.File("sleeper.mark"))), SIGKILL);
  const testing::ProgramRun after = Run("key Esc\n");
  EXPECT_EQ(after.exit_code, 0) << after.err;
}

TEST_F(PlanwickRun, ACrashedPlanwickLeavesNoLockBehind) {
  FakeInfobank(dir, "echo started > started.mark\nsleep 30");
  WriteFile(dir.File("script.txt"), "key j\nkey Esc\n");
  const char* path = std::getenv("PATH");
  const std::string env_path =
      "PATH=" + std::string(PW_BUILD_DIR) + "/bin:" + (path != nullptr ? path : "/usr/bin:/bin");
  std::string vars[] = {"PLANWICK_VIDEO=headless", "PLANWICK_SCRIPT=script.txt", env_path};
  char* envp[] = {vars[0].data(), vars[1].data(), vars[2].data(), nullptr};
  std::string program = std::string(PW_BUILD_DIR) + "/bin/planwick";
  char* argv[] = {program.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, &attr, argv, envp), 0);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  for (int i = 0; i < 600 && !std::filesystem::exists(dir.File("started.mark")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(std::filesystem::exists(dir.File("started.mark")));
  EXPECT_EQ(Run("key Esc\n").exit_code, 1);
  // planwick and the program it started are killed.
  kill(-pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  const testing::ProgramRun after = Run("key Esc\n");
  EXPECT_EQ(after.exit_code, 0) << after.err;
}

}  // namespace
}  // namespace pw::notes
