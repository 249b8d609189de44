// The text editor's step from rows: the state before, one event, the state after and what the
// pane shows. The pane has 3 lines of 10 cells.
#include "screenkit/editor_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/pc_keys.h"
#include "tests/support/rule_rows.h"

namespace pw::screenkit {

// How a failing row names a drawing; '.' stands for code 0.
std::ostream& operator<<(std::ostream& os, const PaneDraw& d) {
  // Indexed by the kind's numeric value, so the names must stay in the order of the enumerators.
  static constexpr const char* kKinds[] = {"cells", "pane", "ins on", "ins off"};
  os << kKinds[static_cast<int>(d.kind)];
  // The other kinds are fully named by the word alone; line, cell and codes are printed just for
  // cells.
  if (d.kind != PaneDraw::Kind::kCells) return os;
  std::string codes = d.codes;
  std::replace(codes.begin(), codes.end(), '\0', '.');
  return os << " of line " << d.line << " from " << d.from << " '" << codes << "'";
}

namespace {

using testing::ClickAt;
using testing::Ext;
using testing::Key;

constexpr Pane kPane{2, 3, 10, 3};
// This is the number of cells itself, not one more than it.
constexpr int kL = kPane.line_len;

// The text in a row: `text` from cell 1 on, '|' going on to the next line and '.' standing
// for code 0; `end` in the text's last cells; every other cell 0.
struct E {
  // The defaults describe an empty text with the cursor on its first cell, insert mode on and
  // nothing pushed off. Rows fill the fields by position, so their order matters, and a row stops
  // at the last field that differs from its default.
  std::string text = "";
  int line = 0;
  int q = 1;
  bool insert = true;
  std::string overflow = "";  // latest last
  std::string end = "";

  EditorState State() const {
    EditorState s;
    int line_no = 0, cell = 1;
    for (const char ch : text) {
      if (ch == '|') {
        // A '|' before the line is full leaves the cells between at code 0: in "ab|c" the c goes
        // to cell 11.
        cell = ++line_no * kL + 1;
        continue;
      }
      // at() makes a picture that runs past the body throw instead of writing outside it.
      s.body.at(static_cast<size_t>(cell++)) = ch == '.' ? 0 : static_cast<uint8_t>(ch);
    }
    // Lines up with the end of the body, so ten characters fill its last ten cells whatever the
    // text before them.
    std::copy(end.begin(), end.end(), s.body.end() - static_cast<long>(end.size()));
    s.line = line;
    s.q = q;
    s.insert = insert;
    s.overflow.assign(overflow.begin(), overflow.end());
    return s;
  }
};

// The first five lines and the last one, the cursor, the mode and the overflow list.
std::string Describe(const EditorState& s) {
  // Takes the number of a line's first cell and returns its ten cells, with code 0 as '.', so that
  // it can be told from a blank.
  auto line_text = [&](int first) {
    std::string out;
    for (int i = first; i < first + kL; ++i) {
      const uint8_t c = s.body[static_cast<size_t>(i)];
      out += c == 0 ? '.' : static_cast<char>(c);
    }
    return out;
  };
  std::string out;
  for (int line = 0; line < 5; ++line) out += line_text(kPane.LineStart(line)) + "|";
  // The last ten cells of the text are shown because deleting and inserting lines changes them:
  // blanks come in there, or text is lost.
  out += "...|" + line_text(kLastTextCell - kL + 1);
  out += " at " + std::to_string(s.line) + "," + std::to_string(s.q);
  out += s.insert ? " ins" : " over";
  out += " overflow '" + std::string(s.overflow.begin(), s.overflow.end()) + "'";
  return out;
}

PaneDraw Cells(int line, int from, std::string codes) {
  // Rows write code 0 as '.', as E does, while the drawing carries the real code.
  std::replace(codes.begin(), codes.end(), '.', '\0');
  return {PaneDraw::Kind::kCells, line, from, codes};
}
const PaneDraw kWholePane{PaneDraw::Kind::kPane, 0, 1, {}};
const PaneDraw kInsOn{PaneDraw::Kind::kInsOn, 0, 1, {}};
const PaneDraw kInsOff{PaneDraw::Kind::kInsOff, 0, 1, {}};

struct Row {
  const char* what;
  E before;
  InputState event;
  E after;
  std::vector<PaneDraw> draw;
  // Rows that expect the step to be handled leave this out; just the ignored click and Esc name
  // another outcome.
  EditorOutcome outcome = EditorOutcome::kHandled;
};

void Check(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Every row builds its own state before the step, so rows do not depend on one another or on
    // their order.
    const EditorStep step = StepEditor(kPane, row.before.State(), row.event);
    // Compared as text first, so that a failure can be read.
    EXPECT_EQ(Describe(step.state), Describe(row.after.State()));
    // Covers the cells that Describe leaves out, between the fifth line and the last ten cells.
    EXPECT_TRUE(step.state == row.after.State());
    // The order of the drawings counts as well as their content, since a later one may paint over
    // an earlier one.
    EXPECT_EQ(step.draw, row.draw);
    EXPECT_EQ(step.outcome, row.outcome);
  }
}

InputState Scan(uint8_t scan) {
  return Ext(scan);
}
// Ten blanks, which is not the same as ten cells of code 0. Lines that the editor inserts or frees
// hold blanks.
const std::string kBlankLine(kL, ' ');

// Inserting gives two drawings: the line from the cursor on after the shift, then the new
// character. With "abcdef" and the cursor on cell 3, the shift copies c to f one cell on and
// leaves the old c in place, so "ccdef..." is painted before X covers cell 3. On a full line the
// last character goes to the overflow list, which holds at most kLastTextCell characters; once it
// is full the newcomer is dropped and the list stays as it was. Overwriting paints one cell and
// pushes nothing off.
TEST(EditorStep, Typing) {
  Check({
      {"into an empty note: the line is painted before the character goes in",
       {""},
       Key('a'),
       {"a", 0, 2},
       {Cells(0, 1, ".........."), Cells(0, 1, "a")}},
      {"insert moves the rest of the line on",
       {"abcdef", 0, 3},
       Key('X'),
       {"abXcdef", 0, 4},
       {Cells(0, 3, "ccdef..."), Cells(0, 3, "X")}},
      {"a full line pushes its last character off",
       {"abcdefghij", 0, 1},
       Key('X'),
       {"Xabcdefghi", 0, 2, true, "j"},
       {Cells(0, 1, "aabcdefghi"), Cells(0, 1, "X")}},
      {"a blank pushed off is kept too",
       {"abcdefghi ", 0, 9, true, "j"},
       Key('X'),
       {"abcdefghXi", 0, 10, true, "j "},
       {Cells(0, 9, "ii"), Cells(0, 9, "X")}},
      {"what is pushed past the list's room is dropped",
       {"abcdefghij", 0, 1, true, std::string(kLastTextCell, 'o')},
       Key('X'),
       {"Xabcdefghi", 0, 2, true, std::string(kLastTextCell, 'o')},
       {Cells(0, 1, "aabcdefghi"), Cells(0, 1, "X")}},
      {"overwrite replaces the character and paints its cell alone",
       {"abcdef", 0, 2, false},
       Key('X'),
       {"aXcdef", 0, 3, false},
       {Cells(0, 2, "X")}},
      {"the cell before the last",
       {"", 1, 9, false},
       Key('X'),
       {"|........X", 1, 10, false},
       {Cells(1, 9, "X")}},
      {"another function key is typed as code 0",
       {"abc"},
       Scan(platform::kScanF10),
       {".abc", 0, 2},
       {Cells(0, 1, "aabc......"), Cells(0, 1, ".")}},
      {"a right click is typed as code 255",
       {"abc", 0, 1, false},
       ClickAt(30, 40, 2),
       {"\xff"
        "bc",
        0, 2, false},
       {Cells(0, 1, "\xff")}},
      {"a left click does nothing, not even to the cursor",
       {"abc", 1, 4},
       ClickAt(30, 40),
       {"abc", 1, 4},
       {},
       EditorOutcome::kIgnored},
      {"Esc leaves",
       {"abc", 1, 4, false, "x"},
       Key(kKeyEsc),
       {"abc", 1, 4, false, "x"},
       {},
       EditorOutcome::kLeave},
      {"Ins turns insert mode off",
       {"abc"},
       Scan(platform::kScanIns),
       {"abc", 0, 1, false},
       {kInsOff}},
      {"and on again", {"abc", 0, 1, false}, Scan(platform::kScanIns), {"abc"}, {kInsOn}},
  });
}

// A move gives no drawing. The overflow list belongs to the line being typed on, so a move to
// another row empties it, while Up on the first row and Down on the last change nothing and keep
// it.
TEST(EditorStep, CursorAtTheEdges) {
  Check({
      {"Right", {"", 0, 9}, Scan(platform::kScanRight), {"", 0, 10}, {}},
      {"Right stops at the last cell", {"", 0, 10}, Scan(platform::kScanRight), {"", 0, 10}, {}},
      {"Left", {"", 0, 2}, Scan(platform::kScanLeft), {"", 0, 1}, {}},
      {"Left stops at the first cell", {"", 0, 1}, Scan(platform::kScanLeft), {"", 0, 1}, {}},
      {"Down keeps the column and forgets what was pushed off",
       {"", 1, 4, true, "x"},
       Scan(platform::kScanDown),
       {"", 2, 4},
       {}},
      {"Down stops at the last row, the list kept",
       {"", 2, 4, true, "x"},
       Scan(platform::kScanDown),
       {"", 2, 4, true, "x"},
       {}},
      {"Up", {"", 1, 4, true, "x"}, Scan(platform::kScanUp), {"", 0, 4}, {}},
      {"Up stops at the first row, the list kept",
       {"", 0, 4, true, "x"},
       Scan(platform::kScanUp),
       {"", 0, 4, true, "x"},
       {}},
  });
}

// Del and Backspace refill the last cell from the end of the overflow list, or with a blank if it
// is empty: with "kj" the j comes back and k remains. Backspace at cell 1 joins the line to the
// one above, just after that line's last character that is neither blank nor code 0. "abcdefgh"
// has two cells free, so of "ijklm" only "ij" fits and the cursor goes to cell 9. A full line is
// joined at cell 10, where k replaces j. The joined line is then removed, which moves the rest up
// and leaves ten blanks at the text's end.
TEST(EditorStep, DeleteAndBackspace) {
  Check({
      {"Del brings back the character pushed off last",
       {"Xabcdefghi", 0, 1, true, "kj"},
       Scan(platform::kScanDel),
       {"abcdefghij", 0, 1, true, "k"},
       {Cells(0, 1, "abcdefghij")}},
      {"Del with nothing pushed off leaves a blank in the last cell",
       {"abc"},
       Scan(platform::kScanDel),
       {"bc....... "},
       {Cells(0, 1, "bc....... ")}},
      {"Del at the last cell",
       {"abcdefghij", 0, 10},
       Scan(platform::kScanDel),
       {"abcdefghi ", 0, 10},
       {Cells(0, 10, " ")}},
      {"Backspace closes the gap left of the cursor",
       {"abc", 0, 3},
       Key(kKeyBackspace),
       {"ac....... ", 0, 2},
       {Cells(0, 2, "c....... ")}},
      {"Backspace takes back the character pushed off last",
       {"XYabcdefgh", 0, 3, true, "ji"},
       Key(kKeyBackspace),
       {"Xabcdefghi", 0, 2, true, "j"},
       {Cells(0, 2, "abcdefghi")}},
      {"Backspace at the text's first cell does nothing", {"abc"}, Key(kKeyBackspace), {"abc"}, {}},
      {"Backspace at column 1 joins the line to the one above",
       {"ab|cde|f", 1, 1},
       Key(kKeyBackspace),
       {"abcde|f", 0, 3, true, "", kBlankLine},
       {kWholePane}},
      {"what does not fit the line above is lost",
       {"abcdefgh|ijklm|xyz", 1, 1},
       Key(kKeyBackspace),
       {"abcdefghij|xyz", 0, 9, true, "", kBlankLine},
       {kWholePane}},
      {"a full line above has its last cell written over",
       {"abcdefghij|kl", 1, 1},
       Key(kKeyBackspace),
       {"abcdefghik", 0, 10, true, "", kBlankLine},
       {kWholePane}},
      {"blanks at the end of the line above count as free",
       {"ab   |cd", 1, 1},
       Key(kKeyBackspace),
       {"abcd", 0, 3, true, "", kBlankLine},
       {kWholePane}},
      {"joining onto an empty line",
       {"|cde|f", 1, 1},
       Key(kKeyBackspace),
       {"cde|f", 0, 1, true, "", kBlankLine},
       {kWholePane}},
  });
}

// Control keys arrive as the letter's place in the alphabet: 4 is Ctrl-D and 25 is Ctrl-Y.
// Splitting "abcdef" at cell 3 moves cells 3 to 10 to the new line, the codes 0 among them, and
// puts blanks in the two cells left over there and in the eight emptied above. On the pane's last
// row Enter just inserts a line below it, out of sight, so nothing is drawn and the overflow list
// is kept.
TEST(EditorStep, Lines) {
  Check({
      {"Tab inserts a blank line, the cursor stays",
       {"abc|def", 1, 2},
       Key(kKeyTab),
       {"abc|          |def", 1, 2},
       {kWholePane}},
      {"Tab loses what passes the text's last cell",
       {"abc", 0, 1, true, "", "zzzzzzzzzz"},
       Key(kKeyTab),
       {"          |abc"},
       {kWholePane}},
      {"Ctrl-D deletes the line, the freed end cells become blanks",
       {"abc|def|ghi", 1, 1},
       Key(4),
       {"abc|ghi", 1, 1, true, "", kBlankLine},
       {kWholePane}},
      {"Ctrl-Y blanks the line and goes to its first cell",
       {"abcdef|ghi", 0, 3},
       Key(25),
       {"          |ghi"},
       {Cells(0, 1, kBlankLine)}},
      {"Enter in overwrite mode goes to the next line",
       {"abc|def", 0, 2, false},
       Key(kKeyEnter),
       {"abc|def", 1, 1, false},
       {}},
      {"not from the last row", {"abc", 2, 2, false}, Key(kKeyEnter), {"abc", 2, 2, false}, {}},
      {"Enter in insert mode splits the line and forgets what was pushed off",
       {"abcdef|ghi", 0, 3, true, "x"},
       Key(kKeyEnter),
       {"ab        |cdef....  |ghi", 1, 1},
       {kWholePane}},
      {"on the last row it only inserts the line after it",
       {"a|b|c|d", 2, 1, true, "x"},
       Key(kKeyEnter),
       {"a|b|c|          |d", 2, 1, true, "x"},
       {}},
  });
}

// At the last cell the typed character replaces what stands there, then the last word moves to an
// inserted line. From "aa bbbbbQR" the S takes the place of R and "bbbbbQS" moves down; of the
// list "zyxw" the w, x and y follow, latest first, and z finds no room. The cursor ends just after
// the typed character, on cell 8, and the list is empty. Without a blank in the line no word
// moves, and the cursor goes to cell 1 of the inserted line. On the last row the character is
// refused and the cursor stays, yet a blank line is still inserted below.
TEST(EditorStep, WordWrap) {
  Check({
      {"the last word goes on to a new line",
       {"aaaa bbbbb|next", 0, 10},
       Key('X'),
       {"aaaa      |bbbbX     |next", 1, 6},
       {kWholePane}},
      {"a line without a blank does not wrap",
       {"abcdefghij|next", 0, 10},
       Key('X'),
       {"abcdefghiX|          |next", 1, 1},
       {kWholePane}},
      {"what was pushed off follows the word as far as the line has room",
       {"aa bbbbbQR", 0, 10, true, "zyxw"},
       Key('S'),
       {"aa        |bbbbbQSwxy", 1, 8},
       {kWholePane}},
      {"blanks pushed off do not follow",
       {"aa bbbbbQR", 0, 10, true, "  "},
       Key('S'),
       {"aa        |bbbbbQS   ", 1, 8},
       {kWholePane}},
      {"in overwrite mode too",
       {"aaaa bbbbb", 0, 10, false},
       Key('X'),
       {"aaaa      |bbbbX     ", 1, 6, false},
       {kWholePane}},
      {"a full pane takes no character at the last row's last cell",
       {"||abcdefghij", 2, 10},
       Key('X'),
       {"||abcdefghij|          ", 2, 10},
       {}},
  });
}

}  // namespace
}  // namespace pw::screenkit
