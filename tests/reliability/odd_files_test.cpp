// A FIFO, or a link to /dev/zero, where the settings or the help belong: planwick and Pwfile
// start and end as with an unreadable file, nothing waits or reads for ever, and the odd file
// and every data file stay as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/reliability/walk_support.h"

namespace pw::testing {
namespace {

enum class Odd { kFifo, kZero };

struct Case {
  const char* program;
  const char* file;
  Odd odd;
};

// Runs `program` with `script`; a run still going after 60 s is killed and reported.
Outcome RunWithin(const WalkFolder& folder, const std::string& program, const std::string& script,
                  bool& hung) {
  std::atomic<bool> done{false};
  std::atomic<bool> killed{false};
  std::thread watchdog;
  const Outcome outcome = folder.Run(program, {}, script, "", [&](pid_t pid) {
    watchdog = std::thread([pid, &done, &killed] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!done && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (!done) {
        killed = true;
        kill(-pid, SIGKILL);
      }
    });
  });
  done = true;
  if (watchdog.joinable()) watchdog.join();
  hung = killed;
  return outcome;
}

TEST(OddFiles, AFifoOrDeviceAsTheSettingsOrTheHelpHoldsNothingUp) {
  const Case cases[] = {
      {"planwick", "PWPLUS.CFG", Odd::kFifo}, {"planwick", "PWPLUS.CFG", Odd::kZero},
      {"planwick", "HELP.DAT", Odd::kFifo},   {"planwick", "HELP.DAT", Odd::kZero},
      {"Pwfile", "PWPLUS.CFG", Odd::kFifo},   {"Pwfile", "PWPLUS.CFG", Odd::kZero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " with " + c.file +
                 (c.odd == Odd::kFifo ? " a FIFO" : " a link to /dev/zero"));
    WalkFolder folder;
    ASSERT_EQ(folder.Run("Pwfile", {}, "", "").exit_code, 0);
    fs::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", folder.File("HELP.DAT"));
    // The first start writes Temp.dat; the state after it is what the odd run must keep.
    ASSERT_EQ(folder.Run("planwick", {}, "key Esc\n", "").exit_code, 0);
    fs::remove(folder.File(c.file));
    if (c.odd == Odd::kFifo) {
      ASSERT_EQ(mkfifo(folder.File(c.file).c_str(), 0644), 0);
    } else {
      fs::create_symlink("/dev/zero", folder.File(c.file));
    }
    const FolderState before = folder.State();

    // Help that cannot be read is help that is not there: planwick says so and waits for a key.
    const bool no_help = std::string(c.program) == "planwick" && std::string(c.file) == "HELP.DAT";
    bool hung = false;
    const Outcome run =
        RunWithin(folder, c.program, no_help ? "key x\nkey Esc\n" : "key Esc\n", hung);
    ASSERT_FALSE(hung) << "still running after a minute";
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(folder.State(), before);
    const fs::file_status status = fs::symlink_status(folder.File(c.file));
    EXPECT_EQ(status.type(), c.odd == Odd::kFifo ? fs::file_type::fifo : fs::file_type::symlink);
  }
}

}  // namespace
}  // namespace pw::testing
