// The labeler as a user drives it: its screen and rules, the Select menu, Make Label with the
// numbers and lines it edits, and what the printer receives.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "tests/labeler/labeler_run.h"
#include "tests/notes/planwick_fixture.h"
#include "tests/support/private_cupsd.h"
#include "tests/support/settings_file.h"
#include "tests/support/snapshot.h"

namespace pw::labeler {
namespace {

const std::string kTitle = "text 250 4 0   [LABELER]";
const std::string kMakeLabel = "text 120 75 4 Change Label Parameters [Y/N] ?";
const std::string kPrintQuestion = "text 120 240 0 Print Labels [Y/N] ?";
const std::string kHelpPage = "text 50 50 0 Q";
const std::string kMenu = "text 5 50 0    Exit Menu";
const std::string kGetBox = "text 120 117 0 GET LABEL FILENAME : ";
const std::string kSaveBox = "text 120 117 0 SAVE LABEL FILENAME : ";
const std::string kPrinterError = "text 200 110 4  PRINTER ERROR - CHECK PRINTER. ";

// The colours of the work area, sampled where no text falls.
std::set<int> WorkAreaColours(const testing::Snapshot& snap) {
  std::set<int> colours;
  for (int y = 200; y < 216; ++y) {
    for (int x = 300; x < 316; ++x) colours.insert(snap.Colour(x, y));
  }
  return colours;
}

TEST_F(LabelerRun, TheScreenPaintsInItsOwnColoursUntilASettingsFileSaysOtherwise) {
  testing::ProgramRun run = Run("snap own.png\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = Log();
  for (const std::string& line :
       {kTitle, std::string("text 610 4 0 ESC"), std::string("text 5 4 0 Help"),
        std::string("text 5 4 4 H"), std::string("text 15 23 0 Select"),
        std::string("text 85 23 0 Make Labels"), std::string("text 525 4 0 09"),
        std::string("text 50 340 0   BUSINESS PLANWICK 6.0  -  address labels")})
    EXPECT_TRUE(Has(log, line)) << line;
  EXPECT_EQ(WorkAreaColours(testing::Snapshot(data.File("own.png"))), (std::set<int>{0, 1}));

  // Any spelling of the settings file's name is the settings file.
  testing::WriteFile(data.File("pwplus.cfg"), testing::SettingsText({{8, "4"}, {7, "1"}}));
  run = Run("snap set.png\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(WorkAreaColours(testing::Snapshot(data.File("set.png"))), (std::set<int>{4}));
}

TEST_F(LabelerRun, AMissingHelpFileIsReportedOnTheTextScreenBeforeGraphics) {
  std::filesystem::remove(data.File("HELP.DAT"));
  const testing::ProgramRun run = Run("key x\nkey h\nkey x\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("HELP.DAT FILE NOT FOUND IN CURRENT DIRECTORY"), std::string::npos);
  const std::string log = Log();
  EXPECT_EQ(log.rfind("console 12 16 HELP.DAT FILE NOT FOUND", 0), 0u) << log;
  EXPECT_LT(log.find("console 16 16"), log.find("text "));
}

TEST_F(LabelerRun, EscAndTheEscCornerEndTheLabeler) {
  for (const char* event : {"key Esc", "click 591 1", "click 639 17"}) {
    SCOPED_TRACE(event);
    const testing::ProgramRun run = Run(std::string(event) + "\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(LabelerRun, KeysAndClicksReachTheLabelerRules) {
  enum Screen { kNoScreen, kMakeLabelScreen, kHelpScreen, kMenuScreen, kHelpThenMenu };
  struct Case {
    const char* events;
    Screen screen;
  };
  const Case cases[] = {
      {"click 590 5", kNoScreen},
      {"click 600 18", kNoScreen},
      {"click 600 5 right", kNoScreen},
      {"key m", kMakeLabelScreen},
      {"key M", kMakeLabelScreen},
      {"click 81 0", kMakeLabelScreen},
      {"click 179 39", kMakeLabelScreen},
      {"click 180 20", kNoScreen},
      {"key h", kHelpScreen},
      {"key H", kHelpScreen},
      {"click 1 1", kHelpScreen},
      {"click 49 17", kHelpScreen},
      {"click 50 10", kNoScreen},
      {"key s", kMenuScreen},
      {"key S", kMenuScreen},
      {"click 11 18", kMenuScreen},
      {"click 79 39", kMenuScreen},
      {"click 10 25", kNoScreen},
      {"key x", kNoScreen},
      // The event that closes help goes on to the rules after the help rule.
      {"key h\nkey s", kHelpThenMenu},
      {"key h\nkey m", kHelpScreen},
      // So does the key that answers Make Label's last question.
      {"key m\nkey n\nkey h", kMakeLabelScreen},  // and help, closed below
  };
  // One run: each case's events, a snapshot to mark where its texts end, then the keys that
  // bring the labeler screen back.
  std::string script;
  for (const Case& c : cases) {
    script += std::string(c.events) + "\nsnap step.png\n";
    switch (c.screen) {
      case kMakeLabelScreen:
        script +=
            std::string(c.events).find("key h") != std::string::npos ? "key x\n" : "key n\nkey n\n";
        break;
      case kHelpScreen:
        script += "key x\n";
        break;
      case kMenuScreen:
      case kHelpThenMenu:
        script += "key Esc\n";
        break;
      case kNoScreen:
        break;
    }
  }
  const testing::ProgramRun run = Run(script + "key Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> steps = StepsOf(Log());
  ASSERT_EQ(steps.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.events);
    const std::string& texts = steps[i];
    EXPECT_EQ(Has(texts, kMakeLabel), c.screen == kMakeLabelScreen);
    EXPECT_EQ(Has(texts, kHelpPage),
              c.screen == kHelpScreen || c.screen == kHelpThenMenu ||
                  (c.screen == kMakeLabelScreen &&
                   std::string(c.events).find("key h") != std::string::npos));
    EXPECT_EQ(Has(texts, kMenu), c.screen == kMenuScreen || c.screen == kHelpThenMenu);
  }
}

TEST_F(LabelerRun, HelpIsPage14InTheLabelersNarrowerPanel) {
  const testing::ProgramRun run = Run("key h\nsnap help.png\nkey x\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::string log = Log();
  EXPECT_TRUE(Has(log, kHelpPage));
  EXPECT_EQ(log.find("text 50 50 0 -"), std::string::npos);
  EXPECT_NE(log.find(kTitle, log.find("snap help.png")), std::string::npos) << "redrawn after";
  const testing::Snapshot snap(data.File("help.png"));
  EXPECT_EQ(snap.Colour(600, 100), 7);  // the panel's face ends at its right edge
  EXPECT_NE(snap.Colour(601, 100), 7);
  EXPECT_EQ(snap.Colour(602, 100), 8);
}

TEST_F(LabelerRun, TheSelectMenuTakesItsKeysAndClickRows) {
  enum Outcome { kLeft, kGet, kSave, kStays };
  struct Case {
    const char* keys;  // after "key s"
    Outcome outcome;
  };
  const Case cases[] = {
      {"key e", kLeft},
      {"key E", kLeft},
      {"key Esc", kLeft},
      {"key Enter", kLeft},
      {"key Up\nkey Enter", kLeft},
      {"click 300 49", kLeft},
      {"click 639 58", kLeft},
      {"key g", kGet},
      {"key G", kGet},
      {"key Down\nkey Enter", kGet},
      {"key Down\nkey Down\nkey Down\nkey Down\nkey Up\nkey Enter", kGet},
      {"click 0 61", kGet},
      {"click 300 72", kGet},
      {"key s", kSave},
      {"key S", kSave},
      {"key Down\nkey Down\nkey Enter", kSave},
      {"click 300 75", kSave},
      {"click 300 86", kSave},
      {"click 300 59", kStays},
      {"click 300 60", kStays},
      {"click 300 73", kStays},
      {"click 300 87", kStays},
      {"click 300 50 right", kStays},
      {"key x", kStays},
      {"key m", kStays},
  };
  // One run: each case, a snapshot, and the key that leaves the name field or the menu (an
  // empty name opens nothing).
  std::string script;
  for (const Case& c : cases) {
    script += "key s\n" + std::string(c.keys) + "\nsnap step.png\n";
    if (c.outcome != kLeft) script += "key Esc\n";
  }
  const testing::ProgramRun run = Run(script + "key Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> steps = StepsOf(Log());
  ASSERT_EQ(steps.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.keys);
    const std::string& texts = steps[i];
    const size_t menu = texts.find(kMenu);
    ASSERT_NE(menu, std::string::npos);
    const std::string after = texts.substr(menu);
    EXPECT_EQ(Has(after, kGetBox), c.outcome == kGet);
    EXPECT_EQ(Has(after, kSaveBox), c.outcome == kSave);
    EXPECT_EQ(Has(after, kTitle), c.outcome == kLeft);
  }
  EXPECT_EQ(Entries(data.path()), (std::vector<std::string>{"HELP.DAT", "step.png"}));
}

// Script lines that open Make Label, answer Y, and fill the three numbers and the label lines
// the lines-on-label number lets through.
std::string EditDesign(const std::vector<std::string>& numbers,
                       const std::vector<std::string>& lines) {
  std::string script = "key m\nkey y\n";
  for (const std::string& n : numbers) script += "key Backspace\ntype " + n + "\nkey Enter\n";
  for (const std::string& l : lines) script += "type " + l + "\nkey Enter\n";
  return script;
}

TEST_F(LabelerRun, MakeLabelEditsTheLinesTheLinesOnLabelTextLetsThrough) {
  struct Case {
    std::vector<std::string> numbers;  // lines on label, between labels, to print
    std::vector<std::string> lines;    // typed into the label lines that get a field
    const char* printed;
  };
  const Case cases[] = {
      {{"3", "1", "1"}, {"a", "b", "c"}, "a\nb\nc\n \n"},
      {{"5", "0", "1"}, {"1", "2", "3", "4", "5"}, "1\n2\n3\n4\n5\n"},
      {{"10", "0", "2"}, {"X"}, "X\nX\n"},  // "10" sorts before "2"
      {{"0", "0", "3"}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numbers[0]);
    std::filesystem::remove(data.File("printer.txt"));
    // After the last field the next key answers "Print Labels": a field too many would take it.
    const testing::ProgramRun run = Run(EditDesign(c.numbers, c.lines) + "key y\nkey Esc\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Printed(), c.printed);
    EXPECT_TRUE(Has(Log(), kPrintQuestion)) << "the question shows after an edit";
  }
}

TEST_F(LabelerRun, NothingIsEditedOrPrintedWithoutAYes) {
  const testing::ProgramRun run = Run("key m\nkey n\nkey y\nkey m\nkey Esc\nkey n\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Printed(), "");  // the design is "0", "0", "0": no copies
  const std::string log = Log();
  EXPECT_TRUE(Has(log, "text 384 100 0 0"));
  EXPECT_EQ(log.find("text 384 100 7"), std::string::npos) << "no field was opened";
}

TEST_F(LabelerRun, PrintingFollowsTheNumbersAsTheDesignHoldsThem) {
  struct Case {
    std::vector<std::string> design;
    const char* printed;
  };
  auto design = [](std::string on, std::string between, std::string copies) {
    return std::vector<std::string>{on, between, copies, "A", "B", "C", "D", "E"};
  };
  const Case cases[] = {
      {design("2", "2", "2"), "A\nB\n \n \nA\nB\n \n \n"},  // blank lines after the last too
      {design("2", "0", "3"), "A\nB\nA\nB\nA\nB\n"},
      {design("10", "0", "2"), "A\nA\n"},
      {design("5", "0", "1"), "A\nB\nC\nD\nE\n"},
      {design("Z", "0", "1"), "A\nB\nC\nD\nE\n"},
      {design("0", "0", "1"), ""},
      {design("", "1", "1"), " \n"},
      {design("1", " 2", "  2"), "A\n \n \nA\n \n \n"},  // leading blanks are skipped
      {design("1", "0", "2 "), ""},                      // not a number: no copies
      {design("1", "x", "2"), "A\nA\n"},
      {design("1", "0", "0x2"), ""},
      {design("1", "0", "+2"), "A\nA\n"},
      {design("1", "0", "65538"), "A\nA\n"},  // kept to 16 bits
      {{"2", "0", "1", "  John Smith  ", "", "x"}, "  John Smith  \n\n"},
      {{"1", "0", "1", "Caf\x82 \x84"}, "Café ä\n"},
  };
  // One run: each design got and printed, then a label of its own between the jobs.
  testing::WriteFile(data.File("SEP.LBL"), LabelText({"1", "0", "1", "----"}));
  std::string script;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "D" + std::to_string(i);
    testing::WriteFile(data.File(name + ".LBL"), LabelText(cases[i].design));
    script += GetAndPrint(name) + GetAndPrint("SEP");
  }
  const testing::ProgramRun run = Run(script + "key Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> jobs(1);
  for (const char c : Printed()) {
    jobs.back() += c;
    if (jobs.back().ends_with("----\n")) {
      jobs.back().resize(jobs.back().size() - 5);
      jobs.emplace_back();
    }
  }
  ASSERT_EQ(jobs.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].design[0] + "|" + cases[i].design[1] + "|" + cases[i].design[2]);
    EXPECT_EQ(jobs[i], cases[i].printed);
  }
}

TEST_F(LabelerRun, AllCopiesUpTo65535ArePrintedAndATooLargeJobIsRefused) {
  testing::WriteFile(data.File("MANY.LBL"), LabelText({"1", "0", "65535", "L"}));
  testing::ProgramRun run = Run(GetAndPrint("MANY") + "key Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string printed = Printed();
  EXPECT_EQ(printed.size(), 65535u * 2);
  EXPECT_EQ(printed.find_first_not_of("L\n"), std::string::npos);

  // 65535 labels each followed by 65535 blank lines would be 12 GB: the printer error instead.
  std::filesystem::remove(data.File("printer.txt"));
  testing::WriteFile(data.File("MANY.LBL"), LabelText({"1", "65535", "65535", "L"}));
  run = Run(GetAndPrint("MANY") + "key x\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Printed(), "");
  EXPECT_TRUE(Has(Log(), kPrinterError));
}

TEST_F(LabelerRun, APrinterThatIsNotReadyGetsTheWiderErrorBoxAndNothing) {
  testing::WriteFile(data.File("ONE.LBL"), LabelText({"1", "0", "3", "Label"}));
  testing::WriteFile(data.File("PWPLUS.CFG"), testing::SettingsText({{7, "1"}, {8, "1"}}));
  const testing::ProgramRun run =
      Run(GetAndPrint("ONE") + "snap box.png\nkey x\nkey Esc\n", {{"PLANWICK_PRINTER", "offline"}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = Log();
  EXPECT_TRUE(Has(log, kPrinterError));
  EXPECT_TRUE(Has(log, "text 200 120 4    PRESS ANY KEY TO CONTINUE. "));
  EXPECT_NE(log.find(kTitle, log.find("snap box.png")), std::string::npos) << "redrawn after";
  const testing::Snapshot snap(data.File("box.png"));
  EXPECT_EQ(snap.Colour(81, 140), 7);  // the box from x 80
  EXPECT_EQ(snap.Colour(78, 140), 0);  // its shadow from x 77
  EXPECT_EQ(snap.Colour(552, 152), 0);
  EXPECT_EQ(snap.Colour(76, 140), 1) << "left of the shadow, the screen as it was";
}

TEST_F(LabelerRun, APrinterWriteThatFailsEndsWithTheRuntimeError) {
  testing::WriteFile(data.File("ONE.LBL"), LabelText({"1", "0", "1", "Label"}));
  // A printer that takes the job's start and then has no room.
  const testing::ProgramRun run =
      Run(GetAndPrint("ONE") + "key Esc\n", {{"PLANWICK_PRINTER", "/dev/full"}});
  EXPECT_EQ(run.exit_code, 160);
  EXPECT_NE(run.out.find("Runtime error 160"), std::string::npos);
}

// The labeler printing on a scheduler of the test's own, as on the user's default printer.
class LabelerOnCups : public LabelerRun {
 protected:
  static void SetUpTestSuite() { cupsd_ = std::make_unique<testing::PrivateCupsd>(); }
  static void TearDownTestSuite() { cupsd_.reset(); }
  void SetUp() override {
    if (!cupsd_->skip_reason().empty()) GTEST_SKIP() << cupsd_->skip_reason();
    LabelerRun::SetUp();
  }

  static inline std::unique_ptr<testing::PrivateCupsd> cupsd_;
};

TEST_F(LabelerOnCups, EachPrintCommandIsOneJobOfAllItsCopies) {
  testing::WriteFile(data.File("TWO.LBL"), LabelText({"2", "1", "3", "John Smith", "Elm St"}));
  const int jobs_before = cupsd_->JobCount();
  const testing::ProgramRun run =
      Run(GetAndPrint("TWO") + GetAndPrint("TWO") + "key Esc\n", {{"PLANWICK_PRINTER", ""}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The queue's file device holds the job it printed last: all three copies.
  std::string expected;
  for (int copy = 0; copy < 3; ++copy) expected += "John Smith\nElm St\n \n";
  EXPECT_EQ(cupsd_->AwaitOutput(expected), expected);
  EXPECT_EQ(cupsd_->JobCount(), jobs_before + 2);
}

class PlanwickStartsTheLabeler : public notes::PlanwickRun {};

TEST_F(PlanwickStartsTheLabeler, FromItsSecondMenuBar) {
  const testing::ProgramRun run = Run("key m\nkey l\nkey Esc\n");
  const std::string log = Log();
  const size_t started = log.find("run labeler.exe");
  ASSERT_NE(started, std::string::npos) << log;
  const size_t title = log.find(kTitle, started);
  EXPECT_NE(title, std::string::npos) << "the labeler read on in the script";
  EXPECT_NE(log.find("[MAIN SCREEN]", title), std::string::npos) << "planwick came back";
  EXPECT_EQ(run.exit_code, 99);
}

}  // namespace
}  // namespace pw::labeler
