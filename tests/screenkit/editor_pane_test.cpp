/*
 * Runs the text editor, its redraw and its printing against a headless kit and compares the text,
 * the drawing log and the pixels with what is expected. Scripts of keys, typed text and clicks
 * drive EditText, which changes the body passed to it in place. The Edit helper wraps such a run:
 * it draws the pane, edits, finds the cursor on the screen, then redraws to see whether the edit
 * had kept the picture up to date. Text starts at cell 1 of the body, and the helpers turn bodies
 * into short pictures and back.
 */
#include "screenkit/editor_pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "screenkit/events.h"
#include "screenkit/printer.h"
#include "tests/support/headless_kit.h"
#include "tests/support/keeping_printer.h"

namespace pw::screenkit {
namespace {

using testing::HeadlessKit;
using Body = std::array<uint8_t, kBodyCells>;

constexpr int kFieldColour = 15;
constexpr int kFieldTextColour = 1;
constexpr int kMenuBarColour = 3;

// c0 and r0 are the pane's first column and row on the screen, in character cells. The other two
// are each off by one from a plain size: a line holds w - 1 cells, and h is the number of the last
// line counted from 0, so the pane has h + 1 lines.
struct Geometry {
  int c0, r0, w, h;
  int L() const { return w - 1; }
};
// A small pane: 3 lines of 10 cells, its last row is row 5.
constexpr Geometry kSmall{2, 3, 11, 2};
// 18 lines of 54 cells on screen rows 6 to 23.
constexpr Geometry kNotes{8, 6, 55, 17};
// 16 lines of 49 cells on screen rows 9 to 24.
constexpr Geometry kDayNote{9, 9, 50, 15};

// Cells from a picture: '|' goes on to the next line, '.' is code 0, anything else itself.
Body Cells(std::string_view picture, int line_len = kSmall.L()) {
  Body cells{};
  int line = 0, cell = 1;
  for (char ch : picture) {
    if (ch == '|') {
      // Jumps to cell 1 of the next line, leaving the cells skipped at code 0. With lines of 10,
      // "ab|c" puts c in cell 11.
      cell = ++line * line_len + 1;
      continue;
    }
    cells[cell++] = ch == '.' ? 0 : static_cast<uint8_t>(ch);
  }
  return cells;
}

// The first `lines` lines as a picture in the same notation, every line in full.
std::string Picture(const Body& cells, int lines = 5, int line_len = kSmall.L()) {
  std::string out;
  for (int line = 0; line < lines; ++line) {
    if (line > 0) out += '|';
    for (int k = 1; k <= line_len; ++k) {
      const uint8_t c = cells[line * line_len + k];
      out += c == 0 ? '.' : static_cast<char>(c);
    }
  }
  return out;
}

std::string Lines(std::string script) {
  // Semicolons part the steps in the case tables, so a script passed here cannot type one. The Esc
  // added at the end is what makes EditText return.
  std::replace(script.begin(), script.end(), ';', '\n');
  return script + "\nkey Esc\n";
}

int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  // The search resumes one character after each hit, so overlapping matches would count too.
  for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
  return n;
}

// The glyph rows of every cell of the pane, as the screen shows them.
std::vector<uint8_t> PaneGlyphs(HeadlessKit& hk, const Geometry& g) {
  std::vector<uint8_t> out;
  for (int line = 0; line <= g.h; ++line) {
    for (int k = 1; k <= g.L(); ++k) {
      const int x = (g.c0 + k - 1) * 9, y = (g.r0 + line) * 12;
      // A cell is 9 pixels wide and 12 high. The rows read stop at 7, because the cursor's
      // underline lies in row 8 and would make the screen after an edit differ from a plain
      // redraw.
      for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx <= 8; ++dx) out.push_back(hk.Pixel(x + dx, y + dy));
      }
    }
  }
  return out;
}

struct Edited {
  Body body;
  std::string log;
  // Where the cursor was left: its underline is drawn in colour 7 at the end.
  std::vector<std::pair<int, int>> cursor;
  bool screen_shows_text = false;
};

Edited Edit(const Body& start, const std::string& script, const Geometry& g = kSmall) {
  HeadlessKit hk(script);
  Kit& kit = hk.kit();
  // These three colours differ from one another and from 7, the underline's colour, so a pixel's
  // colour tells what was drawn there.
  kit.colours.FieldColour = kFieldColour;
  kit.colours.FieldTextColour = kFieldTextColour;
  kit.colours.MenuBarColour = kMenuBarColour;
  MouseReset(kit);
  Edited out{start, "", {}, false};
  RedrawPane(kit, out.body, g.c0, g.r0, g.w, g.h);
  EditText(kit, out.body, g.c0, g.r0, g.w, g.h, 0);
  for (int line = 0; line <= g.h; ++line) {
    for (int k = 1; k <= g.L(); ++k) {
      // Samples the middle of the cell in the row just below the glyph. This has to come before
      // the second redraw, which paints the cell's background over that row as well. Every cell is
      // looked at, so a cursor left behind at an old place shows up as a second entry.
      if (hk.Pixel((g.c0 + k - 1) * 9 + 4, (g.r0 + line) * 12 + 8) == 7) {
        out.cursor.emplace_back(line, k);
      }
    }
  }
  // What the edit left on the screen is what a full redraw of the text shows.
  const std::vector<uint8_t> shown = PaneGlyphs(hk, g);
  RedrawPane(kit, out.body, g.c0, g.r0, g.w, g.h);
  out.screen_shows_text = shown == PaneGlyphs(hk, g);
  // Taken last, so the log holds the texts of both redraws besides those of the edit.
  out.log = hk.Log();
  return out;
}

TEST(EditText, KeysOnTheSmallPane) {
  struct Case {
    const char* what;
    const char* start;
    const char* script;
    const char* expected;
    // Where the cursor ends: the line counts from 0, the cell q within it from 1.
    int line, q;
  };
  // In the case where pushed-off characters follow the word, seven Rights put the cursor on cell 8
  // of "aaa bbbbxy". Q pushes off y and R pushes off x, which leaves "aaa bbbQRb" with the cursor
  // on cell 10. S overwrites that last b, the word "bbbQRS" moves to a new line, and x and y come
  // after it, latest first. The cursor stands after the S, on cell 7.
  const Case cases[] = {
      {"Esc at once leaves the text", "hello", "", "hello", 0, 1},
      {"typing into an empty note", "", "type abc", "abc", 0, 4},
      {"insert moves the rest of the line on", "abcdef", "key Right;key Right;type X", "abXcdef", 0,
       4},
      {"overwrite replaces", "abcdef", "key Ins;key Right;type XY", "aXYdef", 0, 4},
      {"Ins twice is insert again", "abc", "key Ins;key Ins;type X", "Xabc", 0, 2},
      {"a full line pushes its last character off; Del brings it back", "abcdefghij",
       "type X;key Del", "Xbcdefghij", 0, 2},
      {"Backspace takes back the character pushed off last", "abcdefghij", "type XY;key Backspace",
       "Xabcdefghi", 0, 2},
      {"Del with nothing pushed off leaves a blank at the end", "abc", "key Del", "bc....... ", 0,
       1},
      {"Del at the last cell", "abcdefghij",
       "key Right;key Right;key Right;key Right;key Right;key Right;key Right;key Right;"
       "key Right;key Del",
       "abcdefghi ", 0, 10},
      {"Backspace at the first cell does nothing", "abc", "key Backspace", "abc", 0, 1},
      {"Backspace at column 1 joins the line to the one above", "ab|cde", "key Down;key Backspace",
       "abcde", 0, 3},
      {"what does not fit the line above is lost", "abcdefgh|ijklm|xyz", "key Down;key Backspace",
       "abcdefghij|xyz", 0, 9},
      {"joining onto an empty line", "|cde|f", "key Down;key Backspace", "cde|f", 0, 1},
      {"Tab inserts a blank line, the cursor stays", "abc|def", "key Down;key Right;key Tab",
       "abc|          |def", 1, 2},
      {"Ctrl-D deletes the line, the cursor stays", "abc|def|ghi", "key Down;key Ctrl-D", "abc|ghi",
       1, 1},
      {"Enter in overwrite mode goes to the next line", "abc|def",
       "key Ins;key Right;key Enter;type X", "abc|Xef", 1, 2},
      {"Enter in insert mode splits the line", "abcdef|ghi", "key Right;key Right;key Enter",
       "ab        |cdef....  |ghi", 1, 1},
      {"Enter on the last row only inserts the line after it", "a|b|c|d",
       "key Down;key Down;key Enter", "a|b|c|          |d", 2, 1},
      {"Enter on the last row in overwrite mode", "a|b|c", "key Ins;key Down;key Down;key Enter",
       "a|b|c", 2, 1},
      {"Ctrl-Y blanks the line", "abcdef|ghi", "key Right;key Right;key Ctrl-Y", "          |ghi",
       0, 1},
      {"Down stops at the last row", "", "key Down;key Down;key Down;key Down;key Right", "", 2, 2},
      {"Up stops at the first row and keeps the column", "", "key Right;key Down;key Up;key Up", "",
       0, 2},
      {"Right stops at the last cell", "",
       "key Right;key Right;key Right;key Right;key Right;key Right;key Right;key Right;"
       "key Right;key Right;key Right",
       "", 0, 10},
      {"Left stops at the first cell", "", "key Right;key Left;key Left", "", 0, 1},
      {"the last word wraps onto a new line", "", "type aaaa bbbbbX", "aaaa      |bbbbbX    ", 1,
       7},
      {"the lines that followed move down", "aaaa bbbbb|next",
       "key Right;key Right;key Right;key Right;key Right;key Right;key Right;key Right;"
       "key Right;type X",
       "aaaa      |bbbbX     |next", 1, 6},
      {"a line with no blank does not wrap", "abcdefghij|next",
       "key Right;key Right;key Right;key Right;key Right;key Right;key Right;key Right;"
       "key Right;type X",
       "abcdefghiX|          |next", 1, 1},
      {"what insertions pushed off follows the wrapped word", "aaa bbbbxy",
       "key Right;key Right;key Right;key Right;key Right;key Right;key Right;type QRS",
       "aaa       |bbbQRSxy  ", 1, 7},
      {"blanks pushed off do not follow the wrapped word", "aa bbbb   ",
       "key Right;key Right;key Right;type QQQ;key Right;key Right;key Right;type Z",
       "aa        |QQQbbbZ   ", 1, 8},
      {"wrapping stops at the last row", "||abcdefghij",
       "key Down;key Down;key Right;key Right;key Right;key Right;key Right;key Right;"
       "key Right;key Right;key Right;type X",
       "||abcdefghij|          ", 2, 10},
      {"other function keys are typed as code 0", "abc", "key F5", ".abc", 0, 2},
      {"a left click is ignored", "abc", "click 30 40", "abc", 0, 1},
      {"a right click is typed as code 255", "abc", "click 30 40 right",
       "\xff"
       "abc",
       0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Edited e = Edit(Cells(c.start), Lines(c.script));
    // The expected text goes through Cells too, which fills a short picture out with code 0. Five
    // lines are compared although the pane has three, so text moved below its last row is checked
    // as well.
    EXPECT_EQ(Picture(e.body), Picture(Cells(c.expected)));
    // Cell 0 is no part of the text and must stay untouched.
    EXPECT_EQ(e.body[0], 0);
    EXPECT_EQ(e.cursor, (std::vector<std::pair<int, int>>{{c.line, c.q}}));
    EXPECT_TRUE(e.screen_shows_text);
  }
}

TEST(EditText, ShowsEditAndInsWhileItRunsAndTakesThemAway) {
  const Edited quick = Edit(Cells("hello"), Lines(""));
  EXPECT_EQ(Count(quick.log, "text 505 22 1 EDIT"), 1);
  EXPECT_EQ(Count(quick.log, "text 565 22 1 INS"), 1);

  // Insert mode is on at the start, so three presses turn it off, on and off again. The INS box is
  // drawn at the start and at the second press.
  HeadlessKit hk("key Ins\nkey Ins\nkey Ins\nkey Esc\n");
  Kit& kit = hk.kit();
  kit.colours.MenuBarColour = kMenuBarColour;
  Body body = Cells("hello");
  EditText(kit, body, kSmall.c0, kSmall.r0, kSmall.w, kSmall.h, 4);
  // Insert mode back on draws the box again; off paints over it, a little wider than End does.
  EXPECT_EQ(Count(hk.Log(), "text 565 22 1 INS"), 2);
  EXPECT_EQ(hk.Pixel(607, 25), kMenuBarColour);
  // Points across both boxes, EDIT on the left and INS on the right: the bar's own colour must be
  // back at each of them.
  for (int x : {498, 520, 545, 558, 580, 605}) {
    for (int y : {17, 25, 34}) EXPECT_EQ(hk.Pixel(x, y), kMenuBarColour) << x << "," << y;
  }
  EXPECT_EQ(kit.graph.GetColor(), 0);
}

TEST(EditText, StopsAtThePanesLastRow) {
  struct Case {
    const char* what;
    Geometry g;
    std::string script;
    int last_row;
  };
  std::string downs, enters;
  // Thirty presses are more than either pane has rows, so the cursor has to be stopped by the last
  // row.
  for (int i = 0; i < 30; ++i) {
    downs += "key Down\n";
    enters += "key Enter\n";
  }
  const Case cases[] = {
      {"notes, Down", kNotes, downs, 23},
      {"notes, Enter", kNotes, enters, 23},
      {"day note, Down", kDayNote, downs, 24},
      {"day note, Enter", kDayNote, enters, 24},
      {"notes, wrapping", kNotes, "type " + std::string(1100, 'x') + "\n", 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Body body{};
    const Edited e = Edit(body, c.script + "key Esc\n", c.g);
    // Asserted, since the next line reads the first entry, which would not exist without a cursor.
    ASSERT_EQ(e.cursor.size(), 1u);
    // The last row is r0 + h: 6 + 17 = 23 for the notes and 9 + 15 = 24 for the day note.
    EXPECT_EQ(c.g.r0 + e.cursor[0].first, c.last_row);
    EXPECT_TRUE(e.screen_shows_text);
  }
}

TEST(EditText, WrappingFillsEveryRowAndDropsWhatComesAfterTheLast) {
  const Edited e = Edit(Body{}, "type " + std::string(1100, 'x') + "\nkey Esc\n", kNotes);
  // Every cell of the pane but the very last takes a character; typing at the last cell of the
  // last row takes none.
  const int shown = 18 * 54;
  // 18 lines of 54 make 972 cells, so 971 of the 1100 characters are kept and 129 are dropped.
  EXPECT_EQ(std::count(e.body.begin() + 1, e.body.begin() + shown, 'x'), shown - 1);
  // A blank rather than code 0: the wrap onto the last row inserted a line of blanks there, and
  // typing has pushed them along.
  EXPECT_EQ(e.body[shown], ' ');
  // The same count over the whole body shows that nothing was written below the pane.
  EXPECT_EQ(std::count(e.body.begin(), e.body.end(), 'x'), shown - 1);
  EXPECT_EQ(e.cursor, (std::vector<std::pair<int, int>>{{17, 54}}));
}

TEST(EditText, TextPastTheLastCellIsLostAndFreedCellsAreBlank) {
  // Tab on the first line moves everything one line on: the last line's text is lost.
  Body body{};
  body[1] = 'a';
  // Fills the last ten cells, all of which a shift of one 54-cell line carries past the end.
  for (int i = kLastTextCell - 9; i <= kLastTextCell; ++i) body[i] = 'z';
  Edited e = Edit(body, "key Tab\nkey Esc\n", kNotes);
  // Cell 1 moved on by one line of 54 cells.
  EXPECT_EQ(e.body[55], 'a');
  EXPECT_EQ(std::count(e.body.begin(), e.body.end(), 'z'), 0);
  EXPECT_EQ(std::count(e.body.begin() + 1, e.body.begin() + 55, ' '), 54);

  // Enter in insert mode inserts a line too.
  e = Edit(body, "key Enter\nkey Esc\n", kNotes);
  // The cursor is at the first cell, so the split carries the whole line down and the a lands in
  // cell 55 here too.
  EXPECT_EQ(std::count(e.body.begin(), e.body.end(), 'z'), 0);
  EXPECT_EQ(e.body[55], 'a');

  // Ctrl-D on the first line: the freed end cells become blanks.
  body.fill('q');
  // fill also wrote to cell 0; it goes back to 0 so that the check at the end can show it was left
  // alone.
  body[0] = 0;
  e = Edit(body, "key Ctrl-D\nkey Esc\n", kNotes);
  // Deleting a line moves the rest up by 54 cells, so that many q's are gone and the same number
  // of blanks stand at the end.
  EXPECT_EQ(std::count(e.body.begin() + 1, e.body.end() - 54, 'q'), kLastTextCell - 54);
  EXPECT_EQ(std::count(e.body.end() - 54, e.body.end(), ' '), 54);
  EXPECT_EQ(e.body[0], 0);
}

TEST(RedrawPane, PaintsEveryCellAndLeavesGapCellsEmpty) {
  HeadlessKit hk("");
  Kit& kit = hk.kit();
  kit.colours.FieldColour = kFieldColour;
  kit.colours.FieldTextColour = kFieldTextColour;
  Body body{};
  body.fill('b');
  body[1] = 'a';
  body[2] = kGapCell;
  RedrawPane(kit, body, kNotes.c0, kNotes.r0, kNotes.w, kNotes.h);
  const std::string log = hk.Log();
  // One text for each of the 972 cells except the gap cell, whose background is painted without a
  // character.
  EXPECT_EQ(Count(log, "text "), 18 * 54 - 1);
  EXPECT_EQ(Count(log, "text 72 72 1 a\n"), 1);
  // Column 8 + 53 times 9 gives x = 549, and row 6 + 17 times 12 gives y = 276.
  EXPECT_EQ(Count(log, "text 549 276 1 b\n"), 1);  // line 17, cell 54
  EXPECT_EQ(Count(log, "text 81 72 "), 0);
  int ink = 0;
  for (int y = 72; y <= 81; ++y) {
    for (int x = 81; x <= 89; ++x) {
      EXPECT_EQ(hk.Pixel(x, y), kFieldColour);
    }
    for (int x = 72; x <= 80; ++x) ink += hk.Pixel(x, y) == kFieldTextColour;
  }
  EXPECT_GT(ink, 0);
  // Nothing is painted past the pane.
  EXPECT_EQ(hk.Pixel(558, 100), 0);
  // Row 288 is the first below the pane, (6 + 18) * 12, as column 558 is the first to its right,
  // (8 + 54) * 9.
  EXPECT_EQ(hk.Pixel(100, 288), 0);
}

TEST(PrintPane, PrintsEachLineAfterTenBlanksWithTheRawCodes) {
  struct Case {
    Geometry g;
    int lines;
  };
  for (const Case& c : {Case{kNotes, 18}, Case{kDayNote, 16}}) {
    HeadlessKit hk("");
    Kit& kit = hk.kit();
    std::string printed;
    kit.printer = std::make_unique<testing::KeepingPrinter>(&printed);
    Body body{};
    // Neither 54 nor 49 is a multiple of the 26 letters, so neighbouring lines begin with
    // different letters and a line read from the wrong cell would show.
    for (int i = 1; i <= kLastTextCell; ++i) body[i] = static_cast<uint8_t>('A' + i % 26);
    // Code 0 and the gap code must reach the printer unchanged, not as blanks.
    body[2] = 0;
    body[3] = kGapCell;
    PrintPane(kit, body, c.g.c0, c.g.r0, c.g.w, c.g.h);
    std::string expected;
    for (int line = 0; line < c.lines; ++line) {
      expected += std::string(10, ' ');
      for (int k = 1; k <= c.g.L(); ++k) expected += static_cast<char>(body[line * c.g.L() + k]);
      expected += "\r\n";
    }
    EXPECT_EQ(printed, expected);
  }
}

TEST(EditText, BadGeometryNeitherCrashesNorTouchesTheText) {
  // The widths 1 and 0 give lines of 0 and -1 cells, and a height of -1 gives no lines at all. The
  // typed text must then go nowhere, and Esc must still end the edit.
  for (const Geometry& g : {Geometry{0, 0, 1, 3}, Geometry{0, 0, 0, 3}, Geometry{0, 0, 20, -1}}) {
    HeadlessKit hk("type abc\nkey Esc\n");
    Body body = Cells("hello");
    EditText(hk.kit(), body, g.c0, g.r0, g.w, g.h, 0);
    RedrawPane(hk.kit(), body, g.c0, g.r0, g.w, g.h);
    EXPECT_EQ(body, Cells("hello"));
  }
  // A pane larger than the text keeps its lines within the text.
  Body body{};
  std::string script;
  for (int i = 0; i < 40; ++i) script += "key Down\n";
  HeadlessKit hk(script + "type abc\nkey Tab\nkey Tab\nkey Esc\n");
  EditText(hk.kit(), body, 0, 0, 71, 40, 0);
  EXPECT_EQ(Picture(body, 2, 70).substr(0, 3), "...");
  EXPECT_EQ(body[20 * 70 + 1], ' ');  // the last whole line of the text, blanked by Tab
  // Each Tab moves the typed letters 70 cells on, from 1401 to 1471 and then 1541.
  EXPECT_EQ(std::count(body.begin(), body.end(), 'a'), 0);  // moved past the last cell
}

}  // namespace
}  // namespace pw::screenkit
