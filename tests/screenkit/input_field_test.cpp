/*
 * Runs InputField and the selection bar on a headless kit and checks both the results and the
 * screen. A key script goes in; out come the field's text, its exit codes and the text log, from
 * which FieldShown rebuilds the visible row for comparison with the text. To look at the cursor, a
 * test lets the script run out while the field still waits; the Halt thrown then leaves the screen
 * as it stood. The selection bar is checked by single pixels of its outline.
 */
#include "screenkit/input_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "platform/cp437.h"
#include "platform/platform.h"
#include "screenkit/primitives.h"
#include "screenkit/selection_bar.h"
#include "tests/support/headless_kit.h"

namespace pw::screenkit {
namespace {

using testing::HeadlessKit;

constexpr int kFieldColour = 15;
constexpr int kFieldTextColour = 1;
constexpr int kC0 = 10;
constexpr int kY = 100;

// The field's cells in the field colour, as the calling screens draw them.
void PaintField(Kit& kit, int max_len) {
  // The box is 10 rows high: 8 for the text, then row kY + 8, where the cursor shows. It also
  // reaches past the last cell: for max_len 10 it spans x 80 to 169, the text 80 to 159.
  FillBox(kit, kC0 * 8, kY, (kC0 + max_len) * 8 + 9, kY + 9, 0, kFieldColour, 1);
}

std::string Lines(std::string script) {
  // A semicolon stands for a line end, so a script passed through here cannot type one.
  std::replace(script.begin(), script.end(), ';', '\n');
  return script + "\n";
}

// The character last drawn in each cell of the field's row, from the text log.
std::string FieldShown(const std::string& log, int max_len) {
  // Keyed by pixel x: a later line for the same cell replaces the earlier one, which leaves the
  // state after the last redraw.
  std::map<int, char> at;
  std::istringstream in(log);
  std::string line;
  const std::string prefix = "text ";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::istringstream fields(line.substr(prefix.size()));
    int x = 0, y = 0, colour = 0;
    fields >> x >> y >> colour;
    if (y != kY || line.size() < 1) continue;
    // The log holds the character as UTF-8; the field holds its code page 437 byte.
    std::string drawn;
    // std::ws skips blanks, so a drawn blank leaves this string empty, and an empty string is read
    // as ' ' below.
    std::getline(fields >> std::ws, drawn);
    size_t pos = 0;
    const int32_t code_point = drawn.empty() ? ' ' : platform::NextUtf8(drawn, pos);
    at[x] = static_cast<char>(platform::UnicodeToCp437(static_cast<char32_t>(code_point), true));
  }
  std::string shown;
  for (int i = 0; i < max_len; ++i) {
    const auto it = at.find((kC0 + i) * 8);
    shown += it == at.end() ? '?' : it->second;
  }
  return shown;
}

struct Result {
  FieldState field;
  std::string shown;
  std::string log;
};

// Draws the field with its initial text, as the calling screens do, then edits it.
Result EditField(const std::string& initial, int max_len, const std::string& script) {
  HeadlessKit hk(script);
  Kit& kit = hk.kit();
  kit.colours.FieldColour = kFieldColour;
  kit.colours.FieldTextColour = kFieldTextColour;
  std::string padded = initial;
  // resize pads a short text and cuts a long one to the field's width. The loop then draws one
  // character per call, because FieldShown takes a single character from each log line.
  padded.resize(static_cast<size_t>(max_len), ' ');
  for (int i = 0; i < max_len; ++i) kit.graph.OutTextXY((kC0 + i) * 8, kY, padded.substr(i, 1));
  Result r;
  r.field.ExitKey = 99;  // cleared by the field
  r.field.ExitExtKey = 99;
  InputField(kit, r.field, kC0, kY, max_len, initial);
  r.log = hk.Log();
  r.shown = FieldShown(r.log, max_len);
  return r;
}

TEST(InputField, Keys) {
  struct Case {
    const char* what;
    const char* initial;
    int max_len;
    const char* script;
    // A std::string, since one expected text ends in a zero byte, which a plain C string would
    // lose.
    std::string expected;
    // One of the two is nonzero in each row: Enter gives 13 and 0, while Up gives 0 and its
    // extended code 72.
    int exit_key, exit_ext;
  };
  // Some rows by index: a full field has its cursor on the last character, index 9, so Backspace
  // takes index 8, the i. With limit 5, typing stops once the index reaches 4, after four
  // characters. Del adds a blank at the end to keep the length, where Backspace shortens the text.
  // In "abcdefghi", X goes in at 8 and pushes i to 9; Y then goes in at 8, X moves to 9 and i
  // drops out.
  const Case cases[] = {
      {"Enter at once returns the initial text", "hello", 10, "key Enter", "hello", 13, 0},
      {"Enter at once keeps a text that fills the field", "abcdefghij", 10, "key Enter",
       "abcdefghij", 13, 0},
      {"typing appends", "ab", 10, "type cd;key Enter", "abcd", 13, 0},
      {"typing stops where the insertion index reaches the limit", "", 5, "type abcdefg;key Enter",
       "abcd", 13, 0},
      {"Backspace at the start column does nothing", "", 10, "key Backspace;key Enter", "", 13, 0},
      {"Backspace takes the last character", "abc", 10, "key Backspace;key Enter", "ab", 13, 0},
      {"Backspace on a full field takes the one before the cursor", "abcdefghij", 10,
       "key Backspace;key Enter", "abcdefghj", 13, 0},
      {"moved left twice, typing inserts", "abcde", 10, "key Left;key Left;type X;key Enter",
       "abcXde", 13, 0},
      {"Right after Left only moves back", "abcde", 10, "key Left;key Left;key Right;key Enter",
       "abcde", 13, 0},
      {"Right at the end types a blank", "abc", 10, "key Right;key Enter", "abc ", 13, 0},
      {"Backspace after moving left", "abcde", 10, "key Left;key Left;key Backspace;key Enter",
       "abde", 13, 0},
      {"Del blanks the character and closes up; the length stays", "abcde", 10,
       "key Left;key Left;key Del;key Enter", "abce ", 13, 0},
      {"Del at the start column does nothing", "abc", 10,
       "key Left;key Left;key Left;key Del;key Enter", "abc", 13, 0},
      {"Left stops at the start column", "ab", 10, "key Left;key Left;key Left;type X;key Enter",
       "Xab", 13, 0},
      {"inserting into a full field drops the last character, never passes the limit", "abcdefghi",
       10, "key Left;type X;key Left;type Y;key Enter", "abcdefghYX", 13, 0},
      {"Ins and F1 are ignored", "ab", 10, "key Ins;key F1;key Enter", "ab", 13, 0},
      {"other function keys are typed as code 0", "ab", 10, "key F2;key Enter",
       std::string("ab\0", 3), 13, 0},
      {"Esc", "abc", 10, "type d;key Esc", "abcd", 27, 0},
      {"Up", "abc", 10, "key Up", "abc", 0, 72},
      {"Down", "abc", 10, "key Down", "abc", 0, 80},
      {"PgUp", "abc", 10, "key PgUp", "abc", 0, 73},
      {"PgDn", "abc", 10, "key PgDn", "abc", 0, 81},
      {"keypad 8 is Up", "abc", 10, "key KP8", "abc", 0, 72},
      {"keypad 2 is Down", "abc", 10, "key KP2", "abc", 0, 80},
      {"keypad 9 is PgUp", "abc", 10, "key KP9", "abc", 0, 73},
      {"keypad 3 is PgDn", "abc", 10, "key KP3", "abc", 0, 81},
      {"keypad 4 and 6 are Left and Right", "abcde", 10, "key KP4;key KP4;key KP6;type X;key Enter",
       "abcdXe", 13, 0},
      {"keypad 0 is Ins", "ab", 10, "key KP0;key Enter", "ab", 13, 0},
      {"keypad 5 is typed", "ab", 10, "key KP5;key Enter", "ab5", 13, 0},
      {"an initial text longer than the limit is cut", "abcdefghijkl", 10, "key Enter",
       "abcdefghij", 13, 0},
      {"a script's UTF-8 text types each character as its code page 437 key", "", 10,
       "type Mar\xC3\xAD"
       "a \xC3\x87\xC3\xA9;key Enter",
       "Mar\xA1"
       "a \x80\x82",
       13, 0},
      {"a byte that starts no UTF-8 character is typed as it is", "", 10,
       "type Mar\xA1"
       "a;key Enter",
       "Mar\xA1"
       "a",
       13, 0},
      {"a character the code page has no form for gives no key", "", 10,
       "type 5\xE2\x82\xAC;key Enter", "5", 13, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string& expected = c.expected;
    const Result r = EditField(c.initial, c.max_len, Lines(c.script));
    EXPECT_EQ(r.field.FieldText, expected);
    EXPECT_EQ(r.field.ExitKey, c.exit_key);
    EXPECT_EQ(r.field.ExitExtKey, c.exit_ext);
    // The screen shows the field text; the rest of the field stays blank.
    std::string padded = expected;
    // A cell emptied by Backspace must have been redrawn as a blank, or its old character would
    // still be in shown.
    padded.resize(static_cast<size_t>(c.max_len), ' ');
    std::replace(padded.begin(), padded.end(), '\0', ' ');
    EXPECT_EQ(r.shown, padded);
  }
}

TEST(InputField, CursorStartsAfterTheTextOrOnTheLastCharacterOfAFullField) {
  struct Case {
    const char* initial;
    int max_len;
    int cursor_cell;
  };
  // The cell is the text's length, held to max_len - 1: 3 for "abc", 9 for ten characters in a
  // field of ten.
  for (const Case& c : {Case{"abc", 10, 3}, Case{"abcdefghij", 10, 9}, Case{"", 10, 0}}) {
    SCOPED_TRACE(c.initial);
    HeadlessKit hk("");  // the script ends while the field waits
    Kit& kit = hk.kit();
    kit.colours.FieldColour = kFieldColour;
    kit.colours.FieldTextColour = kFieldTextColour;
    FieldState field;
    EXPECT_THROW(InputField(kit, field, kC0, kY, c.max_len, c.initial), platform::Halt);
    // Row kY + 8 lies just below the 8-row glyphs, so the text itself cannot colour the probed
    // pixel.
    for (int i = 0; i < c.max_len; ++i) {
      EXPECT_EQ(hk.Pixel((kC0 + i) * 8 + 4, kY + 8) == kFieldTextColour, i == c.cursor_cell) << i;
    }
  }
}

TEST(InputField, MovedCursorIsDrawnInColourZeroAndErasedOnLeaving) {
  HeadlessKit hk("key Left\n");
  Kit& kit = hk.kit();
  kit.colours.FieldColour = kFieldColour;
  kit.colours.FieldTextColour = kFieldTextColour;
  // Painted first, because a cursor in colour 0 could not be told from a black background.
  PaintField(kit, 10);
  FieldState field;
  EXPECT_THROW(InputField(kit, field, kC0, kY, 10, "abc"), platform::Halt);
  // Left moves the cursor from cell 3 to cell 2, and cell 3 must be back in the field colour.
  EXPECT_EQ(hk.Pixel((kC0 + 2) * 8 + 4, kY + 8), 0);
  EXPECT_EQ(hk.Pixel((kC0 + 3) * 8 + 4, kY + 8), kFieldColour);

  HeadlessKit done("key Left\nkey Enter\n");
  done.kit().colours.FieldColour = kFieldColour;
  PaintField(done.kit(), 10);
  InputField(done.kit(), field, kC0, kY, 10, "abc");
  for (int i = 0; i < 10; ++i) EXPECT_NE(done.Pixel((kC0 + i) * 8 + 4, kY + 8), 0) << i;
}

TEST(InputField, BadArgumentsAreKeptWithinTheField) {
  struct Case {
    int max_len;
    const char* script;
    size_t max_result;
  };
  // Each round types 90 characters and steps left 90 times, more than the 80 that the field may
  // hold; 200 pairs of Right and Del then push at the other end. The cases below hold pointers
  // into this string, so it must outlive them.
  const std::string many_lefts_and_typing = [] {
    std::string s;
    for (int round = 0; round < 3; ++round) {
      s += "type " + std::string(90, 'x') + "\n";
      for (int i = 0; i < 90; ++i) s += "key Left\n";
    }
    for (int i = 0; i < 200; ++i) s += "key Right\nkey Del\n";
    return s + "key Enter\n";
  }();
  for (const Case& c :
       {Case{200, many_lefts_and_typing.c_str(), 80}, Case{0, "type abc\nkey Enter\n", 1},
        Case{80, many_lefts_and_typing.c_str(), 80}}) {
    HeadlessKit hk(c.script);
    FieldState field;
    InputField(hk.kit(), field, 0, kY, c.max_len, std::string(100, 'y'));
    EXPECT_LE(field.FieldText.size(), c.max_result);
    // 13 shows that Enter ended the edit.
    EXPECT_EQ(field.ExitKey, 13);
  }
}

TEST(SelectionBar, DrawsMovesAndErases) {
  struct Case {
    int gap;
    int step;
  };
  // The step is the bar's height plus twice the gap: 16 + 2 * 0 = 16 and 16 + 2 * 1 = 18.
  for (const Case& c : {Case{0, 16}, Case{1, 18}}) {
    SCOPED_TRACE(c.gap);
    HeadlessKit hk("");
    Kit& kit = hk.kit();
    SelectionBar bar;
    SelBarInit(kit, bar, 98, 65, 474, 14, 9, 16, c.gap);
    EXPECT_EQ(kit.graph.GetColor(), 0);
    EXPECT_EQ(hk.Pixel(98, 65), 14);
    EXPECT_EQ(hk.Pixel(98 + 474, 65 + 16), 14);
    EXPECT_EQ(hk.Pixel(300, 70), 0);  // an outline, not a filled box

    SelBarDown(kit, bar);
    const int y = 65 + c.step;
    EXPECT_EQ(bar.y, y);
    EXPECT_EQ(hk.Pixel(98, 65), 9);  // the old place drawn in the erase colour
    // With gap 0 the old bottom edge and the new top edge share row 81, so the erase must come
    // before the draw, or this pixel would be 9.
    EXPECT_EQ(hk.Pixel(98, y), 14);
    EXPECT_EQ(hk.Pixel(98 + 474, y + 16), 14);
    EXPECT_EQ(kit.graph.GetColor(), 0);

    SelBarUp(kit, bar);
    EXPECT_EQ(bar.y, 65);
    EXPECT_EQ(hk.Pixel(98, 65), 14);
    EXPECT_EQ(hk.Pixel(98 + 474, y + 16), 9);
  }
}

}  // namespace
}  // namespace pw::screenkit
