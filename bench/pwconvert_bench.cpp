// pwconvert on a large data folder: 10 000 day notes and 100 000 cards exported as iCalendar,
// vCard and CSV, and each export imported into an empty folder. The built program is started
// once an iteration, as a user starts it.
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
#include "phonebook/phone_record.h"

namespace {

// Times pwconvert as a child process over one shared temporary folder. Data() builds the input
// records there on its first call, Export() writes a file beside them, and Import() loads such a
// file into a folder emptied before each iteration. Run() starts the program and turns its exit
// code into success or failure. Data() wipes the whole shared folder when it builds, so it has to
// run before any export file is looked for or written.
constexpr int kNotes = 10'000;
constexpr int kCards = 100'000;

const std::string& Folder() {
  static const std::string folder =
      std::filesystem::temp_directory_path() / "planwick-bench-pwconvert";
  return folder;
}

// Writes the record's kSize bytes with no header or separator, so record i of a file lies at
// offset i * kSize.
template <typename Record>
void Append(std::ofstream& out, const Record& record) {
  std::array<uint8_t, Record::kSize> bytes;
  record.ToBytes(bytes);
  out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The data folder with its notes and cards, and the exports of it, made once.
const std::string& Data() {
  // The lambda runs on the first call only. Both streams are closed when it returns, so their
  // buffers are on file before a child process reads them.
  static const std::string data = [] {
    const std::string d = Folder() + "/data";
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(d);
    std::ofstream notes(d + "/HAPPOINT.DAT", std::ios::binary);
    for (int i = 0; i < kNotes; ++i) {
      // One note a day from 1 January 1995 on.
      const int days = i;
      const std::chrono::sys_days day =
          std::chrono::sys_days(std::chrono::year(1995) / 1 / 1) + std::chrono::days(days);
      const std::chrono::year_month_day ymd(day);
      pw::notes::NoteRecord r;
      // The year is built digit by digit to keep its leading zero: 2005 gives 5 / 10 = 0 and 2005
      // % 10 = 5, hence "05". Month and day stay unpadded, so i = 0 gives "1/1/95" and the last
      // note, i = 9999, "5/18/22".
      r.Heading.SetText(
          std::to_string(unsigned(ymd.month())) + "/" + std::to_string(unsigned(ymd.day())) + "/" +
          std::to_string(int(ymd.year()) % 100 / 10) + std::to_string(int(ymd.year()) % 10));
      pw::interchange::PutRows(r.Body, 49, 0,
                               {"Meeting " + std::to_string(i) + " with the sales team",
                                "  room 4, bring the figures for the quarter", "",
                                "call back: 555-0100 ext. " + std::to_string(i)});
      Append(notes, r);
    }
    std::ofstream cards(d + "/HBPHONE.dat", std::ios::binary);
    for (int i = 0; i < kCards; ++i) {
      pw::phonebook::PhoneRecord c;
      c.Clear();
      const std::string n = std::to_string(i);
      const char* texts[] = {"Company Ltd", "First Last",  "Manager", "+1 555 0100", "+1 555 0101",
                             "Main Street", "Springfield", "IL",      "62701"};
      // Fields 0 to 8 get the card's number appended, so card 7 begins with "Company Ltd 7" and no
      // two cards are alike.
      for (int f = 0; f < 9; ++f) c.SetText(f, std::string(texts[f]) + " " + n);
      c.SetText(9, "Met at the fair, " + n);
      c.SetText(10, "Sends a card every year");
      Append(cards, c);
    }
    return d;
  }();
  return data;
}

bool Run(std::vector<std::string> args, const std::string& cwd) {
  // The "." is resolved in the child, which runs in cwd, so the same arguments serve the data
  // folder and the import folder.
  args.insert(args.begin(), {std::string(PW_BUILD_DIR) + "/bin/pwconvert", "--dir", "."});
  return pw::bench::RunOnce(std::move(args), {.dir = cwd, .quiet = true}) == 0;
}

void Export(benchmark::State& state, const std::string& option, const std::string& file) {
  // Called ahead of the loop so that building the records is not timed.
  const std::string& data = Data();
  for (auto _ : state) {
    if (!Run({"export", option, Folder() + "/" + file}, data)) {
      state.SkipWithError("pwconvert failed");
      break;
    }
  }
}

void Import(benchmark::State& state, const std::string& option, const std::string& file) {
  const std::string& data = Data();
  const std::string input = Folder() + "/" + file;
  // An export benchmark run earlier in this process has already left the file; when an import is
  // run alone, it is made here, untimed. The option serves this export only, as the import is
  // given just the path.
  if (!std::filesystem::exists(input)) Run({"export", option, input}, data);
  const std::string into = Folder() + "/into";
  for (auto _ : state) {
    // Emptying the folder is kept off the clock, and without it later iterations would meet the
    // records of the one before.
    state.PauseTiming();
    std::filesystem::remove_all(into);
    std::filesystem::create_directories(into);
    state.ResumeTiming();
    if (!Run({"import", input}, into)) {
      state.SkipWithError("pwconvert failed");
      // SkipWithError only marks the run as failed; the loop has to be left explicitly.
      break;
    }
  }
}

void BM_ExportDayNotesAsICalendar(benchmark::State& s) {
  Export(s, "--ics", "notes.ics");
}
void BM_ExportCardsAsVCard(benchmark::State& s) {
  Export(s, "--vcf", "cards.vcf");
}
void BM_ExportCardsAsCsv(benchmark::State& s) {
  Export(s, "--csv", "cards.csv");
}
void BM_ImportICalendarIntoAnEmptyFolder(benchmark::State& s) {
  Import(s, "--ics", "notes.ics");
}
void BM_ImportVCardIntoAnEmptyFolder(benchmark::State& s) {
  Import(s, "--vcf", "cards.vcf");
}
void BM_ImportCsvIntoAnEmptyFolder(benchmark::State& s) {
  Import(s, "--csv", "cards.csv");
}

// Benchmarks run in the order registered, so the exports come first and the imports can reuse
// their files.
BENCHMARK(BM_ExportDayNotesAsICalendar)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportCardsAsVCard)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportCardsAsCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportICalendarIntoAnEmptyFolder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportVCardIntoAnEmptyFolder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportCsvIntoAnEmptyFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
