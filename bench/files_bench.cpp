// How fast the data files are gone through: every day note of a 10 000-record appointment
// file read one record a call (as the calendar builds its table of day keys) against the
// same file read whole in one pass, a card found by its first field in a 100 000-card
// phonebook, and Pwfile in a directory where every file is there.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/spawn_loop.h"
#include "notes/note_files.h"
#include "phonebook/phone_file.h"
#include "platform/posix/terminal.h"
#include "platform/posix/text_log.h"
#include "setup/data_files.h"

extern char** environ;

namespace {

constexpr int kNotes = 10'000;
constexpr int kCards = 100'000;

// A directory with the big files and every other data file, made once and made current.
const std::string& DataDir() {
  static const std::string dir = [] {
    const std::string d = std::filesystem::temp_directory_path() / "planwick-bench-files";
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    std::filesystem::current_path(d);
    pw::platform::FileTextLog log("");
    pw::platform::StdioTerminal terminal;
    pw::setup::SetUpDataFiles(terminal, log);

    pw::notes::NoteFiles notes;
    notes.OpenNoteFile(pw::notes::kAppointmentFile);
    for (int i = 0; i < kNotes; ++i) {
      notes.NoteBuffer.Heading.SetText(std::to_string(i % 12 + 1) + "/" +
                                       std::to_string(i % 28 + 1) + "/95");
      notes.NoteBuffer.Body.fill(' ');
      notes.WriteNoteRecord(i);
    }
    notes.CloseNoteFile();

    std::vector<uint8_t> cards(static_cast<size_t>(kCards) * pw::phonebook::PhoneRecord::kSize);
    pw::phonebook::PhoneRecord card;
    for (int i = 0; i < kCards; ++i) {
      card.Clear();
      card.Card1.SetText("Company " + std::to_string(i));
      card.Card4.SetText("555-" + std::to_string(i));
      card.ToBytes(std::span<uint8_t, pw::phonebook::PhoneRecord::kSize>(
          cards.data() + static_cast<size_t>(i) * pw::phonebook::PhoneRecord::kSize,
          pw::phonebook::PhoneRecord::kSize));
    }
    const int fd = open("HBPHONE.dat", O_WRONLY | O_TRUNC);
    if (write(fd, cards.data(), cards.size()) != static_cast<ssize_t>(cards.size())) abort();
    close(fd);
    return d;
  }();
  return dir;
}

// The calendar's way: count the records, then read each one into the buffer.
void BM_CountAndReadEveryNote(benchmark::State& state) {
  DataDir();
  pw::notes::NoteFiles notes;
  for (auto _ : state) {
    notes.OpenNoteFile("HAPPOINT.DAT");
    notes.CountNoteRecords();
    notes.CloseNoteFile();
    notes.OpenNoteFile("HAPPOINT.DAT");
    for (int32_t n = 0; n < notes.NoteRecordCount; ++n) notes.ReadNoteRecord(n);
    notes.CloseNoteFile();
    benchmark::DoNotOptimize(notes.NoteBuffer);
  }
  state.counters["records"] = notes.NoteRecordCount;
  state.SetBytesProcessed(state.iterations() * notes.NoteRecordCount *
                          static_cast<int64_t>(pw::notes::NoteRecord::kSize));
}
BENCHMARK(BM_CountAndReadEveryNote)->Unit(benchmark::kMicrosecond);

// The same file read whole once, as cat to /dev/null would.
void BM_ReadTheFileOnce(benchmark::State& state) {
  DataDir();
  std::vector<char> buffer(128 * 1024);
  int64_t total = 0;
  for (auto _ : state) {
    const int fd = open("HAPPOINT.dat", O_RDONLY);
    ssize_t n = 0;
    total = 0;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0) total += n;
    close(fd);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_ReadTheFileOnce)->Unit(benchmark::kMicrosecond);

// The search of the phonebook: card by card until the first field matches (the last card).
void BM_FindACardByItsFirstField(benchmark::State& state) {
  DataDir();
  pw::phonebook::PhonebookFile book;
  const std::string wanted = "Company " + std::to_string(kCards - 1);
  int32_t found = -1;
  for (auto _ : state) {
    book.OpenPhonebook();
    book.CountPhoneRecords();
    found = -1;
    for (int32_t n = 0; n < book.PhoneRecordCount; ++n) {
      book.ReadPhoneRecord(n);
      if (book.PhoneBuffer.Card1.Text() == wanted) {
        found = n;
        break;
      }
    }
    book.ClosePhonebook();
  }
  if (found != kCards - 1) state.SkipWithError("the card was not found");
  state.counters["cards"] = book.PhoneRecordCount;
}
BENCHMARK(BM_FindACardByItsFirstField)->Unit(benchmark::kMillisecond);

// The checks alone, in this process.
void BM_SetUpWithEveryFileThere(benchmark::State& state) {
  DataDir();
  pw::platform::FileTextLog log("");
  pw::platform::StdioTerminal terminal;
  for (auto _ : state) pw::setup::SetUpDataFiles(terminal, log);
}
BENCHMARK(BM_SetUpWithEveryFileThere)->Unit(benchmark::kMicrosecond);

// The built Pwfile started and waited for, as planwick does at every start.
void BM_PwfileWithEveryFileThere(benchmark::State& state) {
  const std::string dir = DataDir();
  pw::bench::SpawnEachIteration(state, std::string(PW_BUILD_DIR) + "/bin/Pwfile", dir, 0);
}
BENCHMARK(BM_PwfileWithEveryFileThere)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
