// The search in the built planwick: a typed beginning against the framed card field, letters
// of either case, the step through the cards found, Esc, no match, and the first 5000 kept.
#include <gtest/gtest.h>

#include "tests/phonebook/phonebook_fixture.h"

namespace pw::phonebook {
namespace {

std::string InPhonebook(const std::string& script) {
  return "key p\n" + script + "key Esc\nkey Esc\n";
}

TEST_F(PhonebookRun, FindsTheCardsWhoseFramedFieldBeginsWithTheText) {
  // Field 1 and field 9 of each card.
  const std::pair<const char*, const char*> fields[] = {
      {"Abbott", "zz"}, {"Cabin", "ab12"}, {"ABACUS", "A"}, {"a", "AB"},
      {"aB", "xab"},    {"", "aBc"},       {"abz", ""},
  };
  std::vector<PhoneRecord> cards;
  for (const auto& [first, ninth] : fields) {
    cards.push_back(Card({first, "x", "", "", "", "", "", "", ninth}));
  }
  struct Case {
    const char* frame;  // keys that put the frame on the field
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"", {"1", "3", "5", "7"}},
      {"key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n",
       {"2", "4", "6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    Cards(cards);
    std::filesystem::remove(dir.File("text.log"));
    const testing::ProgramRun run =
        Run(InPhonebook(std::string(c.frame) + "key f\ntype ab\nkey Enter\n"
                                               "key Space\nclick 300 200\nkey x\n"));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string log = Log();
    EXPECT_EQ(Found(log), c.found);
    ASSERT_FALSE(TextsAt(log, 550, 340).empty());
    EXPECT_EQ(TextsAt(log, 550, 340).back(), std::to_string(c.found.size()));
    EXPECT_TRUE(
        HasLine(log, "text 16 340 0                       PRESS KEY FOR NEXT RECORD FOUND "));
    // The last card found stays the current one.
    EXPECT_EQ(TextsAt(log, 120, 340).back(), c.found.back());
  }
}

TEST_F(PhonebookRun, AnEmptyTextStepsThroughEveryCardUntilEsc) {
  Cards(NumberedCards(3));
  const testing::ProgramRun run =
      Run(InPhonebook("key PgDn\nkey f\ntype zz\nkey Enter\n"  // no card: nothing changes
                      "key f\nkey Enter\nkey x\nkey Esc\n"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Found(Log()), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(TextsAt(Log(), 550, 340), (std::vector<std::string>{"3", "3"}));
  EXPECT_EQ(ShownRecords(Log()), (std::vector<int>{1, 2, 1, 2}));
}

TEST_F(PhonebookRun, KeepsTheFirst5000Matches) {
  Cards(NumberedCards(5001));
  const testing::ProgramRun run = Run(InPhonebook("key f\ntype c\nkey Enter\nkey Esc\n"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(TextsAt(Log(), 550, 340), (std::vector<std::string>{"5000"}));
}

}  // namespace
}  // namespace pw::phonebook
