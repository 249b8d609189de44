// The registry of resident handlers against a hostile or unlucky folder: a forged table of
// 20 000 ended programs, more programs than the registry can hold, a table too large, a FIFO
// as the table and a lock another program keeps. alarmctl's status check, unhook and alarm
// each end within a time bound and do what they do when no handler is there; alarm replaces a
// table it cannot use with its own, and says so when it cannot register at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "alarms/resident_hooks.h"
#include "tests/support/run_program.h"
#include "tests/support/settings_file.h"

extern char** environ;

namespace pw::alarms {
namespace {

using testing::ReadFile;
using testing::WriteFile;

const std::string kBin = std::string(PW_BUILD_DIR) + "/bin";
const std::string kInstalled = "text 440 23 0 TSR ALARM INSTALLED\n";
const std::string kNotInstalled = "text 420 23 0 TSR ALARM NOT INSTALLED\n";
// Each program gets this long; a hang or a sweep that grows with the square of the table
// goes far beyond it.
constexpr auto kBound = std::chrono::seconds(20);

// A table of `programs` ended programs, each a program block and its process, the first one
// with both of the alarm's handlers on the vectors.
std::string ForgedTable(int programs) {
  std::string table = "vector 8 1000:0100\nvector 100 1000:0140\n";
  char line[96];
  for (int i = 0; i < programs; ++i) {
    const unsigned segment = 0x1000 + 2 * static_cast<unsigned>(i);
    std::snprintf(line, sizeof line, "block %04X 0100 %04X\nprocess %04X %d 1 - 0000\n", segment,
                  segment, segment, 2 + i % 90);
    table += line;
  }
  return table;
}

struct Outcome {
  int exit_code = -1;
  std::string err;
  std::chrono::steady_clock::duration took{};
};

class RegistryHostile : public ::testing::Test {
 protected:
  RegistryHostile() {
    std::filesystem::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT",
                               dir_.File("HELP.DAT"));
    WriteFile(dir_.File("PWPLUS.CFG"), testing::SettingsText());
    mkdir(runtime_.c_str(), 0700);
    mkdir(folder_.c_str(), 0700);
  }
  ~RegistryHostile() override {
    if (lock_ >= 0) close(lock_);
    Unhook(*platform::OpenHandlerRegistryAt(folder_));
  }

  // Runs the program as the user would, killed when it outlives kBound.
  Outcome Run(const std::string& program, const std::string& script = "") {
    WriteFile(dir_.File("script.txt"), script);
    std::filesystem::remove(dir_.File("text.log"));
    std::vector<std::string> vars = {"PLANWICK_VIDEO=headless",
                                     "PLANWICK_SCRIPT=script.txt",
                                     "PLANWICK_CLOCK=2026-12-16T09:41:30",
                                     "PLANWICK_TEXTLOG=text.log",
                                     "PLANWICK_SYSLOG=" + dir_.File("syslog.txt"),
                                     "XDG_RUNTIME_DIR=" + runtime_,
                                     "PATH=" + kBin + ":/usr/bin:/bin"};
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string(*e).rfind("ASAN_OPTIONS=", 0) == 0 ||
          std::string(*e).rfind("UBSAN_OPTIONS=", 0) == 0)
        vars.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    const std::string path = kBin + "/" + program, err = dir_.File("err.txt");
    std::string arg0 = path;
    char* argv[] = {arg0.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.path().c_str());
    Outcome out;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()) == 0) {
      int status = 0;
      while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > kBound) {
          kill(pid, SIGKILL);
          waitpid(pid, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      out.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    out.took = std::chrono::steady_clock::now() - start;
    out.err = ReadFile(err);
    return out;
  }

  // alarmctl's status box after it starts.
  std::string Status() {
    const Outcome run = Run("alarmctl", "key Esc\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string log = ReadFile(dir_.File("text.log"));
    if (log.find(kInstalled) != std::string::npos) return "installed";
    if (log.find(kNotInstalled) != std::string::npos) return "not installed";
    return "none shown";
  }

  testing::TempDir dir_;
  const std::string runtime_ = dir_.File("run");
  const std::string folder_ = runtime_ + "/planwick";
  int lock_ = -1;
};

// A table the registry cannot use counts as empty: no alarm is there, unhook has nothing to
// do, and alarm registers in a table of its own.
TEST_F(RegistryHostile, ATableThatCannotBeUsedCountsAsEmptyAndAlarmReplacesIt) {
  const std::string table = folder_ + "/table";
  const std::pair<const char*, std::function<void()>> rows[] = {
      {"20 000 ended programs", [&] { WriteFile(table, ForgedTable(20'000)); }},
      {"more programs than the registry holds", [&] { WriteFile(table, ForgedTable(1'000)); }},
      {"over 256 KiB",
       [&] {
         std::string big;
         while (big.size() <= 256 * 1024) big += "vector 8 1000:0100\n";
         WriteFile(table, big);
       }},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(table.c_str(), 0600), 0); }},
  };
  for (const auto& [what, make] : rows) {
    SCOPED_TRACE(what);
    std::filesystem::remove(table);
    make();
    EXPECT_EQ(Status(), "not installed");
    const Outcome unhook = Run("unhook");
    EXPECT_EQ(unhook.exit_code, 0) << unhook.err;
    const Outcome alarm = Run("alarm");
    EXPECT_EQ(alarm.exit_code, 0) << alarm.err;
    EXPECT_LT(alarm.took, kBound);
    EXPECT_EQ(Status(), "installed");
    EXPECT_TRUE(std::filesystem::is_regular_file(table));
    EXPECT_LT(std::filesystem::file_size(table), 1024u);
    EXPECT_EQ(Run("unhook").exit_code, 0);
    EXPECT_EQ(Status(), "not installed");
  }
}

// The most programs the registry holds, all ended: swept away at once, and the alarm goes in.
TEST_F(RegistryHostile, AFullTableOfEndedProgramsIsSweptAway) {
  WriteFile(folder_ + "/table", ForgedTable(120));
  const Outcome alarm = Run("alarm");
  EXPECT_EQ(alarm.exit_code, 0) << alarm.err;
  EXPECT_EQ(Status(), "installed");
  EXPECT_EQ(ReadFile(folder_ + "/table").find("block 1002"), std::string::npos);
}

// Another program keeps the registry locked: the status check and unhook find no alarm after a
// short wait, the running alarm is left alone, and a second alarm says why it cannot register.
TEST_F(RegistryHostile, ALockKeptByAnotherProgramIsWaitedForABoundedTime) {
  ASSERT_EQ(Run("alarm").exit_code, 0);
  ASSERT_EQ(Status(), "installed");
  lock_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(lock_, LOCK_EX), 0);

  EXPECT_EQ(Status(), "not installed");
  const Outcome unhook = Run("unhook");
  EXPECT_EQ(unhook.exit_code, 0) << unhook.err;
  EXPECT_LT(unhook.took, kBound);
  const Outcome alarm = Run("alarm");
  EXPECT_EQ(alarm.exit_code, 1);
  EXPECT_EQ(alarm.err, "The alarm cannot be registered in " + folder_ +
                           ": another program keeps it locked.\n");

  close(lock_);
  lock_ = -1;
  EXPECT_EQ(Status(), "installed");  // the first alarm still runs
}

}  // namespace
}  // namespace pw::alarms
