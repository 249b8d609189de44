// How fast alarmctl starts to its first frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/spawn_loop.h"

namespace {

// alarmctl from its start (alarm.dat made, settings and help read, the resident alarm asked
// for) to its first wait for input after the main screen is drawn: the empty script ends it
// there.
void BM_AlarmctlStartToFirstFrame(benchmark::State& state) {
  const std::string dir = std::filesystem::temp_directory_path() / "planwick-bench-alarmctl";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", dir + "/HELP.DAT",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(dir + "/Alarm.dat");
  std::ofstream(dir + "/script.txt") << "";
  setenv("PLANWICK_VIDEO", "headless", 1);
  setenv("PLANWICK_SCRIPT", (dir + "/script.txt").c_str(), 1);
  unsetenv("PLANWICK_SCRIPT_FD");
  unsetenv("PLANWICK_TEXTLOG");
  pw::bench::SpawnEachIteration(state, std::string(PW_BUILD_DIR) + "/bin/alarmctl", dir, 99);
}
BENCHMARK(BM_AlarmctlStartToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
