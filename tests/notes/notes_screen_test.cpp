// The Notes screen: the free note of Hnote.dat shown, updated, deleted, printed, and what
// planwick does with it.
#include "notes/notes_screen.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_error.h"
#include "tests/notes/screen_fixture.h"
#include "tests/support/run_program.h"

namespace pw::notes {
namespace {

using testing::ReadFile;
using testing::WriteFile;

constexpr int kText = 1;  // the field text colour of SetTestColours
const std::string kNoteTitle = "text 250 4 0     [NOTE]";

// The Notes screen over a given Hnote.dat, driven by a script.
struct NotesRun {
  explicit NotesRun(const std::string& script) : hk(script) {
    SetTestColours(hk.kit());
    screenkit::MouseReset(hk.kit());
    hk.kit().printer = std::make_unique<KeepingPrinter>(&printed);
  }
  void WriteNote(const std::string& bytes) { WriteFile(hk.dir().File("Hnote.dat"), bytes); }
  std::string Note() { return ReadFile(hk.dir().File("Hnote.dat")); }
  void Run() { RunNotes(hk.kit(), files, "  BANNER"); }

  testing::HeadlessKit hk;
  NoteFiles files;
  std::string printed;
};

// A note whose heading has bytes behind its text and whose body reaches past the shown cells.
NoteRecord TheNote() {
  NoteRecord r = MakeRecord(
      "kept heading", {{1, "A"}, {55, "Q"}, {100, "\x06"}, {972, "E"}, {973, "Z"}, {1500, "W"}});
  r.Heading.bytes[40] = 0x5A;
  return r;
}

TEST(NotesScreen, DrawsItsBarsAndTheEighteenRowsOfTheNote) {
  NotesRun run("key Esc");
  run.WriteNote(Bytes(TheNote()));
  run.hk.kit().input.MouseButtons = 1;
  ASSERT_NO_THROW(run.Run());
  const std::string log = run.hk.Log();
  for (const char* line : {"text 250 4 0     [NOTE]", "text 5 4 0 ESC", "text 50 340 0   BANNER"})
    EXPECT_TRUE(HasLine(log, line)) << line;
  // Cell 1 at the top left, cell 55 at the start of the second row, cell 972 at the end of
  // the eighteenth; the gap code 6 and cells past 972 are not drawn.
  EXPECT_TRUE(HasLine(log, "text 72 72 1 A"));
  EXPECT_TRUE(HasLine(log, "text 72 84 1 Q"));
  EXPECT_TRUE(HasLine(log, "text 549 276 1 E"));
  EXPECT_TRUE(TextsAt(log, 477, 84).empty());
  EXPECT_TRUE(TextsAt(log, 72, 288).empty());
  int cells = 0;
  for (const std::string& line : LogLines(log)) {
    std::istringstream fields(line);
    std::string kind, x, y, colour;
    fields >> kind >> x >> y >> colour;
    cells += kind == "text" && colour == "1";
  }
  EXPECT_EQ(cells, 18 * 54 - 1);
  bool q_shows = false;
  for (int y = 84; y < 92; ++y)
    for (int x = 72; x < 80; ++x) q_shows |= run.hk.Pixel(x, y) == kText;
  EXPECT_TRUE(q_shows);
  // Leaving clears the event.
  EXPECT_EQ(run.hk.kit().input.Key, 0);
  EXPECT_EQ(run.hk.kit().input.MouseButtons, 0);
  EXPECT_EQ(run.Note(), Bytes(TheNote()));
}

TEST(NotesScreen, UpdateWritesRecord0WithItsHeadingAndTheCellsPast972AsTheyWere) {
  // By key and by a click on Update; Esc ends the editor, the next Esc (or the ESC corner)
  // leaves the screen.
  for (const char* script : {"key u\ntype Hi\nkey Esc\nkey Esc",
                             "click 100 25\ntype Hi\nkey "
                             "Esc\nclick 20 5"}) {
    SCOPED_TRACE(script);
    NotesRun run(script);
    const NoteRecord second = MakeRecord("second record", {{1, "untouched"}});
    run.WriteNote(Bytes(TheNote()) + Bytes(second) + "tail");
    ASSERT_NO_THROW(run.Run());
    NoteRecord expected = TheNote();
    // Typed in insert mode at cell 1: the first row moves on by two cells.
    std::copy_backward(expected.Body.begin() + 1, expected.Body.begin() + 53,
                       expected.Body.begin() + 55);
    expected.Body[1] = 'H';
    expected.Body[2] = 'i';
    EXPECT_EQ(run.Note(), Bytes(expected) + Bytes(second) + "tail");
    const std::string log = run.hk.Log();
    EXPECT_TRUE(HasLine(log, "text 505 22 1 EDIT"));
    EXPECT_EQ(CountLine(log, kNoteTitle), 2);  // drawn again after the update
    EXPECT_EQ(TextsAt(log, 72, 72).back(), "H");
  }
}

TEST(NotesScreen, DeleteAsksAndEmptiesEveryCellOnlyOnYes) {
  struct Case {
    const char* answer;
    bool deleted;
  };
  for (const Case c : {Case{"y", true}, Case{"Y", true}, Case{"n", false}}) {
    SCOPED_TRACE(c.answer);
    NotesRun run(std::string("key d\nkey ") + c.answer + "\nkey Esc");
    run.WriteNote(Bytes(TheNote()));
    ASSERT_NO_THROW(run.Run());
    NoteRecord expected = TheNote();
    if (c.deleted) expected.ClearBody();
    EXPECT_EQ(run.Note(), Bytes(expected));
    const std::string log = run.hk.Log();
    EXPECT_TRUE(HasLine(log, "text 96 120 7   DO YOU REALLY WANT TO DELETE THIS RECORD. [Y/N] ? "));
    EXPECT_EQ(CountLine(log, kNoteTitle), 2);
    EXPECT_EQ(CountLine(log, "text 72 72 1 A"), c.deleted ? 1 : 2);
  }
}

TEST(NotesScreen, PrintSendsTheEighteenLinesAsTheyAreAndNothingElse) {
  NotesRun run("key p\nkey Esc");
  run.WriteNote(Bytes(TheNote()));
  ASSERT_NO_THROW(run.Run());
  std::string expected;
  const NoteRecord note = TheNote();
  for (int line = 0; line < 18; ++line) {
    expected += std::string(10, ' ');
    for (int j = 1; j <= 54; ++j) expected += static_cast<char>(note.Body[54 * line + j]);
    expected += "\r\n";
  }
  EXPECT_EQ(run.printed, expected);
  EXPECT_NE(run.printed.find("\x06"), std::string::npos);  // the gap code is printed
  EXPECT_EQ(run.printed.find('Z'), std::string::npos);     // cells past 972 are not
  EXPECT_EQ(run.Note(), Bytes(TheNote()));
}

// After a printer error, Help or a Delete the screen is drawn again and one Esc leaves it.
TEST(NotesScreen, PrinterErrorAndHelpRedrawTheScreen) {
  struct Case {
    const char* script;
    const char* shown;
  };
  const Case cases[] = {
      {"key p\nkey x\nkey Esc", "text 200 110 4  PRINTER ERROR - CHECK PRINTER. "},
      {"key h\nkey x\nkey Esc", "text 50 50 0 f"},
      {"click 30 25\nclick 300 300\nkey Esc", "text 50 50 0 f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    NotesRun run(c.script);
    run.hk.kit().printer = platform::MakeOfflinePrinter();
    run.hk.kit().help_text = "$a$b$c$d$123five$";
    run.WriteNote(Bytes(TheNote()));
    ASSERT_NO_THROW(run.Run());
    const std::string log = run.hk.Log();
    EXPECT_TRUE(HasLine(log, c.shown)) << log.substr(0, 2000);
    EXPECT_EQ(CountLine(log, kNoteTitle), 2);
    EXPECT_EQ(run.Note(), Bytes(TheNote()));
  }
}

// A note file cut short shows an empty note; an Update then writes an empty note, never the
// record of another file that the buffer still held.
TEST(NotesScreen, ANoteThatCannotBeReadIsEditedAsAnEmptyNote) {
  NotesRun run("key u\nkey Esc\nkey Esc");
  run.WriteNote(std::string(100, 'x'));
  run.files.NoteBuffer = MakeRecord("7/4/26", {{1, "day note of another file"}});
  ASSERT_NO_THROW(run.Run());
  // Nothing is drawn while the file is short; after the write the note is read, empty.
  EXPECT_EQ(TextsAt(run.hk.Log(), 72, 72), std::vector<std::string>{" "});
  EXPECT_EQ(run.Note(), Bytes(NoteRecord{}));
}

TEST(NotesScreen, AnUpdateWithTheFileGoneEndsWithTheRunTimeError) {
  NotesRun run("key u\nkey Esc\nkey Esc");
  try {
    run.Run();
    ADD_FAILURE() << "no run-time error";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.code, platform::kFileNotOpen);
  }
  EXPECT_FALSE(std::filesystem::exists(run.hk.dir().File("Hnote.dat")));
}

// planwick opens the screen with "n"; what is typed is in Hnote.dat afterwards and on paper.
TEST(NotesScreen, PlanwickKeepsTheTypedNoteAndPrintsIt) {
  testing::TempDir dir;
  std::filesystem::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", dir.File("HELP.DAT"));
  WriteFile(dir.File("script.txt"),
            "key n\nkey u\ntype Buy milk\nkey Esc\nkey p\nkey Esc\nkey Esc\n");
  const std::string bin = std::string(PW_BUILD_DIR) + "/bin";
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
  const std::string note = ReadFile(dir.File("Hnote.dat"));
  ASSERT_EQ(note.size(), NoteRecord::kSize);
  EXPECT_EQ(note.substr(81 + 1, 8), "Buy milk");
  EXPECT_EQ(note[0], '\0');  // the heading Pwfile made, empty
  const std::string printed = ReadFile(dir.File("printer.txt"));
  EXPECT_EQ(printed.rfind("          Buy milk", 0), 0u) << printed;
  EXPECT_TRUE(HasLine(ReadFile(dir.File("text.log")), kNoteTitle));
}

}  // namespace
}  // namespace pw::notes
