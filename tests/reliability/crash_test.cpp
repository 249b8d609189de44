// SIGKILL at seeded random moments while planwick adds, updates and deletes day notes,
// reminders and cards, and while Pwfile makes the data files: after the next start every file
// is, record by record, one of the states the script passes through, never torn. CTest makes
// a few runs; PW_CRASH_RUNS=N (tools/crash-runs) makes N of each and prints the figures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/walk_support.h"

namespace pw::testing {
namespace {

// Each step starts and ends on the main screen.
const std::vector<std::string> kSteps = {
    "key c\nkey a\ntype Lunch\nkey Esc\nkey Esc\n",                    // a day note on the 16th
    "key c\nkey Right\nkey a\ntype Tea\nkey Esc\nkey Esc\n",           // the 17th
    "key c\nkey u\ntype more \nkey Esc\nkey Esc\n",                    // the 16th's updated
    "key c\nkey Right\nkey Right\nkey a\ntype X\nkey Esc\nkey Esc\n",  // the 18th, appended
    "key c\nkey d\nkey y\nkey Esc\n",                                  // the 16th's deleted
    "key r\nkey Enter\nkey u\nkey y\ntype 12\nkey Enter\ntype 20\nkey Enter\ntype Party\n"
    "key Enter\ntype Call\nkey Esc\nkey Esc\n",                     // reminder 1 set
    "key r\nkey Down\nkey m\ntype 1\nkey Enter\nkey y\nkey Esc\n",  // reminder 2 moved onto 1
    "key p\nkey a\ntype Acme\nkey Esc\nkey Esc\n",                  // a card
    "key p\nkey a\ntype Bolt\nkey Esc\nkey Esc\n",                  // another, appended
    "key p\nkey d\nkey y\nkey Esc\n",                               // the first deleted
};

std::string ScriptOf(size_t steps) {
  std::string script;
  for (size_t i = 0; i < steps; ++i) script += kSteps[i];
  return script + "key Esc\n";
}

int RunsWanted(int quick) {
  const char* wanted = std::getenv("PW_CRASH_RUNS");
  return wanted != nullptr ? std::atoi(wanted) : quick;
}

uint32_t Seed() {
  const char* seed = std::getenv("PW_CRASH_SEED");
  return seed != nullptr ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) : 20261216;
}

// Runs `program` and kills it and all it started `delay` after the start.
void RunAndKill(const WalkFolder& folder, const std::string& program, const std::string& script,
                std::chrono::microseconds delay) {
  folder.Run(program, {}, script, "", [&](pid_t pid) {
    std::this_thread::sleep_for(delay);
    kill(-pid, SIGKILL);
  });
}

std::chrono::microseconds TimeOf(const std::function<void()>& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

TEST(Crash, AKilledPlanwickLeavesEveryRecordOneOfItsStates) {
  WalkFolder folder;
  ASSERT_EQ(folder.Run("Pwfile", {}, "", "").exit_code, 0);
  fs::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", folder.File("HELP.DAT"));
  const FolderState start = folder.State();
  // The states after each step, from the script cut short there, and the one before the start.
  std::vector<FolderState> states;
  std::chrono::microseconds whole{0};
  for (size_t steps = 0; steps <= kSteps.size(); ++steps) {
    folder.Restore(start);
    Outcome run;
    const auto took = TimeOf([&] { run = folder.Run("planwick", {}, ScriptOf(steps), ""); });
    ASSERT_EQ(run.exit_code, 0) << "after step " << steps << ": " << run.err;
    states.push_back(folder.State());
    if (steps > 0) {
      EXPECT_NE(states[steps], states[steps - 1]) << "step " << steps << " wrote nothing";
    }
    whole = took;
  }
  states.push_back(start);
  std::mt19937 random(Seed());
  const int runs = RunsWanted(6);
  int mid_write = 0;
  for (int i = 0; i < runs; ++i) {
    std::uniform_int_distribution<int64_t> moment(0, whole.count());
    const std::chrono::microseconds delay{moment(random)};
    SCOPED_TRACE("run " + std::to_string(i) + ", killed after " + std::to_string(delay.count()) +
                 " us");
    folder.Restore(start);
    RunAndKill(folder, "planwick", ScriptOf(kSteps.size()), delay);
    const FolderState killed = folder.State();
    for (const auto& [name, bytes] : killed) mid_write += name.find(".pw") != std::string::npos;
    ASSERT_EQ(folder.Run("Pwfile", {}, "", "").exit_code, 0);
    EXPECT_EQ(Mismatch(folder.State(), states), "");
  }
  if (std::getenv("PW_CRASH_RUNS") != nullptr) {
    std::printf(
        "crash runs planwick: %d kills (seed %u) over a %lld ms script, %d left a journal "
        "or an unfinished file behind\n",
        runs, Seed(), static_cast<long long>(whole.count() / 1000), mid_write);
  }
}

TEST(Crash, AKilledPwfileLeavesOnlyWholeFiles) {
  WalkFolder folder;
  const auto whole = TimeOf([&] { ASSERT_EQ(folder.Run("Pwfile", {}, "", "").exit_code, 0); });
  const FolderState made = folder.State();
  std::mt19937 random(Seed() + 1);
  const int runs = RunsWanted(4);
  int partial = 0;
  for (int i = 0; i < runs; ++i) {
    std::uniform_int_distribution<int64_t> moment(0, whole.count());
    const std::chrono::microseconds delay{moment(random)};
    SCOPED_TRACE("run " + std::to_string(i) + ", killed after " + std::to_string(delay.count()) +
                 " us");
    folder.Restore({});
    RunAndKill(folder, "Pwfile", "", delay);
    FolderState killed = folder.State();
    partial += killed.size() < made.size();
    // An unfinished file under its fresh name may stay until the next run clears it.
    std::erase_if(killed, [](const auto& entry) { return entry.first[0] == '.'; });
    EXPECT_EQ(Mismatch(killed, {made}, true), "");
    ASSERT_EQ(folder.Run("Pwfile", {}, "", "").exit_code, 0);
    EXPECT_EQ(folder.State(), made);
  }
  if (std::getenv("PW_CRASH_RUNS") != nullptr) {
    std::printf("crash runs Pwfile: %d kills (seed %u) over a %lld ms run, %d stopped part way\n",
                runs, Seed() + 1, static_cast<long long>(whole.count() / 1000), partial);
  }
}

}  // namespace
}  // namespace pw::testing
