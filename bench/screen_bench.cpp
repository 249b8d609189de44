// How fast the main screen is drawn, and how fast planwick starts to its first frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/spawn_loop.h"
#include "platform/headless/headless_backend.h"
#include "platform/posix/terminal.h"
#include "platform/posix/text_log.h"
#include "screenkit/kit.h"
#include "screenkit/screen.h"
#include "shell/main_screen.h"

extern char** environ;

namespace {

void BM_DrawMainScreen(benchmark::State& state) {
  pw::platform::FileTextLog log("");
  pw::platform::StdioTerminal terminal;
  pw::platform::HeadlessBackend backend(nullptr, pw::platform::DateTime{}, 0, log, terminal);
  pw::screenkit::Kit kit(backend.Get());
  pw::screenkit::OpenScreen(kit);
  pw::screenkit::LoadSettings(kit);
  for (auto _ : state) {
    pw::shell::DrawMainScreen(kit);
    benchmark::DoNotOptimize(kit.frame.Generation());
  }
}
BENCHMARK(BM_DrawMainScreen)->Unit(benchmark::kMicrosecond);

// Runs the built planwick headless in a data directory with our help file, on `script`,
// until it ends with `expected_exit`; the time is the whole process.
void RunPlanwickScript(benchmark::State& state, const std::string& name, const std::string& script,
                       int expected_exit) {
  const std::string dir = std::filesystem::temp_directory_path() / ("planwick-bench-" + name);
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", dir + "/HELP.DAT",
                             std::filesystem::copy_options::overwrite_existing);
  std::ofstream(dir + "/script.txt") << script;
  const std::string bin = std::string(PW_BUILD_DIR) + "/bin";
  setenv("PATH", (bin + ":" + std::getenv("PATH")).c_str(), 1);
  setenv("PLANWICK_VIDEO", "headless", 1);
  setenv("PLANWICK_SCRIPT", (dir + "/script.txt").c_str(), 1);
  unsetenv("PLANWICK_SCRIPT_FD");
  unsetenv("PLANWICK_TEXTLOG");
  pw::bench::SpawnEachIteration(state, bin + "/planwick", dir, expected_exit);
}

// planwick from its start (with Pwfile) to its first wait for input after the main screen is
// drawn: the empty script ends it there.
void BM_PlanwickStartToFirstFrame(benchmark::State& state) {
  RunPlanwickScript(state, "start", "", 99);
}
BENCHMARK(BM_PlanwickStartToFirstFrame)->Unit(benchmark::kMillisecond);

// The same start, then "y": months starts, draws its first frame and is left with Esc, and
// planwick redraws its main screen and ends at its next wait. Less the start above, this is
// the round trip from the key to the redrawn main screen.
void BM_PlanwickYearViewRoundTrip(benchmark::State& state) {
  RunPlanwickScript(state, "months", "key y\nkey Esc\n", 99);
}
BENCHMARK(BM_PlanwickYearViewRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
