// The list of cards in the built planwick: pages of 20 at their edges, picking a card by key
// or click, an empty row, the capitals, the heading of each style and the clock held still.
#include <gtest/gtest.h>

#include "tests/phonebook/phonebook_fixture.h"

namespace pw::phonebook {
namespace {

std::string InPhonebook(const std::string& script) {
  return "key p\n" + script + "key Esc\nkey Esc\n";
}

// Twenty cards fill the first page; "L" then draws an empty page and leaves the list. The
// clock stands still while the list shows.
TEST_F(PhonebookRun, TwentyCardsFillOnePageAndTheNextPageEndsTheList) {
  Style(2);
  Cards(NumberedCards(20));
  const testing::ProgramRun run = Run(InPhonebook("key l\nidle 700000\nkey L\n"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string log = Log();
  const std::string heading = "text 12 22 0  #      NAME                       NUMBER";
  EXPECT_EQ(CountLine(log, heading), 2);
  for (int row = 0; row < 20; ++row) {
    const int y = 42 + 14 * row;
    EXPECT_EQ(TextsAt(log, 16, y), (std::vector<std::string>{std::to_string(row + 1)}));
    EXPECT_EQ(TextsAt(log, 64, y), (std::vector<std::string>{"CARD " + std::to_string(row + 1)}));
    EXPECT_EQ(TextsAt(log, 296, y),
              (std::vector<std::string>{"CONTACT " + std::to_string(row + 1)}));
  }
  EXPECT_TRUE(TextsAt(log, 16, 322).empty());
  // Back on the card screen, with the same card, and only then the clock's new minute.
  const size_t second_page = log.rfind(heading);
  const size_t back = log.find("text 250 4 0     [PHONEBOOK]", second_page);
  ASSERT_NE(back, std::string::npos);
  EXPECT_EQ(log.find("text 550 4 0 42"), log.find("text 550 4 0 42", back));
  EXPECT_NE(log.find("text 550 4 0 42", back), std::string::npos);
  EXPECT_EQ(ShownRecords(log), (std::vector<int>{1}));
}

TEST_F(PhonebookRun, PicksTheFramedCardOfAnyPageByKeyOrClick) {
  Cards(NumberedCards(21));
  const testing::ProgramRun run = Run(InPhonebook(
      "key l\nkey Down\nkey Down\nkey Up\nkey Down\nclick 520 25\n"  // row 3 of page 1
      "key l\nclick 470 200\nkey Enter\n"                            // the only row of page 2
      "key l\nkey Up\nkey L\nkey Down\nkey Enter\n"  // Up stays on row 1; row 2 of page 2 is empty
      ));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string log = Log();
  EXPECT_EQ(CountLine(log, "text 12 22 0  #      COMPANY                    CONTACT"), 5);
  EXPECT_EQ(CountLine(log, "text 16 42 0 21"), 2);
  EXPECT_TRUE(HasLine(log, "text 64 42 0 CARD 21"));
  EXPECT_EQ(ShownRecords(log), (std::vector<int>{1, 3, 21}));
}

}  // namespace
}  // namespace pw::phonebook
