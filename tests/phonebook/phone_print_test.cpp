// The print menu in the built planwick: the shown card and every card in the eight-line card
// layout, a printer that is off, and a printer that fails.
#include <gtest/gtest.h>

#include "tests/phonebook/phonebook_fixture.h"

namespace pw::phonebook {
namespace {

std::string InPhonebook(const std::string& script) {
  return "key p\n" + script + "key Esc\nkey Esc\n";
}

std::string Layout(const std::vector<std::string>& f) {
  return std::string(71, '-') + "\n" + f[0] + "\n" + f[1] + "\n" + f[2] + "\n" + f[3] + " " + f[4] +
         " " + f[5] + "\n" + f[6] + "\n" + f[7] + "\n" + f[8] + "\n";
}

TEST_F(PhonebookRun, PrintsTheShownCardAndThenEveryCardOnce) {
  const std::vector<std::string> a = {"Acme",      "Ann",         "Boss", "555-0100", "555-0101",
                                      "1 Main St", "Springfield", "IL",   "62701"};
  const std::vector<std::string> b = {"Bolt", "Bob", "", "555-0200", "", "", "", "", ""};
  const std::vector<std::string> blank(9, "");
  std::vector<std::string> a_with_notes = a;
  a_with_notes.push_back("never printed");
  Cards({Card(a_with_notes), Card(b), Card(blank)});
  const testing::ProgramRun run =
      Run(InPhonebook("key PgDn\nkey p\nkey Up\nkey Down\nkey Enter\n"  // PRINT CURRENT RECORD
                      "key Down\nkey Down\nkey Enter\n"  // PRINT LIST, frame stays on it
                      "key Esc\n"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Printed(), Layout(b) + Layout(a) + Layout(b) + Layout(blank));
  // The menu is drawn again over the card after the list.
  EXPECT_EQ(CountLine(Log(), "text 245 72 0  PRINT LIST"), 2);
  EXPECT_EQ(ShownRecords(Log()), (std::vector<int>{1, 2}));
}

TEST_F(PhonebookRun, APrinterThatIsOffShowsItsBoxAndLeavesTheMenu) {
  Cards(NumberedCards(2));
  const testing::ProgramRun run =
      Run(InPhonebook("key p\nkey Down\nkey Enter\nkey x\nkey P\nkey P\n"), "2026-12-16T09:41:30",
          "offline");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(HasLine(Log(), "text 200 110 4  PRINTER ERROR - CHECK PRINTER. "));
  EXPECT_EQ(CountLine(Log(), "text 245 44 0  EXIT MENU"), 2);
}

// A printer that takes no text: for the shown card the program stops with the run-time
// error; for every card it is passed over.
TEST_F(PhonebookRun, APrinterThatFailsStopsTheCardButNotTheList) {
  Cards(NumberedCards(2));
  const testing::ProgramRun list =
      Run(InPhonebook("key p\nkey Down\nkey Down\nkey Enter\nkey Esc\n"), "2026-12-16T09:41:30",
          "/dev/full");
  EXPECT_EQ(list.exit_code, 0) << list.err;
  const testing::ProgramRun card =
      Run(InPhonebook("key p\nkey Down\nkey Enter\nkey Esc\n"), "2026-12-16T09:41:30", "/dev/full");
  EXPECT_EQ(card.exit_code, 160);
  EXPECT_NE(card.out.find("Runtime error 160"), std::string::npos) << card.out;
}

}  // namespace
}  // namespace pw::phonebook
