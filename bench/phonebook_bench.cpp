// The phonebook over big files: the search of a 100 000-card HBPHONE.dat (about 120 MB) beside
// one plain read of the same file by cat, the search of a sparse HBPHONE.dat of about 100 GB
// holding three cards, each page of the list on the first file, and every card of a
// 10 000-card file printed to a file printer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/spawn_loop.h"
#include "phonebook/phonebook.h"
#include "platform/headless/headless_backend.h"
#include "platform/posix/terminal.h"
#include "platform/posix/text_log.h"
#include "screenkit/kit.h"
#include "screenkit/screen.h"

namespace {

using pw::phonebook::PhoneRecord;

constexpr int kBigCards = 100'000;
constexpr int kPrintCards = 10'000;
constexpr int kListPages = kBigCards / 20;
const pw::platform::DateTime kToday{2026, 12, 16, 9, 41, 30, 0, 3};

// A folder of its own for each file, made once: HBPHONE.dat of `cards` cards with every field
// filled, no card beginning with "zz".
std::string DataDir(int cards) {
  const std::string d = std::filesystem::temp_directory_path() /
                        ("planwick-bench-phonebook-" + std::to_string(cards));
  const std::string file = d + "/HBPHONE.dat";
  if (std::filesystem::exists(file) &&
      std::filesystem::file_size(file) == static_cast<uintmax_t>(cards) * PhoneRecord::kSize) {
    return d;
  }
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  std::ofstream out(file, std::ios::binary);
  std::array<uint8_t, PhoneRecord::kSize> bytes;
  for (int i = 0; i < cards; ++i) {
    PhoneRecord card;
    card.Clear();
    const std::string n = std::to_string(i);
    card.SetText(0, "Company " + n + " Incorporated");
    card.SetText(1, "Contact Person " + n);
    card.SetText(2, "Title");
    card.SetText(3, "555-" + n);
    card.SetText(4, "555-0" + n);
    card.SetText(5, n + " Main Street");
    card.SetText(6, "Springfield");
    card.SetText(7, "IL");
    card.SetText(8, "62701");
    for (int k = 9; k < PhoneRecord::kFields; ++k) card.SetText(k, std::string(60, 'n'));
    card.ToBytes(bytes);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  return d;
}

// A folder holding a sparse HBPHONE.dat of kSparseCards cards, all in holes but three.
constexpr int64_t kSparseCards = 83'000'000;
std::string SparseDir() {
  const std::string d = std::filesystem::temp_directory_path() / "planwick-bench-phonebook-sparse";
  const std::string file = d + "/HBPHONE.dat";
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 || ftruncate(fd, kSparseCards * static_cast<int64_t>(PhoneRecord::kSize)) != 0) {
    if (fd >= 0) close(fd);
    return "";
  }
  std::array<uint8_t, PhoneRecord::kSize> bytes;
  for (const int64_t n : {int64_t{0}, kSparseCards / 2, kSparseCards - 1}) {
    PhoneRecord card;
    card.Clear();
    card.SetText(0, "Company " + std::to_string(n));
    card.ToBytes(bytes);
    if (pwrite(fd, bytes.data(), bytes.size(), n * static_cast<int64_t>(bytes.size())) < 0) break;
  }
  close(fd);
  return d;
}

class NoModules : public pw::phonebook::PhonebookModules {
 public:
  void Calendar() override {}
  void Reminders() override {}
  void Calculator() override {}
  void Run(const std::string&, const std::string&) override {}
};

// A headless kit in `dir` whose script holds `lines` copies of `line`, then Esc.
struct BenchKit {
  BenchKit(const std::string& dir, const std::string& line, int lines) {
    std::filesystem::current_path(dir);
    const std::string path = dir + "/script.txt";
    std::ofstream out(path);
    for (int i = 0; i < lines; ++i) out << line << "\n";
    out << "key Esc\n";
    out.close();
    auto script = std::make_unique<pw::platform::Script>(open(path.c_str(), O_RDONLY | O_CLOEXEC),
                                                         "script.txt");
    backend = std::make_unique<pw::platform::HeadlessBackend>(std::move(script), kToday, 0, log,
                                                              terminal);
    kit = std::make_unique<pw::screenkit::Kit>(backend->Get());
    pw::screenkit::OpenScreen(*kit);
    kit->settings.PhonebookStyle = 1;
    pb = std::make_unique<pw::phonebook::Phonebook>(
        pw::phonebook::Phonebook{*kit, book, call, modules});
  }
  pw::platform::FileTextLog log{""};
  pw::platform::StdioTerminal terminal;
  std::unique_ptr<pw::platform::HeadlessBackend> backend;
  std::unique_ptr<pw::screenkit::Kit> kit;
  pw::phonebook::PhonebookFile book;
  pw::phonebook::PhoneCall call;
  NoModules modules;
  std::unique_ptr<pw::phonebook::Phonebook> pb;
};

// The yardstick: cat reads the file once to /dev/null.
void BM_CatBigFile(benchmark::State& state) {
  const std::string file = DataDir(kBigCards) + "/HBPHONE.dat";
  pw::bench::Spawn cat({"/bin/cat", file}, {.quiet = true});
  for (auto _ : state) {
    if (cat.Run() != 0) {
      state.SkipWithError("cat could not be started");
      break;
    }
  }
}
BENCHMARK(BM_CatBigFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole search for a beginning no card has: every card read and compared.
void BM_FindInBigFile(benchmark::State& state) {
  std::filesystem::current_path(DataDir(kBigCards));
  pw::phonebook::PhonebookFile book;
  size_t found = 0;
  for (auto _ : state) {
    found = pw::phonebook::SearchPhoneRecords(book, 1, "zz").size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_FindInBigFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The search of the sparse file: the holes are passed over, the three cards read.
void BM_FindInSparseFile(benchmark::State& state) {
  const std::string dir = SparseDir();
  if (dir.empty()) {
    state.SkipWithError("no room for a sparse file");
    return;
  }
  std::filesystem::current_path(dir);
  pw::phonebook::PhonebookFile book;
  size_t found = 0;
  for (auto _ : state) {
    found = pw::phonebook::SearchPhoneRecords(book, 1, "Company").size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FindInSparseFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The list paged through to its end ("L" on every page); items are pages.
void BM_ListPageOfBigFile(benchmark::State& state) {
  const std::string dir = DataDir(kBigCards);
  for (auto _ : state) {
    state.PauseTiming();
    BenchKit bk(dir, "key l", kListPages);
    bk.book.OpenPhonebook();
    bk.book.CountPhoneRecords();
    bk.book.ClosePhonebook();
    state.ResumeTiming();
    pw::phonebook::PhoneList(*bk.pb);
    benchmark::DoNotOptimize(bk.kit->frame.Generation());
  }
  state.SetItemsProcessed(state.iterations() * kListPages);
}
BENCHMARK(BM_ListPageOfBigFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// "PRINT LIST" of the print menu, to a file printer.
void BM_PrintEveryCard(benchmark::State& state) {
  const std::string dir = DataDir(kPrintCards);
  const std::string printed = dir + "/printer.txt";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(printed);
    BenchKit bk(dir, "key Down\nkey Down\nkey Enter", 1);
    bk.kit->printer = pw::platform::MakeFilePrinter(printed);
    bk.book.OpenPhonebook();
    bk.book.CountPhoneRecords();
    bk.book.ClosePhonebook();
    state.ResumeTiming();
    pw::phonebook::PhonePrintMenu(*bk.pb);
  }
  state.counters["printed_bytes"] = static_cast<double>(std::filesystem::file_size(printed));
}
BENCHMARK(BM_PrintEveryCard)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
