// The phonebook over a sparse HBPHONE.dat of about 100 GB holding a few cards: the search
// finds them, and an empty text the blank cards in the holes, without reading every hole; the
// list of every card of a sparse file prints byte for byte, and the memory planwick takes for
// it does not grow with the list.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "platform/printer.h"
#include "tests/phonebook/phonebook_fixture.h"

namespace pw::phonebook {
namespace {

// A sparse HBPHONE.dat of `records` cards, all zero bytes but `cards`.
void SparseCards(const std::string& path, int64_t records,
                 const std::vector<std::pair<int64_t, PhoneRecord>>& cards) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, records * static_cast<int64_t>(PhoneRecord::kSize)), 0);
  for (const auto& [n, card] : cards) {
    const std::string bytes = Bytes(card);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), n * static_cast<int64_t>(bytes.size())),
              static_cast<ssize_t>(bytes.size()));
  }
  close(fd);
}

constexpr int64_t kHugeCards = 83'000'000;  // about 100 GB

TEST_F(PhonebookRun, TheSearchOfAHugeSparseFileFindsItsCardsAndCountsItsHoles) {
  SparseCards(dir.File("HBPHONE.dat"), kHugeCards,
              {{0, Card({"Bolt", "Bob"})},
               {1'000'000, Card({"Acme", "Ann"})},
               {kHugeCards - 1, Card({"acorn", "Al"})}});
  struct Case {
    const char* text;
    const char* steps;               // the keys after Enter
    std::vector<std::string> found;  // the cards shown
    const char* of;                  // the count the strip shows
  };
  const Case cases[] = {
      {"ac", "key Space\n", {"1000001", std::to_string(kHugeCards)}, "2"},
      {"bolt", "", {"1"}, "1"},
      {"zz", "", {}, nullptr},
      // Every card matches an empty text: the blank ones in the holes up to the first 5000.
      {"", "key Space\nkey Space\nkey Esc\n", {"1", "2", "3"}, "5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove(dir.File("text.log"));
    const std::string typed = *c.text != '\0' ? "type " + std::string(c.text) + "\n" : "";
    const testing::ProgramRun run =
        Run("key p\nkey f\n" + typed + "key Enter\n" + c.steps + "key Esc\nkey Esc\n");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string log = Log();
    EXPECT_EQ(Found(log), c.found);
    if (c.of != nullptr) {
      ASSERT_FALSE(TextsAt(log, 550, 340).empty());
      EXPECT_EQ(TextsAt(log, 550, 340).back(), c.of);
    }
  }
}

// The highest resident memory of a run of planwick, taken in a child of its own so that no
// earlier run counts; -1 when it could not be had.
long PeakMemoryKiB(const std::function<void()>& run) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    run();
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const long peak = usage.ru_maxrss;
    [[maybe_unused]] const ssize_t n = write(pipe_fds[1], &peak, sizeof peak);
    _exit(0);
  }
  close(pipe_fds[1]);
  long peak = -1;
  if (read(pipe_fds[0], &peak, sizeof peak) != static_cast<ssize_t>(sizeof peak)) peak = -1;
  close(pipe_fds[0]);
  waitpid(child, nullptr, 0);
  return peak;
}

// The eight lines of a card as the printer file holds them.
std::string Layout(const PhoneRecord& card) {
  std::string out = std::string(71, '-') + "\n";
  for (int k = 0; k < 3; ++k) out += std::string(card.Text(k)) + "\n";
  out += std::string(card.Text(3)) + " " + std::string(card.Text(4)) + " " +
         std::string(card.Text(5)) + "\n";
  for (int k = 6; k < 9; ++k) out += std::string(card.Text(k)) + "\n";
  return platform::PrintableText(out);
}

TEST_F(PhonebookRun, PrintingEveryCardOfALongSparseFileTakesNoMoreMemoryThanAShortList) {
  // Freed memory is given back at once, so that what is measured is what planwick keeps.
  const char* asan = std::getenv("ASAN_OPTIONS");
  extra_env = {{"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") +
                                    ":quarantine_size_mb=1:thread_local_quarantine_size_kb=64"}};
  text_log = false;
  const std::string script =
      "key p\nkey p\nkey Down\nkey Down\nkey Enter\nkey Esc\nkey Esc\nkey Esc\n";
  const PhoneRecord first = Card(
      {"Acme", "Ann", "Boss", "555-0100", "", "1 Main St", "Springfield", "IL", "62701", "a note"});
  const PhoneRecord middle = Card({"Caf\x82", "Zo\x89"});
  const PhoneRecord blank = Card({});

  SparseCards(dir.File("HBPHONE.dat"), 3, {{0, first}, {1, middle}});
  const auto print = [&] {
    const testing::ProgramRun run = Run(script);
    if (run.exit_code != 0) {
      std::fprintf(stderr, "exit %d: %s\n", run.exit_code, run.err.c_str());
      _exit(1);
    }
  };
  const long short_list = PeakMemoryKiB(print);
  const std::string short_printed = Printed();
  EXPECT_EQ(short_printed, Layout(first) + Layout(middle) + Layout(blank));

  // About 60 MB printed: a list kept whole would take more than that again.
  constexpr int64_t kCards = 700'000;
  std::filesystem::remove(dir.File("printer.txt"));
  SparseCards(dir.File("HBPHONE.dat"), kCards, {{0, first}, {kCards / 2, middle}});
  const long long_list = PeakMemoryKiB(print);
  ASSERT_GT(short_list, 0);
  ASSERT_GT(long_list, 0);
  EXPECT_LT(long_list, short_list + 32 * 1024) << short_list << " KiB for 3 cards";

  std::string expected = Layout(first);
  const std::string blank_layout = Layout(blank);
  expected.reserve(expected.size() + kCards * blank_layout.size());
  for (int64_t n = 1; n < kCards; ++n) expected += n == kCards / 2 ? Layout(middle) : blank_layout;
  const std::string printed = Printed();
  ASSERT_EQ(printed.size(), expected.size());
  EXPECT_TRUE(printed == expected);
}

}  // namespace
}  // namespace pw::phonebook
