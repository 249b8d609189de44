// The Reminders screen: the list of fifteen slots, opening, changing, deleting, moving and
// printing a reminder, the due test, and what planwick does with them.
#include "notes/reminders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_error.h"
#include "tests/notes/screen_fixture.h"
#include "tests/support/run_program.h"

namespace pw::notes {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// A line of the text log: x, y, colour, then the text. The title is drawn once for each full
// drawing of the list, so the tests count this line to count redraws.
const std::string kTitle = "text 250 4 0    [REMINDER]";
// The heading that a delete leaves behind. It is not the same as an empty heading, and the byte
// comparisons of the file tell the two apart.
const std::string kBlanks30(30, ' ');

// Sixteen records as Pwfile makes them, with a few reminders set; record 15 is never shown.
std::vector<NoteRecord> TheReminders(int count = 16) {
  std::vector<NoteRecord> r(count);
  // Records at or past `count` are skipped, so the same list serves for short files:
  // TheReminders(3) holds slots 1 to 3 and nothing else.
  auto set = [&](int n, NoteRecord record) {
    if (n < count) r[n] = std::move(record);
  };
  set(0, MakeRecord("7/4 - Fireworks", {{1, "Buy rockets"}, {55, "\x06G"}, {1000, "far"}}));
  set(1, MakeRecord("12/25 - Christmas", {{1, "Tree"}}));
  set(2, MakeRecord("3/1 - Rent", {{1, "Pay the rent"}, {60, "by noon"}}));
  set(4, MakeRecord(kBlanks30));
  set(6, MakeRecord("1/1 - New year", {{1, "Sleep"}}));
  set(15, MakeRecord("record 15", {{1, "hidden"}}));
  return r;
}

// The Reminders screen over a given HREMIND.DAT, driven by a script.
struct RemindersRun {
  // Without a second argument the run starts from the sixteen standard records. An empty string
  // means that no HREMIND.DAT is written at all, which the test of the missing file relies on.
  explicit RemindersRun(const std::string& script, const std::string& file = Bytes(TheReminders()))
      : hk(script) {
    SetTestColours(hk.kit());
    screenkit::MouseReset(hk.kit());
    hk.kit().printer = std::make_unique<KeepingPrinter>(&printed);
    if (!file.empty()) WriteFile(hk.dir().File("HREMIND.DAT"), file);
  }
  // Reads the file back from the directory, so the tests compare what was really written, byte for
  // byte, and not what NoteBuffer holds.
  std::string File() { return ReadFile(hk.dir().File("HREMIND.DAT")); }
  void Run() { RunReminders(hk.kit(), files, "  BANNER"); }
  // The slot captions of the opened slots, in order.
  std::vector<std::string> Opened() { return TextsAt(hk.Log(), 360, 4); }

  testing::HeadlessKit hk;
  NoteFiles files;
  std::string printed;
};

std::string Repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

// Month and day are compared as whole numbers: "07/04" is due on 7/4, but "7/5" is not due on
// 7/15, nor "7/15" on 7/5, as a comparison of leading digits might allow. A heading with either
// number missing or malformed is never due.
TEST(IsReminderDue, ReadsTheMonthAndDayBeforeAndAfterTheSlash) {
  struct Case {
    const char* heading;
    int month, day;
    bool due;
  };
  const Case cases[] = {
      {"7/15 - Picnic", 7, 15, true},
      {"07/15 - Picnic", 7, 15, true},
      {"7/5 - Dentist", 7, 5, true},
      {"7/5 - Dentist", 7, 15, false},
      {"7/15 - Picnic", 7, 5, false},
      {"7/15 - Picnic", 6, 15, false},
      {"12/25 - Christmas", 12, 25, true},
      {"7/4 - Fireworks", 7, 4, true},
      {"07/04 - Fireworks", 7, 4, true},
      {" 7/4 - Fireworks", 7, 4, true},  // a leading blank in the month
      {"7/ 4 - Fireworks", 7, 4, true},  // and in the day
      {"7/4", 7, 4, true},
      {"7/", 7, 4, false},
      {"/4 - x", 7, 4, false},
      {"x/4 - x", 7, 4, false},
      {"7x/4 - x", 7, 4, false},
      {"7/x4 - x", 7, 4, false},
      {"", 1, 1, false},
      {"                              ", 1, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsReminderDue(c.heading, c.month, c.day), c.due)
        << '"' << c.heading << "\" on " << c.month << "/" << c.day;
  }
}

// The result is the slot counted from 0, and the record found stays in NoteBuffer for the caller.
// Slots 0 and 9 are both due on 7/4 at first; slot 9 is returned only after slot 0 has been
// emptied.
TEST(FindDueReminder, TheFirstDueSlotWinsAndOnlySlotsThatCanBeReadCount) {
  testing::TempDir dir;
  std::vector<NoteRecord> records = TheReminders();
  records[9] = MakeRecord("07/04 - Parade");
  records[15] = MakeRecord("7/4 - record 15");
  WriteFile(dir.File("HREMIND.DAT"), Bytes(records));
  NoteFiles files;
  EXPECT_EQ(FindDueReminder(files, 7, 4), 0);
  EXPECT_EQ(files.NoteBuffer.Heading.Text(), "7/4 - Fireworks");
  EXPECT_EQ(FindDueReminder(files, 1, 1), 6);
  EXPECT_EQ(FindDueReminder(files, 7, 5), std::nullopt);
  // Two due reminders: the lower slot is the one.
  records[0] = MakeRecord("");
  WriteFile(dir.File("HREMIND.DAT"), Bytes(records));
  EXPECT_EQ(FindDueReminder(files, 7, 4), 9);
  // Record 15 is never a reminder, and a file cut short has no slots past its end.
  records[9] = MakeRecord("");
  WriteFile(dir.File("HREMIND.DAT"), Bytes(records));
  EXPECT_EQ(FindDueReminder(files, 7, 4), std::nullopt);
  WriteFile(dir.File("HREMIND.DAT"), Bytes(TheReminders(1)));
  // The file now has one record, and the buffer holds a heading that would be due on 1/1. A search
  // that went on to test the buffer after a failed read would report a slot that does not exist.
  files.NoteBuffer = MakeRecord("1/1 - stale");
  EXPECT_EQ(FindDueReminder(files, 1, 1), std::nullopt);
  // A missing file counts as having no due reminder and raises no error.
  std::filesystem::remove(dir.File("HREMIND.DAT"));
  EXPECT_EQ(FindDueReminder(files, 7, 4), std::nullopt);
}

TEST(RemindersScreen, ListsTheFifteenHeadingsInTheirFramesWithSlot1Selected) {
  RemindersRun run("key Esc");
  // A button is set beforehand so that the check for 0 after the run proves that leaving clears
  // it.
  run.hk.kit().input.MouseButtons = 1;
  ASSERT_NO_THROW(run.Run());
  const std::string log = run.hk.Log();
  // The heading of the slot with index n is at y 70 + 16n, so index 6 is at 166. The slot numbers
  // follow the same steps up to 11 at y 230, but the later ones fit steps of 15: 12 is at 245 and
  // 15 at 290.
  for (const std::string& line :
       {kTitle, std::string("text 5 4 0 ESC"), std::string("text 50 340 0   BANNER"),
        std::string("text 105 70 0 7/4 - Fireworks"),
        std::string("text 105 86 0 12/25 - Christmas"),
        std::string("text 105 166 0 1/1 - New year"), "text 105 134 0 " + kBlanks30,
        std::string("text 70 70 0  1"), std::string("text 70 230 0 11"),
        std::string("text 70 245 0 12"), std::string("text 70 290 0 15"),
        std::string("text 65 23 0 U"), std::string("text 265 23 0 P")}) {
    EXPECT_TRUE(HasLine(log, line)) << line;
  }
  EXPECT_EQ(log.find("record 15"), std::string::npos);
  // The red frames of slots 1 and 15, and the black frame inside slot 1's.
  EXPECT_EQ(run.hk.Pixel(98, 65), 4);
  // Bottom right corner of the last frame: slot 1's frame ends at y 81, and fourteen steps of 16
  // further down give 305.
  EXPECT_EQ(run.hk.Pixel(572, 81 + 16 * 14), 4);
  EXPECT_EQ(run.hk.Pixel(300, 66), 0);
  EXPECT_EQ(run.hk.Pixel(300, 80), 0);
  EXPECT_EQ(run.hk.kit().input.Key, 0);
  EXPECT_EQ(run.hk.kit().input.MouseButtons, 0);
  EXPECT_EQ(run.File(), Bytes(TheReminders()));
}

TEST(RemindersScreen, TheSelectionMovesWithinTheFifteenSlots) {
  RemindersRun run("key Down\nkey Esc");
  ASSERT_NO_THROW(run.Run());
  EXPECT_EQ(run.hk.Pixel(300, 66), 15);  // slot 1's black frame erased in the field colour
  // The black frame's top line moves by one row step, from y 66 to 82.
  EXPECT_EQ(run.hk.Pixel(300, 82), 0);   // and drawn on slot 2
}

TEST(RemindersScreen, EnterOrAClickOpensTheSelectedOrTheClickedSlot) {
  struct Case {
    std::string script;
    const char* opened;
  };
  // Rows repeat every 16 pixels from y 66. A click at y 105 is 39 below that, two whole steps, and
  // opens slot 3; y 300 is 234 below, fourteen steps, and opens slot 15. A click at y 81 falls
  // between two rows, so the selected slot opens instead. The clicks at x 430 and 460 are the Down
  // and Up arrows.
  const Case cases[] = {
      {"key Enter\n", "# 1"},
      {"key Up\nkey Enter\n", "# 1"},  // Up on slot 1 does nothing
      {"key Down\nkey Down\nkey Enter\n", "# 3"},
      {Repeat("key Down\n", 16) + "key Enter\n", "# 15"},  // Down on slot 15 does nothing
      {"key Down\nkey Down\nkey Up\nkey Enter\n", "# 2"},
      {"click 430 25\nkey Enter\n", "# 2"},
      {"click 430 25 right\nclick 460 25\nclick 460 25\nkey Enter\n", "# 1"},
      {"click 300 105\n", "# 3"},
      {"click 300 300\n", "# 15"},
      {"key Down\nclick 300 81\n", "# 2"},  // between the rows of slots 1 and 2
      {"key Down\nclick 20 320\n", "# 2"},  // below the rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The first Esc closes the open slot and the second leaves the list.
    RemindersRun run(c.script + "key Esc\nkey Esc");
    ASSERT_NO_THROW(run.Run());
    EXPECT_EQ(run.Opened(), std::vector<std::string>{c.opened});
    EXPECT_EQ(CountLine(run.hk.Log(), kTitle), 2);  // drawn again after the open slot
    EXPECT_EQ(run.File(), Bytes(TheReminders()));
  }
}

TEST(RemindersScreen, AnOpenSlotShowsItsHeadingAndNote) {
  RemindersRun run("key Enter\nkey Esc\nkey Esc");
  ASSERT_NO_THROW(run.Run());
  const std::string log = run.hk.Log();
  // Cells are 9 pixels wide and rows 12 high, with 54 cells to a row. Slot 1 has the gap code in
  // cell 55 and G in cell 56, so G is on the second row, one cell in: x 81, y 84.
  for (const char* line :
       {"text 75 53 0   DATE                                               UPDATE ?",
        "text 152 52 1 7/4 - Fireworks", "text 72 72 1 B", "text 81 84 1 G", "text 65 23 4 U",
        "text 265 23 4 P", "text 15 23 0 H"}) {
    EXPECT_TRUE(HasLine(log, line)) << line;
  }
  EXPECT_TRUE(TextsAt(log, 72, 84).empty());  // the gap code is not drawn
}

TEST(RemindersScreen, ChangeTakesDateDescriptionAndNoteOnlyAfterYes) {
  struct Case {
    const char* what;
    std::string answers;
    const char* heading;  // nullptr: the record stays as it was
  };
  // The "fields full" case types more than fits: 123 is kept as 12, 456 as 45, and 35 of the 40
  // letters remain. Its heading is nullptr because the expected text is built below from those
  // lengths.
  const Case cases[] = {
      {"yes", "key y\ntype 7\nkey Enter\ntype 15\nkey Enter\ntype Picnic\nkey Enter\n",
       "7/15 - Picnic"},
      {"fields full",
       "key Y\ntype 123\nkey Enter\ntype 456\nkey Enter\ntype " + std::string(40, 'd') +
           "\nkey Enter\n",
       nullptr},
      {"no", "key n\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Character 4 of "key y" is the answer itself, so the script text also tells which result to
    // expect.
    const bool yes = c.answers[4] == 'y' || c.answers[4] == 'Y';
    // After yes the editor opens and needs an Esc of its own; after no it does not. Either way the
    // change returns to the list and not to the open slot, so one last Esc is enough.
    RemindersRun run("key Down\nkey Down\nkey Enter\nkey u\n" + c.answers +
                     (yes ? "type X\nkey Esc\n" : "") + "key Esc");
    ASSERT_NO_THROW(run.Run());
    std::vector<NoteRecord> expected = TheReminders();
    if (yes) {
      NoteRecord& r = expected[2];
      r.Heading.SetText(c.heading != nullptr ? c.heading : "12/45 - " + std::string(35, 'd'));
      // X is inserted at cell 1: cells 1 to 53 move to 2 to 54, the old cell 54 drops out, and the
      // second row from cell 55 stays put.
      std::copy_backward(r.Body.begin() + 1, r.Body.begin() + 54, r.Body.begin() + 55);
      r.Body[1] = 'X';
    }
    EXPECT_EQ(run.File(), Bytes(expected));
    const std::string log = run.hk.Log();
    EXPECT_TRUE(HasLine(log, "text 105 90 0 CHANGE DATE ? [Y/N]"));
    if (yes) {
      EXPECT_TRUE(HasLine(log, "text 105 130 0 Description :"));
      // Colour 0 marks the drawing made for the change; the open slot shows heading and note in
      // colour 1. The P is the first letter of the old note, drawn before X is typed.
      EXPECT_TRUE(HasLine(log, "text 152 52 0 " + std::string(expected[2].Heading.Text())));
      EXPECT_TRUE(HasLine(log, "text 72 72 0 P"));  // the note drawn again for the editor
    }
  }
}

// The gap code is drawn like any other cell when the note is drawn for the editor.
TEST(RemindersScreen, ChangeDrawsEveryCellForTheEditor) {
  // The three Enters leave month, day and description empty. Only the separators remain, which
  // gives the heading "/ - ", while the note is kept.
  RemindersRun run("key Enter\nkey u\nkey y\nkey Enter\nkey Enter\nkey Enter\nkey Esc\nkey Esc");
  ASSERT_NO_THROW(run.Run());
  // Code 6 is the spade in the PC character set, and the log holds it as Unicode text.
  EXPECT_TRUE(HasLine(run.hk.Log(), "text 72 84 0 \u2660"));
  std::vector<NoteRecord> expected = TheReminders();
  expected[0].Heading.SetText("/ - ");
  EXPECT_EQ(run.File(), Bytes(expected));
}

TEST(RemindersScreen, DeleteAsksAndLeavesThirtyBlanksAndAnEmptyNote) {
  for (const char* answer : {"y", "Y", "n"}) {
    SCOPED_TRACE(answer);
    // After the delete the selection is back on slot 1.
    RemindersRun run(std::string("key Down\nkey d\nkey ") + answer +
                     "\nkey Enter\nkey Esc\nkey Esc");
    ASSERT_NO_THROW(run.Run());
    std::vector<NoteRecord> expected = TheReminders();
    if (answer[0] != 'n') expected[1] = MakeRecord(kBlanks30);
    EXPECT_EQ(run.File(), Bytes(expected));
    const std::string log = run.hk.Log();
    EXPECT_TRUE(HasLine(log, "text 96 120 7   DO YOU REALLY WANT TO DELETE THIS RECORD. [Y/N] ? "));
    // Slot 2 was selected before, so this shows that the selection returns to slot 1 after the
    // answer n as well.
    EXPECT_EQ(run.Opened(), std::vector<std::string>{"# 1"});
  }
}

TEST(RemindersScreen, MoveCopiesTheSlotOntoATargetWithinTheFile) {
  struct Case {
    const char* target;  // typed into the field
    const char* answer;
    int records;  // in the file
    int written;  // record that gets slot 3's reminder; -1 none
  };
  // Targets are typed from 1, records count from 0: "7" goes to record 6. A target must lie within
  // 1 to 15 and below the number of records. So 16 is refused even in a file of 20, and 5 in a
  // file of five, while 4 there goes to record 3.
  const Case cases[] = {
      {"7", "y", 16, 6},   {"7", "n", 16, -1},  {"15", "Y", 16, 14}, {"1", "y", 16, 0},
      {"0", "y", 16, -1},  {"x", "y", 16, -1},  {"", "y", 16, -1},   {"16", "y", 16, -1},
      {"99", "y", 16, -1}, {"16", "y", 20, -1}, {"5", "y", 5, -1},   {"4", "y", 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.answer + " in " + std::to_string(c.records));
    const std::vector<NoteRecord> before = TheReminders(c.records);
    const std::string typed = *c.target != '\0' ? std::string("type ") + c.target + "\n" : "";
    // Two Downs select slot 3 as the source. The Enter after the answer opens whichever slot is
    // selected by then, which the last check reads from the log.
    RemindersRun run("key Down\nkey Down\nkey m\n" + typed + "key Enter\nkey " + c.answer +
                         "\nkey Enter\nkey Esc\nkey Esc",
                     Bytes(before));
    ASSERT_NO_THROW(run.Run());
    std::vector<NoteRecord> expected = before;
    // The whole record is copied, heading and note, and the source slot keeps its own.
    if (c.written >= 0) expected[c.written] = before[2];
    EXPECT_EQ(run.File(), Bytes(expected));
    const std::string log = run.hk.Log();
    EXPECT_TRUE(HasLine(log, "text 96 118 7 MOVE FROM RECORD"));
    EXPECT_TRUE(HasLine(log, "text 230 118 14 3"));
    // The question is asked even for a target that will be refused, so the script needs an answer
    // in every case.
    EXPECT_TRUE(HasLine(log, "text 96 118 7 THIS WILL OVERWRITE RECORD NUMBER "));
    EXPECT_EQ(run.Opened(), std::vector<std::string>{"# 1"});  // the selection is back on 1
  }
}

TEST(RemindersScreen, PrintSendsTheHeadingAnEmptyLineAndTheNote) {
  // Printing also closes the open slot, so a single Esc leaves the screen.
  RemindersRun run("click 300 73\nkey p\nkey Esc");
  ASSERT_NO_THROW(run.Run());
  const NoteRecord r = TheReminders()[0];
  std::string expected = "7/4 - Fireworks\r\n\r\n";
  for (int line = 0; line < 18; ++line) {
    expected += std::string(10, ' ');
    // The 18 lines of 54 cells end at cell 972, so the text at cell 1000 is not printed. Cell 55
    // holds the gap code and is sent as it is.
    for (int j = 1; j <= 54; ++j) expected += static_cast<char>(r.Body[54 * line + j]);
    expected += "\r\n";
  }
  EXPECT_EQ(run.printed, expected);
}

// After a printer error or Help the list is drawn again and one Esc leaves the screen.
TEST(RemindersScreen, PrinterErrorAndHelpRedrawTheList) {
  struct Case {
    const char* script;
    const char* shown;
  };
  const Case cases[] = {
      {"key Enter\nkey p\nkey x\nkey Esc", "text 200 110 4  PRINTER ERROR - CHECK PRINTER. "},
      {"key h\nkey x\nkey Esc", "text 50 50 0 e"},
      {"click 30 25\nclick 300 300\nkey Esc", "text 50 50 0 e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    RemindersRun run(c.script);
    // Replaces the printer set up by RemindersRun, so that printing fails and the error message
    // appears.
    run.hk.kit().printer = platform::MakeOfflinePrinter();
    run.hk.kit().help_text = "$a$b$c$d$e$f$g$123eight$";
    ASSERT_NO_THROW(run.Run());
    EXPECT_TRUE(HasLine(run.hk.Log(), c.shown));
    EXPECT_EQ(CountLine(run.hk.Log(), kTitle), 2);
    EXPECT_EQ(run.File(), Bytes(TheReminders()));
  }
}

// A file cut short: the slots past its end show the heading the buffer held; a change or
// delete there neither ends the program nor copies another reminder, and a move from there
// copies nothing.
TEST(RemindersScreen, AFileCutShortIsMendedNotCorrupted) {
  const std::string three = Bytes(TheReminders(3));
  {
    // The three full records are read, the broken fourth is not. Slot 15, at y 70 + 16 * 14 = 294,
    // therefore shows the heading of the last good read and not the stale one set before the run.
    RemindersRun run("key Esc", three + "part");
    run.files.NoteBuffer = MakeRecord("stale heading");
    ASSERT_NO_THROW(run.Run());
    EXPECT_TRUE(HasLine(run.hk.Log(), "text 105 294 0 3/1 - Rent"));
  }
  {
    // Slot 6 is record 5. Even with the answer n the record is written, as an empty one, and
    // records 3 and 4 before it are filled in empty, so three records become six.
    RemindersRun run(Repeat("key Down\n", 5) + "key Enter\nkey u\nkey n\nkey Esc", three);
    ASSERT_NO_THROW(run.Run());
    EXPECT_EQ(run.File(), three + Bytes(std::vector<NoteRecord>(3)));
    EXPECT_TRUE(TextsAt(run.hk.Log(), 152, 52).empty());
  }
  {
    // Nine Downs select record 9. The delete fills records 3 to 8 with six empty ones and then
    // writes the thirty blanks.
    RemindersRun run(Repeat("key Down\n", 9) + "key d\nkey y\nkey Esc", three);
    ASSERT_NO_THROW(run.Run());
    EXPECT_EQ(run.File(), three + Bytes(std::vector<NoteRecord>(6)) + Bytes(MakeRecord(kBlanks30)));
  }
  {
    RemindersRun run(Repeat("key Down\n", 5) + "key m\ntype 2\nkey Enter\nkey y\nkey Esc", three);
    ASSERT_NO_THROW(run.Run());
    EXPECT_EQ(run.File(), three);
  }
}

TEST(RemindersScreen, AChangeWithTheFileGoneEndsWithTheRunTimeError) {
  // The answer n still writes the record back, so with no file the write is what must raise
  // kFileNotOpen.
  RemindersRun run("key Enter\nkey u\nkey n\nkey Esc", "");
  try {
    run.Run();
    ADD_FAILURE() << "no run-time error";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.code, platform::kFileNotOpen);
  }
}

// planwick opens the screen with "r"; the changed reminder is in HREMIND.DAT and on paper.
TEST(RemindersScreen, PlanwickKeepsTheChangedReminderAndPrintsIt) {
  testing::TempDir dir;
  std::filesystem::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", dir.File("HELP.DAT"));
  // The Esc after the note ends the editor and returns to the list. Enter then opens slot 1 again
  // to print it, and the last two Escs leave the screen and planwick.
  WriteFile(dir.File("script.txt"),
            "key r\nkey Enter\nkey u\nkey y\ntype 12\nkey Enter\ntype 16\nkey Enter\n"
            "type Party\nkey Enter\ntype Call Anna\nkey Esc\n"
            "key Enter\nkey p\nkey Esc\nkey Esc\n");
  const std::string bin = std::string(PW_BUILD_DIR) + "/bin";
  // The built programs come first on the PATH so that planwick finds them; the fallback keeps a
  // null pointer out of the string when PATH is not set.
  const char* path = std::getenv("PATH");
  const testing::ProgramRun run =
      testing::RunIn(dir.path().string(), bin + "/planwick",
                     {{"PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin")},
                      {"PLANWICK_VIDEO", "headless"},
                      {"PLANWICK_SCRIPT", "script.txt"},
                      {"PLANWICK_CLOCK", "2026-12-16T09:41:30"},
                      {"PLANWICK_TEXTLOG", "text.log"},
                      {"PLANWICK_PRINTER", dir.File("printer.txt")}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string file = ReadFile(dir.File("HREMIND.DAT"));
  ASSERT_EQ(file.size(), 16 * NoteRecord::kSize);
  NoteRecord first;
  first.FromBytes(std::span<const uint8_t, NoteRecord::kSize>(
      reinterpret_cast<const uint8_t*>(file.data()), NoteRecord::kSize));
  EXPECT_EQ(first.Heading.Text(), "12/16 - Party");
  // Ties the two halves together: the heading that the change writes must be one that the due test
  // can read.
  EXPECT_TRUE(IsReminderDue(first.Heading.Text(), 12, 16));
  const std::string printed = ReadFile(dir.File("printer.txt"));
  // Searching backwards from position 0 can only match at the start, so this tests a prefix. The
  // line ends read back from the printer file are "\n", where the screen test expects "\r\n" at
  // the printer.
  EXPECT_EQ(printed.rfind("12/16 - Party\n\n          Call Anna", 0), 0u) << printed;
  EXPECT_TRUE(HasLine(ReadFile(dir.File("text.log")), kTitle));
}

}  // namespace
}  // namespace pw::notes
