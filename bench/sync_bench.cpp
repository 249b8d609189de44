// pwconvert sync between a data folder of 10 000 day notes and 10 000 cards and a calendar
// and an address book vdir of one file each: a run in which nothing changed, and one in which
// 100 items changed on each side (50 notes and 50 cards in the suite, 50 events and 50
// contacts in the vdirs). Beside it, vdirsyncer's own sync of the same two vdirs with a
// mirror of each (filesystem storage to filesystem storage), nothing changed and 100 files
// changed. Each program is started once an iteration, as a user (or a timer) starts it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/spawn_loop.h"
#include "interchange/text.h"
#include "notes/note_record.h"
#include "phonebook/phone_record.h"

namespace {

constexpr int kNotes = 10'000;
constexpr int kCards = 10'000;
constexpr int kChanged = 50;  // of each kind on each side

const std::string& Folder() {
  static const std::string folder = std::filesystem::temp_directory_path() / "planwick-bench-sync";
  return folder;
}
std::string Data() {
  return Folder() + "/data";
}
std::string Calendar() {
  return Folder() + "/calendar";
}
std::string Cards() {
  return Folder() + "/cards";
}

std::chrono::year_month_day DayOf(int i) {
  return std::chrono::year_month_day(std::chrono::sys_days(std::chrono::year(1995) / 1 / 1) +
                                     std::chrono::days(i));
}

pw::notes::NoteRecord Note(int i, const std::string& edit) {
  const std::chrono::year_month_day ymd = DayOf(i);
  pw::notes::NoteRecord r;
  r.Heading.SetText(
      std::to_string(unsigned(ymd.month())) + "/" + std::to_string(unsigned(ymd.day())) + "/" +
      std::to_string(int(ymd.year()) % 100 / 10) + std::to_string(int(ymd.year()) % 10));
  pw::interchange::PutRows(r.Body, 49, 0,
                           {"Meeting " + std::to_string(i) + " with the sales team" + edit,
                            "room 4, bring the figures for the quarter",
                            "call back: 555-0100 ext. " + std::to_string(i)});
  return r;
}

pw::phonebook::PhoneRecord Card(int i, const std::string& edit) {
  pw::phonebook::PhoneRecord c;
  c.Clear();
  const std::string n = std::to_string(i);
  const char* texts[] = {"Company Ltd", "First Last",  "Manager", "+1 555 0100", "+1 555 0101",
                         "Main Street", "Springfield", "IL",      "62701"};
  for (int f = 0; f < 9; ++f) c.SetText(f, std::string(texts[f]) + " " + n);
  c.SetText(1, "First Last " + n + edit);
  c.SetText(9, "Met at the fair, " + n);
  return c;
}

template <typename Record>
void Put(const std::string& path, int n, const Record& record) {
  std::array<uint8_t, Record::kSize> bytes;
  record.ToBytes(bytes);
  const int fd = open(path.c_str(), O_WRONLY);
  if (pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(n) * Record::kSize) < 0) {
    std::perror(path.c_str());
  }
  close(fd);
}

// The processor time the started programs took, user and system, in milliseconds.
double ChildCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Reports the programs' processor time an iteration beside the wall time, which a loaded
// machine stretches.
class ChildCpu {
 public:
  explicit ChildCpu(benchmark::State& state) : state_(state), start_(ChildCpuMs()) {}
  ~ChildCpu() {
    state_.counters["program_cpu_ms"] =
        benchmark::Counter((ChildCpuMs() - start_) / static_cast<double>(state_.iterations()));
  }

 private:
  benchmark::State& state_;
  double start_;
};

int Run(std::vector<std::string> args, const std::string& cwd) {
  return pw::bench::RunOnce(std::move(args), {.dir = cwd, .quiet = true, .quiet_errors = true});
}

bool Sync() {
  return Run({std::string(PW_BUILD_DIR) + "/bin/pwconvert", "--dir", ".", "sync", "--ics-vdir",
              Calendar(), "--vcf-vdir", Cards()},
             Data()) == 0;
}

// The folder, exported to the vdirs and synced once (which pairs every item), made once.
bool Ready() {
  static const bool ready = [] {
    setenv("XDG_STATE_HOME", (Folder() + "/state").c_str(), 1);
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Data());
    {
      std::ofstream notes(Data() + "/HAPPOINT.DAT", std::ios::binary);
      std::ofstream cards(Data() + "/HBPHONE.dat", std::ios::binary);
      for (int i = 0; i < kNotes; ++i) {
        std::array<uint8_t, pw::notes::NoteRecord::kSize> bytes;
        Note(i, "").ToBytes(bytes);
        notes.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      }
      for (int i = 0; i < kCards; ++i) {
        std::array<uint8_t, pw::phonebook::PhoneRecord::kSize> bytes;
        Card(i, "").ToBytes(bytes);
        cards.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      }
    }
    Run({std::string(PW_BUILD_DIR) + "/bin/Pwfile"}, Data());
    return Run({std::string(PW_BUILD_DIR) + "/bin/pwconvert", "--dir", ".", "export", "--ics-vdir",
                Calendar(), "--vcf-vdir", Cards()},
               Data()) == 0 &&
           Sync();
  }();
  return ready;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A file changed as vdirsyncer writes one: whole, under another name, renamed into place.
void Rewrite(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = Slurp(path);
  const size_t at = text.find(from);
  if (at == std::string::npos) return;
  text.replace(at, from.size(), to);
  const std::string temp = path + ".tmp";
  std::ofstream(temp, std::ios::binary) << text;
  std::filesystem::rename(temp, path);
}

std::string NoteFile(int i) {
  const std::chrono::year_month_day ymd = DayOf(i);
  char name[64];
  std::snprintf(name, sizeof name, "/note-%04d%02u%02u@planwick.ics", int(ymd.year()),
                unsigned(ymd.month()), unsigned(ymd.day()));
  return Calendar() + name;
}

// The file of card i, by the number its UID begins with.
std::string CardFile(int i) {
  static std::vector<std::string> files = [] {
    std::vector<std::string> by_record(kCards);
    for (const auto& e : std::filesystem::directory_iterator(Cards())) {
      const std::string name = e.path().filename().string();
      if (name.rfind("card-", 0) != 0) continue;
      const int n = std::atoi(name.c_str() + 5) - 1;
      if (n >= 0 && n < kCards) by_record[static_cast<size_t>(n)] = e.path().string();
    }
    return by_record;
  }();
  return files[static_cast<size_t>(i)];
}

// 50 notes and 50 cards changed in the suite, 50 other events and 50 other contacts on the
// phone's side; each round's texts differ from the last round's.
void ChangeBothSides(int round) {
  const std::string edit = " (" + std::to_string(round) + ")";
  const std::string last = round == 0 ? "" : " (" + std::to_string(round - 1) + ")";
  for (int i = 0; i < kChanged; ++i) {
    Put(Data() + "/HAPPOINT.DAT", i, Note(i, edit));
    Put(Data() + "/HBPHONE.dat", i, Card(i, edit));
    const int j = 5000 + i;
    const std::string n = std::to_string(j);
    Rewrite(NoteFile(j), "SUMMARY:Meeting " + n + " with the sales team" + last + "\r",
            "SUMMARY:Meeting " + n + " with the sales team" + edit + "\r");
    Rewrite(CardFile(j), "FN:First Last " + n + last + "\r", "FN:First Last " + n + edit + "\r");
  }
}

void BM_SyncNothingChanged(benchmark::State& state) {
  if (!Ready()) {
    state.SkipWithError("the folders could not be made");
    return;
  }
  ChildCpu cpu(state);
  for (auto _ : state) {
    if (!Sync()) {
      state.SkipWithError("pwconvert sync failed");
      break;
    }
  }
}

void BM_Sync100ChangedOnEachSide(benchmark::State& state) {
  if (!Ready()) {
    state.SkipWithError("the folders could not be made");
    return;
  }
  static int round = 1;
  ChildCpu cpu(state);
  for (auto _ : state) {
    state.PauseTiming();
    ChangeBothSides(round++);
    state.ResumeTiming();
    if (!Sync()) {
      state.SkipWithError("pwconvert sync failed");
      break;
    }
  }
}

// vdirsyncer between each vdir and a mirror of it, its first sync made once.
bool VdirsyncerReady() {
  static const bool ready = [] {
    if (!Ready()) return false;
    const std::string config = Folder() + "/vdirsyncer.conf";
    std::ofstream out(config);
    out << "[general]\nstatus_path = \"" << Folder() << "/vdirsyncer-status\"\n";
    for (const auto& [name, path, ext] :
         {std::tuple{"cal", Calendar(), ".ics"}, std::tuple{"cards", Cards(), ".vcf"}}) {
      std::filesystem::create_directories(Folder() + "/mirror-" + name);
      out << "\n[pair " << name << "]\na = \"" << name << "_a\"\nb = \"" << name
          << "_b\"\ncollections = null\n"
          << "\n[storage " << name << "_a]\ntype = \"filesystem\"\npath = \"" << path
          << "\"\nfileext = \"" << ext << "\"\n"
          << "\n[storage " << name << "_b]\ntype = \"filesystem\"\npath = \"" << Folder()
          << "/mirror-" << name << "\"\nfileext = \"" << ext << "\"\n";
    }
    out.close();
    setenv("VDIRSYNCER_CONFIG", config.c_str(), 1);
    return Run({"vdirsyncer", "discover"}, Folder()) == 0 &&
           Run({"vdirsyncer", "sync"}, Folder()) == 0;
  }();
  return ready;
}

void BM_VdirsyncerNothingChanged(benchmark::State& state) {
  if (!VdirsyncerReady()) {
    state.SkipWithError("vdirsyncer could not be set up");
    return;
  }
  ChildCpu cpu(state);
  for (auto _ : state) {
    if (Run({"vdirsyncer", "sync"}, Folder()) != 0) {
      state.SkipWithError("vdirsyncer sync failed");
      break;
    }
  }
}

void BM_Vdirsyncer100Changed(benchmark::State& state) {
  if (!VdirsyncerReady()) {
    state.SkipWithError("vdirsyncer could not be set up");
    return;
  }
  static int round = 1000;
  ChildCpu cpu(state);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string edit = " (" + std::to_string(round) + ")";
    const std::string last = " (" + std::to_string(round - 1) + ")";
    ++round;
    for (int i = 0; i < kChanged; ++i) {
      const std::string n = std::to_string(7000 + i);
      for (const std::string& from : {std::string(), last}) {
        Rewrite(NoteFile(7000 + i), "team" + from + "\r", "team" + edit + "\r");
        Rewrite(CardFile(7000 + i), "FN:First Last " + n + from + "\r",
                "FN:First Last " + n + edit + "\r");
      }
    }
    state.ResumeTiming();
    if (Run({"vdirsyncer", "sync"}, Folder()) != 0) {
      state.SkipWithError("vdirsyncer sync failed");
      break;
    }
  }
}

BENCHMARK(BM_SyncNothingChanged)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Sync100ChangedOnEachSide)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_VdirsyncerNothingChanged)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Vdirsyncer100Changed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
