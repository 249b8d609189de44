// The agenda for one day over 10 000 day notes, beside what calcurse and khal users run for
// theirs (calcurse -Q --from DATE --days 1, khal list DATE 1d with its cache warm), each
// holding the same 10 000 items: pwconvert's own export, imported into calcurse and read by
// khal as the vdir it is. Every program is started once an iteration, as a login shell
// starts it; a tool that is not installed is skipped. `sh -c true` is the floor: what starting
// any program costs here.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/spawn_loop.h"
#include "interchange/text.h"
#include "notes/note_record.h"

namespace {

constexpr int kNotes = 10'000;
// A day in the middle of the notes, which run one a day from 1 January 1995.
constexpr const char* kDay = "2008-09-12";
constexpr const char* kCalcurseDay = "09/12/2008";  // calcurse's default input format

const std::string& Folder() {
  static const std::string folder =
      std::filesystem::temp_directory_path() / "planwick-bench-agenda";
  return folder;
}

// Runs the command with no input and its output thrown away; its exit code, or -1.
int Run(std::vector<std::string> args, const std::string& cwd = "/") {
  return pw::bench::RunOnce(std::move(args),
                            {.dir = cwd, .quiet = true, .quiet_errors = true, .no_input = true});
}

bool Installed(const std::string& tool) {
  return Run({"sh", "-c", "command -v " + tool}) == 0;
}

std::string Pwconvert() {
  return std::string(PW_BUILD_DIR) + "/bin/pwconvert";
}

// The data folder, its export as one calendar and as a vdir, calcurse's import of it and
// khal's configuration and cache, made once.
bool Ready() {
  static const bool ready = [] {
    const std::string data = Folder() + "/data";
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(data);
    {
      std::ofstream notes(data + "/HAPPOINT.DAT", std::ios::binary);
      for (int i = 0; i < kNotes; ++i) {
        const std::chrono::year_month_day ymd(
            std::chrono::sys_days(std::chrono::year(1995) / 1 / 1) + std::chrono::days(i));
        pw::notes::NoteRecord r;
        r.Heading.SetText(std::to_string(unsigned(ymd.month())) + "/" +
                          std::to_string(unsigned(ymd.day())) + "/" +
                          std::to_string(int(ymd.year()) % 100 / 10) +
                          std::to_string(int(ymd.year()) % 10));
        pw::interchange::PutRows(r.Body, 49, 0,
                                 {"Meeting " + std::to_string(i) + " with the sales team",
                                  "  room 4, bring the figures for the quarter", "",
                                  "call back: 555-0100 ext. " + std::to_string(i)});
        std::array<uint8_t, pw::notes::NoteRecord::kSize> bytes;
        r.ToBytes(bytes);
        notes.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      }
    }
    if (Run({std::string(PW_BUILD_DIR) + "/bin/Pwfile"}, data) != 0) return false;
    if (Run({Pwconvert(), "--dir", data, "export", "--ics", Folder() + "/all.ics", "--ics-vdir",
             Folder() + "/khal/planwick"}) != 0)
      return false;
    if (Installed("calcurse")) {
      std::filesystem::create_directories(Folder() + "/calcurse");
      Run({"calcurse", "-D", Folder() + "/calcurse", "-i", Folder() + "/all.ics"});
    }
    std::ofstream(Folder() + "/khal.conf")
        << "[calendars]\n[[planwick]]\npath = " << Folder() << "/khal/planwick\n"
        << "type = calendar\n[sqlite]\npath = " << Folder() << "/khal/cache.db\n"
        << "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
        << "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n";
    return true;
  }();
  return ready;
}

void BM_PwconvertAgenda(benchmark::State& state) {
  if (!Ready()) return state.SkipWithError("the data folder could not be made");
  const std::string data = Folder() + "/data";
  for (auto _ : state) {
    if (Run({Pwconvert(), "--dir", data, "agenda", "--from", kDay}) != 0)
      return state.SkipWithError("pwconvert agenda failed");
  }
}
BENCHMARK(BM_PwconvertAgenda)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_Calcurse(benchmark::State& state) {
  if (!Installed("calcurse")) return state.SkipWithError("calcurse is not installed");
  if (!Ready()) return state.SkipWithError("the data folder could not be made");
  for (auto _ : state) {
    if (Run({"calcurse", "-D", Folder() + "/calcurse", "-Q", "--from", kCalcurseDay, "--days",
             "1"}) != 0)
      return state.SkipWithError("calcurse failed");
  }
}
BENCHMARK(BM_Calcurse)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_KhalListWarm(benchmark::State& state) {
  if (!Installed("khal")) return state.SkipWithError("khal is not installed");
  if (!Ready()) return state.SkipWithError("the data folder could not be made");
  const std::vector<std::string> list = {"khal", "-c", Folder() + "/khal.conf", "list", kDay, "1d"};
  if (Run(list) != 0) return state.SkipWithError("khal failed");  // fills its cache
  for (auto _ : state) {
    if (Run(list) != 0) return state.SkipWithError("khal failed");
  }
}
BENCHMARK(BM_KhalListWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The floor: a shell started to do nothing.
void BM_ShTrue(benchmark::State& state) {
  pw::bench::Spawn sh({"sh", "-c", "true"}, {.dir = "/", .no_input = true});
  for (auto _ : state) {
    if (sh.Run() != 0) return state.SkipWithError("sh failed");
  }
}
BENCHMARK(BM_ShTrue)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
