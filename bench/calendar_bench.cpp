// The appointment calendar over a HAPPOINT.DAT of 10 000 records: the table of day keys built
// from the file, the calendar opened to its first frame (the keys and both passes over the
// days), and a day note added (the two searches, the write and the table built again).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "notes/calendar.h"
#include "notes/day_note.h"
#include "platform/headless/headless_backend.h"
#include "platform/posix/terminal.h"
#include "platform/posix/text_log.h"
#include "screenkit/kit.h"
#include "screenkit/screen.h"

namespace {

using pw::notes::NoteRecord;

constexpr int kRecords = 10'000;
const pw::platform::DateTime kToday{2026, 12, 16, 9, 41, 30, 0, 3};

// A directory holding the big file (day notes across many years, every tenth record free,
// none for today) and its pristine copy, made once and made current.
const std::string& DataDir() {
  static const std::string dir = [] {
    const std::string d = std::filesystem::temp_directory_path() / "planwick-bench-calendar";
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    std::filesystem::current_path(d);
    std::ofstream out(d + "/pristine.dat", std::ios::binary);
    std::array<uint8_t, NoteRecord::kSize> bytes;
    for (int i = 0; i < kRecords; ++i) {
      NoteRecord r;
      if (i % 10 != 0) {
        r.Heading.SetText(std::to_string(1 + i % 12) + "/" + std::to_string(1 + i % 28) + "/" +
                          std::to_string(80 + i % 20));
        for (int c = 1; c <= 200; ++c) r.Body[c] = static_cast<uint8_t>('a' + c % 26);
      }
      r.ToBytes(bytes);
      out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    out.close();
    std::filesystem::copy_file(d + "/pristine.dat", d + "/HAPPOINT.dat");
    return d;
  }();
  return dir;
}

void Restore() {
  std::filesystem::copy_file(DataDir() + "/pristine.dat", DataDir() + "/HAPPOINT.dat",
                             std::filesystem::copy_options::overwrite_existing);
}

// A headless kit whose script holds `lines` copies of `line`.
struct BenchKit {
  BenchKit(const std::string& line, int lines) {
    std::unique_ptr<pw::platform::Script> script;
    if (lines > 0) {
      const std::string path = DataDir() + "/script.txt";
      std::ofstream out(path);
      for (int i = 0; i < lines; ++i) out << line << "\n";
      out.close();
      script = std::make_unique<pw::platform::Script>(open(path.c_str(), O_RDONLY | O_CLOEXEC),
                                                      "script.txt");
    }
    backend = std::make_unique<pw::platform::HeadlessBackend>(std::move(script), kToday, 0, log,
                                                              terminal);
    kit = std::make_unique<pw::screenkit::Kit>(backend->Get());
    pw::screenkit::OpenScreen(*kit);
  }
  pw::platform::FileTextLog log{""};
  pw::platform::StdioTerminal terminal;
  std::unique_ptr<pw::platform::HeadlessBackend> backend;
  std::unique_ptr<pw::screenkit::Kit> kit;
};

void BM_LoadDayKeys(benchmark::State& state) {
  DataDir();
  Restore();
  pw::notes::NotesState notes;
  for (auto _ : state) {
    pw::notes::LoadDayKeys(notes);
    benchmark::DoNotOptimize(notes.DayKeyTable.size());
  }
  state.counters["records"] = static_cast<double>(notes.DayKeyTable.size());
}
BENCHMARK(BM_LoadDayKeys)->Unit(benchmark::kMillisecond);

// The key table as at start-up, then the calendar to its first wait for input (the script is
// empty, so the wait ends the run there).
void BM_CalendarFirstFrame(benchmark::State& state) {
  DataDir();
  Restore();
  BenchKit bk("", 0);
  pw::notes::NotesState notes;
  std::string key;
  for (auto _ : state) {
    pw::notes::LoadDayKeys(notes);
    try {
      pw::notes::RunCalendar(*bk.kit, notes, key, "  BANNER");
    } catch (const pw::platform::Halt&) {
    }
    benchmark::DoNotOptimize(bk.kit->frame.Generation());
  }
}
BENCHMARK(BM_CalendarFirstFrame)->Unit(benchmark::kMillisecond);

// Add on today, left at once with Esc: the file is set back between rounds.
void BM_AddDayNote(benchmark::State& state) {
  DataDir();
  BenchKit bk("key Esc", 100'000);
  pw::notes::NotesState notes;
  std::string key;
  pw::notes::Calendar cal{*bk.kit, notes, key, "  BANNER"};
  for (auto _ : state) {
    state.PauseTiming();
    Restore();
    pw::notes::LoadDayKeys(notes);
    state.ResumeTiming();
    pw::notes::AddDayNote(cal);
    benchmark::DoNotOptimize(notes.DayKeyTable.size());
  }
}
BENCHMARK(BM_AddDayNote)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
