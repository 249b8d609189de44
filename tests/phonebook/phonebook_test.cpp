// The phonebook's card screen in the built planwick: the screen and captions of each style,
// the cards added, updated, deleted and copied as HBPHONE.dat holds them afterwards, paging,
// the modules and outside programs it starts, the event an action leaves for the next rules,
// and the files it is given that are empty, short, odd or very large.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "tests/phonebook/phonebook_fixture.h"

namespace pw::phonebook {
namespace {

// Into the phonebook, the script, and out of it and planwick.
std::string InPhonebook(const std::string& script) {
  return "key p\n" + script + "key Esc\nkey Esc\n";
}

TEST_F(PhonebookRun, DrawsTheCardScreenWithTheCaptionsOfTheStyle) {
  struct Case {
    int style;
    const char* first;  // the caption of field 1, or none
    const char* ninth;
  };
  const Case cases[] = {
      {1, " COMPANY   ", " ZIP   "}, {2, " NAME   ", " OTHER   "}, {3, nullptr, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    std::filesystem::remove(dir.File("text.log"));
    Style(c.style);
    Cards({Card({"Acme", "Ann", "", "555-0100", "", "", "", "", "10001", "first note", "", "", "",
                 "", "", "last note"})});
    const testing::ProgramRun run = Run(InPhonebook(""));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string log = Log();
    for (const char* line :
         {"text 250 4 0     [PHONEBOOK]", "text 610 4 0 ESC", "text 4 4 4 H", "text 15 23 0 Find",
          "text 606 23 4 V", "text 72 188 0  NOTES   ", "text 152 65 0 Acme",
          "text 152 169 0 10001", "text 72 208 0 first note", "text 72 286 0 last note",
          "text 40 340 0    RECORD ", "text 120 340 0 1", "text 460 340 0 TOTAL RECORDS",
          "text 570 340 0 1"}) {
      EXPECT_TRUE(HasLine(log, line)) << line;
    }
    EXPECT_EQ(HasLine(log, std::string("text 72 65 0 ") + (c.first ? c.first : "")),
              c.first != nullptr);
    EXPECT_EQ(HasLine(log, std::string("text 72 169 0 ") + (c.ninth ? c.ninth : "")),
              c.ninth != nullptr);
    EXPECT_EQ(TextsAt(log, 72, 117).size(), c.first ? 1u : 0u);
  }
}

// The sixteen fields in their order, with Up going back, Esc storing, and the last field
// keeping the edit on it; the file gets the same bytes in either style.
TEST_F(PhonebookRun, AddAppendsTheTypedCardInEachStyle) {
  const std::string script =
      "key a\n"
      "type Acme\nkey Enter\n"         // field 1
      "type Ann\nkey Up\n"             // field 2, back to field 1
      "key Up\ntype  Inc\nkey PgDn\n"  // field 1 stays the first, then on
      "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n"
      "type 10001\nkey Enter\n"  // field 9
      "type note one\nkey Down\n"
      "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n"
      "type last\nkey Esc\n";
  const PhoneRecord expected = Card(
      {"Acme Inc", "Ann", "", "", "", "", "", "", "10001", "note one", "", "", "", "", "", "last"});
  for (const int style : {1, 2}) {
    SCOPED_TRACE(style);
    std::filesystem::remove(dir.File("text.log"));
    Style(style);
    Cards({Card({"Old"})});
    const testing::ProgramRun run = Run(InPhonebook(script));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(File(), Bytes({Card({"Old"}), expected}));
    EXPECT_EQ(ShownRecords(Log()), (std::vector<int>{1, 2}));
    EXPECT_TRUE(HasLine(Log(), "text 570 340 0 2"));
  }
}

// Update writes the shown card back with the fields as edited. A text longer than its input
// field (from another program) keeps its whole length when passed over, and is cut to the
// field when edited.
TEST_F(PhonebookRun, UpdateWritesTheShownCardAsEdited) {
  const std::string long_text(80, 'L');
  Cards({Card({"A"}), Card({long_text, "Bob", long_text, "", "", "", "", "", "", "old note"})});
  const testing::ProgramRun run = Run(InPhonebook(
      "key PgDn\nkey u\n"
      "key Enter\ntype by\nkey Down\nkey Backspace\nkey PgDn\n"             // fields 1 to 3
      "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"  // 4 to 9
      "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\ntype new\nkey Esc\n"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string file = File();
  ASSERT_EQ(file.size(), 2 * PhoneRecord::kSize);
  EXPECT_EQ(file.substr(0, PhoneRecord::kSize), Bytes(Card({"A"})));
  PhoneRecord card;
  card.FromBytes(std::span<const uint8_t, PhoneRecord::kSize>(
      reinterpret_cast<const uint8_t*>(file.data()) + PhoneRecord::kSize, PhoneRecord::kSize));
  EXPECT_EQ(card.Text(0), long_text);
  EXPECT_EQ(card.Text(1), "Bobby");
  EXPECT_EQ(card.Text(2).size(), 51u);
  EXPECT_EQ(card.Text(9), "old new");
  EXPECT_EQ(ShownRecords(Log()), (std::vector<int>{1, 2}));
}

TEST_F(PhonebookRun, DeleteBlanksTheCardInPlaceAndAddReusesTheFirstBlank) {
  Cards({Card({"A", "a"}), Card({"B", "b", "", "", "", "", "", "", "", "note"}), Card({"C", "c"})});
  const testing::ProgramRun run =
      Run(InPhonebook("key PgDn\n"
                      "key d\nkey n\n"  // not deleted
                      "key d\nkey y\n"  // card 2 blanked
                      "key Home\n"
                      "key a\ntype New\nkey Esc\n"   // card 2 again
                      "key a\nkey Esc\n"             // no blank left: an empty card is appended
                      "key a\ntype Last\nkey Esc\n"  // and that one is the blank now
                      ));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(File(), Bytes({Card({"A", "a"}), Card({"New"}), Card({"C", "c"}), Card({"Last"})}));
  EXPECT_EQ(ShownRecords(Log()), (std::vector<int>{1, 2, 1, 2, 4}));
  EXPECT_TRUE(HasLine(Log(), "text 96 120 7   DO YOU REALLY WANT TO DELETE THIS RECORD. [Y/N] ? "));
}

// The Esc that answers the delete question ends that event only: the phonebook stays and
// pages on.
TEST_F(PhonebookRun, EscAtTheDeleteQuestionKeepsThePhonebook) {
  Cards({Card({"A"}), Card({"B"})});
  const std::string before = File();
  const testing::ProgramRun run = Run(InPhonebook("key d\nkey Esc\nkey PgDn\n"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(File(), before);
  EXPECT_EQ(ShownRecords(Log()), (std::vector<int>{1, 2}));
}

// Only a number that is one of the cards is written: not 0, not one past the end, not a
// number that 16 bits would wrap round to an existing card, not an answer other than yes.
TEST_F(PhonebookRun, MoveCopiesTheCardOnlyOntoACardWhoseNumberWasTyped) {
  const std::vector<PhoneRecord> cards = {Card({"A"}), Card({"B"}), Card({"C"})};
  Cards(cards);
  const std::string before = File();
  const testing::ProgramRun run =
      Run(InPhonebook("key m\ntype 0\nkey Enter\nkey y\n"
                      "key m\ntype 65538\nkey Enter\nkey y\n"
                      "key m\ntype 4\nkey Enter\nkey y\n"
                      "key m\ntype x1\nkey Enter\nkey y\n"
                      "key m\ntype 3\nkey Enter\nkey n\n"
                      "key m\ntype 1\nkey Enter\nkey y\n"  // onto itself
                      "key m\ntype  3\nkey Enter\nkey Y\n"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(File(), Bytes({Card({"A"}), Card({"B"}), Card({"A"})}));
  const std::vector<std::string> asked = TextsAt(Log(), 368, 118);
  EXPECT_EQ(asked, (std::vector<std::string>{"0", "65538", "4", "0", "3", "1", "3"}));
  EXPECT_EQ(CountLine(Log(), "text 96 118 7 MOVE FROM RECORD"), 7);
  EXPECT_EQ(CountLine(Log(), "text 230 118 14 1"), 7);
  EXPECT_EQ(ShownRecords(Log()), (std::vector<int>{1}));
}

TEST_F(PhonebookRun, PagesByKeysAndArrowsAndStopsAtBothEnds) {
  Cards(NumberedCards(3));
  const testing::ProgramRun run =
      Run(InPhonebook("key PgUp\n"                           // stays on 1
                      "key PgDn\nkey PgDn\nkey PgDn\n"       // 2, 3, stays on 3
                      "click 580 60\nclick 50 70\n"          // the upper arrows: stays on 3
                      "click 590 290 right\nclick 44 279\n"  // the lower arrows: 2, 1
                      "key End\nkey Home\n"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ShownRecords(Log()), (std::vector<int>{1, 2, 3, 2, 1, 3, 1}));
  EXPECT_EQ(CountLine(Log(), "text 152 65 0 Card 3"), 5);  // each time the card is drawn
}

// Paging and End on a file without cards stay on the first place.
TEST_F(PhonebookRun, AnEmptyFileShowsNoCardAndWritesNothingUnasked) {
  testing::WriteFile(dir.File("HBPHONE.dat"), "");
  const testing::ProgramRun run = Run(InPhonebook(
      "key PgDn\nkey PgDn\nkey End\nkey PgUp\nkey d\nkey y\nkey m\ntype 1\nkey Enter\nkey y\n"
      "key l\nkey Enter\n"  // the list has no card to pick and no page after the first
      "key f\nkey Enter\nkey p\nkey Down\nkey Down\nkey Enter\nkey Esc\n"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(File(), "");
  EXPECT_EQ(ShownRecords(Log()), (std::vector<int>{1}));
  EXPECT_TRUE(HasLine(Log(), "text 570 340 0 0"));
  EXPECT_FALSE(HasLine(Log(), "text 72 188 0  NOTES   "));  // no card, no form
  EXPECT_EQ(Printed(), "");
}

// Without a phonebook file that opens (here a folder of its name, which no start-up can
// replace) the card screen, the list, the search and the printing show no card and make no
// file.
TEST_F(PhonebookRun, AFileThatDoesNotOpenShowsNoCardAndIsNotMade) {
  std::filesystem::create_directory(dir.File("HBPHONE.dat"));
  const testing::ProgramRun run =
      Run(InPhonebook("key PgDn\nkey End\nkey l\nkey Enter\nkey f\nkey Enter\n"
                      "key p\nkey Down\nkey Enter\nkey Down\nkey Enter\nkey Esc\n"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("HBPHONE.dat")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("HBPHONE.dat")));
  EXPECT_TRUE(HasLine(Log(), "text 250 4 0     [PHONEBOOK]"));
  EXPECT_TRUE(ShownRecords(Log()).empty());
  EXPECT_FALSE(HasLine(Log(), "text 72 188 0  NOTES   "));
  EXPECT_EQ(Printed(), std::string(71, '-') + "\n\n\n\n  \n\n\n\n");  // the card buffer
}

// Odd files: the screens read what is there and write nothing back.
TEST_F(PhonebookRun, OddFilesAreShownAndListedAndLeftAsTheyWere) {
  std::string long_length = Bytes(Card({"Short", "x"}));
  long_length[0] = static_cast<char>(255);  // more than the field holds
  std::string dos_text = Bytes(Card({std::string("M\x81ller\0AG", 9),
                                     "Stra\xe1"
                                     "e"}));
  struct Case {
    const char* name;
    std::string bytes;
    const char* first_field;  // as drawn on the card and, in capitals, in the list
    const char* listed;
  };
  const Case cases[] = {
      {"a part of a card after the last", Bytes(Card({"Whole"})) + std::string(600, 'x'), "Whole",
       "WHOLE"},
      {"a length above the capacity", long_length, "Short", "SHORT"},
      {"code page 437 and NULs", dos_text, "M\u00fcller AG", "M\u00fcLLER AG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(dir.File("HBPHONE.dat"), c.bytes);
    std::filesystem::remove(dir.File("text.log"));
    const testing::ProgramRun run =
        Run(InPhonebook("key PgDn\nkey End\nkey l\nkey Esc\nkey f\nkey Enter\nkey p\nkey Down\nkey "
                        "Down\nkey Enter\n"
                        "key Esc\n"));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(File(), c.bytes);
    const std::vector<std::string> drawn = TextsAt(Log(), 152, 65);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front().substr(0, std::string(c.first_field).size()), c.first_field);
    const std::vector<std::string> listed = TextsAt(Log(), 64, 42);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].substr(0, std::string(c.listed).size()), c.listed);
    EXPECT_TRUE(HasLine(Log(), "text 570 340 0 1"));
  }
}

// A file of more cards than 16 bits count: every card can be reached, found and added to.
TEST_F(PhonebookRun, EveryCardBeyondWhatSixteenBitsCountIsReached) {
  {
    std::ofstream out(dir.File("HBPHONE.dat"), std::ios::binary);
    out.seekp(static_cast<std::streamoff>(65'999) * PhoneRecord::kSize);
    out << Bytes(Card({"Last", "x"}));
  }
  {
    std::fstream out(dir.File("HBPHONE.dat"), std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(65'700) * PhoneRecord::kSize);
    out << Bytes(Card({"Far", "y"}));
  }
  for (int n = 0; n < 3; ++n) {
    std::fstream out(dir.File("HBPHONE.dat"), std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(n) * PhoneRecord::kSize);
    out << Bytes(Card({"Near " + std::to_string(n + 1), "z"}));
  }
  const testing::ProgramRun run =
      Run(InPhonebook("key End\nkey PgDn\nkey PgUp\nkey f\ntype far\nkey Enter\nkey Home\nkey "
                      "a\ntype New\nkey Esc\n"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ShownRecords(Log()), (std::vector<int>{1, 66000, 65999, 65701, 1, 4}));
  EXPECT_TRUE(HasLine(Log(), "text 152 65 0 Last"));
  EXPECT_TRUE(HasLine(Log(), "text 570 340 0 66000"));
  const std::string file = File();
  ASSERT_EQ(file.size(), 66'000u * PhoneRecord::kSize);
  EXPECT_EQ(file.substr(3 * PhoneRecord::kSize, PhoneRecord::kSize), Bytes(Card({"New"})));
}

// A new card that the disk does not take ends the program with the run-time error, rather
// than seeming added, and leaves the cards as they were.
TEST_F(PhonebookRun, ANewCardThatCannotBeWrittenEndsTheProgramWithTheRunTimeError) {
  ASSERT_EQ(Run("key Esc\n").exit_code, 0);  // every data file made before the disk fills
  Cards({Card({"A"}), Card({"B"})});
  const std::string before = File();
  text_log = false;
  // Room for part of a card only; the signal is ignored, so that the write just fails.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = before.size() + 500;
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const testing::ProgramRun run = Run("key p\nkey a\ntype Lost\nkey Esc\nkey Esc\nkey Esc\n");
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_NE(run.out.find("Runtime error 101"), std::string::npos) << run.out;
  EXPECT_EQ(File(), before);
}

TEST_F(PhonebookRun, StartsTheOtherModulesAndRedrawsItselfAfterEach) {
  Cards(NumberedCards(2));
  const testing::ProgramRun run =
      Run(InPhonebook("key PgDn\nkey F10\n"  // no call running: the screen is drawn again
                      "key c\nkey Esc\n"
                      "key R\nkey Esc\n"
                      "key F1\nkey Esc\n"
                      "key h\nkey x\n"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string log = Log();
  size_t at = log.find("text 250 4 0     [PHONEBOOK]");
  for (const char* screen :
       {"[APPOINTMENT CALENDAR]", "[REMINDER]", "CALCULATOR", "text 58 59 0 "}) {
    SCOPED_TRACE(screen);
    at = log.find(screen, at);
    ASSERT_NE(at, std::string::npos);
    at = log.find("text 152 65 0 Card 2", at);  // the card shown is shown again
    ASSERT_NE(at, std::string::npos);
  }
  EXPECT_EQ(ShownRecords(log), (std::vector<int>{1, 2}));
  EXPECT_EQ(CountLine(log, "text 250 4 0     [PHONEBOOK]"), 6);
  EXPECT_FALSE(std::filesystem::exists(dir.File("Phone.log")));
}

TEST_F(PhonebookRun, StartsTheOutsideProgramsWithTheirTails) {
  struct Case {
    const char* clock;
    const char* script;
    const char* run;
  };
  const Case cases[] = {
      {"2026-07-04T10:00:00", "key s\n", "run AGENDA.EXE 2026 7 "},
      {"2026-12-16T10:00:00", "click 545 25\n", "run AGENDA.EXE  2026 12"},
      {"2026-12-16T10:00:00", "key I\n", "run infobank.exe info.inf"},
      {"2026-12-16T10:00:00", "key t\n", "run lists.exe todo.lst"},
      {"2026-12-16T10:00:00", "key v\n", "run viewer.exe phone.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::filesystem::remove(dir.File("text.log"));
    const testing::ProgramRun run = Run(InPhonebook(c.script), c.clock);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string log = Log();
    const size_t started = log.find(std::string(c.run) + "\n");
    ASSERT_NE(started, std::string::npos);
    EXPECT_NE(log.find("text 250 4 0     [PHONEBOOK]", started), std::string::npos);
  }
}

// An action that waits leaves its last event to the rules after it: the Down that showed the
// search's last card also moves the frame to field 2, which the next search then looks in.
TEST_F(PhonebookRun, TheLastEventOfAnActionGoesOnThroughTheLaterRules) {
  Cards({Card({"Abel", "Xavier"}), Card({"Adam", "Yves"}), Card({"Bert", "Ygor"})});
  const testing::ProgramRun run =
      Run(InPhonebook("key f\ntype a\nkey Enter\nkey Down\n"
                      "key f\ntype y\nkey Enter\nkey Space\n"
                      // Help's closing key goes on too: here to the calculator.
                      "key h\nkey F1\nkey Esc\n"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // 1 and 2 from field 1, then 2 and 3 from field 2.
  EXPECT_EQ(ShownRecords(Log()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(TextsAt(Log(), 495, 340), (std::vector<std::string>{"1", "2", "1", "2"}));
  EXPECT_NE(Log().find("CALCULATOR", Log().find("text 58 59 0 ")), std::string::npos);
}

}  // namespace
}  // namespace pw::phonebook
