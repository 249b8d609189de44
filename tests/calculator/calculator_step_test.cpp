// The calculator's step from rows: the state before, one event, the state after and what the
// display shows.
#include "calculator/calculator_step.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/rule_rows.h"

namespace pw::calculator {

// How a failing row names a drawing.
std::ostream& operator<<(std::ostream& os, const DisplayDraw& d) {
  // Indexed by the numeric value of the kind, so the names must stand in the order of the enum.
  static constexpr const char* kKinds[] = {"entry", "value", "error", "blank"};
  os << kKinds[static_cast<int>(d.kind)];
  if (!d.text.empty()) os << " '" << d.text << "'";
  if (d.sign != kNoOp) os << ' ' << d.sign;
  return os;
}

namespace {

using screenkit::InputState;
using testing::ClickAt;
using testing::Ext;
using testing::Key;

// A value written as a decimal, or a product of decimals ("4294967296*4294967296"), with an
// optional "-" in front.
Real48 R(std::string_view text) {
  // Only one sign is taken, in front of the whole product; it is applied at the end by subtracting
  // from zero.
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  Real48 value = ReadDecimal("1");
  // Each turn multiplies in the factor before the next star, and the line after the loop takes the
  // last one. For "4294967296*4294967296" the value goes from 1 to 2^32 in the loop and to 2^64
  // after it. The results are dereferenced unchecked, so a row must not write a product that is
  // out of range.
  for (size_t star; (star = text.find('*')) != std::string_view::npos;) {
    value = *Multiply(value, ReadDecimal(text.substr(0, star)));
    text.remove_prefix(star + 1);
  }
  value = *Multiply(value, ReadDecimal(text));
  return negative ? *Subtract(Real48{}, value) : value;
}

// The state in a row: what a row leaves out is as a fresh opening has it.
struct S {
  // Numbers are kept as text in the form R reads. Rows use designated initializers, which must
  // follow the order of these fields, so moving a field breaks the rows that name it.
  const char* acc = "0";
  const char* value = "0";
  char before = '+';
  char pending = kNoOp;
  char end = kNoOp;
  const char* text = "";
  bool error = false;
  bool leave = false;
  bool shown = true;  // the operator in front of the entry was shown beside the last number

  // The same conversion serves the state before and the state expected after. A field that a row
  // leaves out is therefore still checked: no row in the tables names value, so each expects
  // EntryValue to be 0 after the step.
  CalculatorState State() const {
    CalculatorState s;
    s.Accumulator = R(acc);
    s.EntryValue = R(value);
    s.EntryText = text;
    s.OpBefore = before;
    s.PendingOp = pending;
    s.EndOp = end;
    s.ErrorShown = error;
    s.LeaveCalc = leave;
    s.op_before_shown = shown;
    return s;
  }
};

std::string Op(char op) {
  return op == kNoOp ? "none" : std::string(1, op);
}

// Used for readable failure messages. Twelve significant digits can hide a difference in the last
// bits of a number, which is why Check also compares the states themselves.
std::string Describe(const CalculatorState& s) {
  char acc[40], value[40];
  std::snprintf(acc, sizeof acc, "%.12g", s.Accumulator.ToDouble());
  std::snprintf(value, sizeof value, "%.12g", s.EntryValue.ToDouble());
  return std::string("acc ") + acc + ", value " + value + ", text '" + s.EntryText + "', before " +
         Op(s.OpBefore) + ", pending " + Op(s.PendingOp) + ", end " + Op(s.EndOp) +
         (s.ErrorShown ? ", error" : "") + (s.LeaveCalc ? ", leave" : "") +
         (s.op_before_shown ? ", shown" : "");
}

DisplayDraw Entry(const char* text) {
  return {DisplayDraw::Kind::kEntry, text, kNoOp};
}
// The text is compared exactly, padding included: short numbers are right-aligned in ten
// characters, as in "      5.00", and longer ones stand without blanks.
DisplayDraw Value(const char* text, char sign = kNoOp) {
  return {DisplayDraw::Kind::kValue, text, sign};
}
const DisplayDraw kError{DisplayDraw::Kind::kError, "", kNoOp};
const DisplayDraw kBlank{DisplayDraw::Kind::kBlank, "", kNoOp};

// The draw list is in the order of drawing, and an empty one demands that the event draws nothing.
// A successful "=" expects two drawings, the entry with its sign and then the result.
struct Row {
  const char* what;
  S before;
  InputState event;
  S after;
  std::vector<DisplayDraw> draw;
};

void Check(const Row& row) {
  SCOPED_TRACE(row.what);
  // One event is played on a state built from scratch, so rows do not depend on each other or on
  // their order.
  const CalculatorStep step = StepCalculator(row.before.State(), row.event);
  CalculatorState got = step.state;
  // CalcKey and ClearClicked only say what the event was; the next event sets them anew.
  got.CalcKey = 0;
  // Set back to match the expected state, in which State() leaves both fields untouched.
  got.ClearClicked = false;
  // The first comparison prints both states in words when they differ; the second is exact and
  // also covers what the words round off.
  EXPECT_EQ(Describe(got), Describe(row.after.State()));
  EXPECT_TRUE(got == row.after.State());
  EXPECT_EQ(step.draw, row.draw);
}

// Serves as the key pressed, as the sign beside a value and as the operator expected in EndOp.
constexpr char kE = '=';

// The limit is thirteen characters: a twelve-character entry takes one more, while a fourteenth
// empties the entry and sets the error flag. The next digit shows normally but leaves that flag
// set. An operator on a full entry also draws ERROR, yet without the flag, and the accumulator
// stays at 4 because the entry counts as 0.
TEST(CalculatorStep, Entries) {
  const Row rows[] = {
      {"a digit starts the entry", {}, Key('7'), {.text = "7"}, {Entry("7")}},
      {"a point goes on it", {.text = "1"}, Key('.'), {.text = "1."}, {Entry("1.")}},
      {"the thirteenth character is taken",
       {.text = "123456789012"},
       Key('3'),
       {.text = "1234567890123"},
       {Entry("1234567890123")}},
      {"a fourteenth shows ERROR and drops the entry",
       {.text = "1234567890123"},
       Key('4'),
       {.error = true},
       {kError}},
      {"after ERROR the next digit shows again",
       {.error = true},
       Key('5'),
       {.text = "5", .error = true},
       {Entry("5")}},
      {"an operator after thirteen characters: ERROR, and the entry counts as 0",
       {.acc = "4", .text = "1234567890123"},
       Key('+'),
       {.acc = "4", .pending = '+', .end = '+', .shown = false},
       {kError}},
      {"a malformed entry counts as 0",
       {.acc = "4", .text = "1.2.3"},
       Key('+'),
       {.acc = "4", .pending = '+'},
       {Value("      0.00", '+')}},
      {"a point alone counts as 0",
       {.text = "."},
       Key('-'),
       {.before = '-', .pending = '-'},
       {Value("      0.00", '-')}},
      {"other keys do nothing", {.text = "12"}, Key('x'), {.text = "12"}, {}},
      {"an extended key other than F9 does nothing", {.text = "12"}, Ext(72), {.text = "12"}, {}},
      {"the keypad is not clickable", {.text = "12"}, ClickAt(235, 145), {.text = "12"}, {}},
      {"a right click does nothing", {.text = "12"}, ClickAt(30, 300, 2), {.text = "12"}, {}},
  };
  // The checks are not fatal, so a failing row is reported under its name and the rest still run.
  for (const Row& row : rows) Check(row);
}

// After "=" the operator before the entry is none while the pending one stays, so 2 + 3 = leaves 5
// with "+" pending. That is what lets 7 + typed next give 12. With nothing pending, "=" shows the
// entry 5.00 but then 0.00, as the accumulator was never changed.
TEST(CalculatorStep, Operators) {
  const Row rows[] = {
      {"+ adds the entry and shows it with the sign",
       {.acc = "0", .text = "12"},
       Key('+'),
       {.acc = "12", .pending = '+'},
       {Value("     12.00", '+')}},
      {"- subtracts it",
       {.acc = "10", .before = '-', .pending = '-', .text = "3"},
       Key('-'),
       {.acc = "7", .before = '-', .pending = '-'},
       {Value("      3.00", '-')}},
      {"a result below zero",
       {.acc = "1", .before = '-', .pending = '-', .text = "3"},
       Key(kE),
       {.acc = "-2", .before = kNoOp, .pending = '-'},
       {Value("      3.00", kE), Value("     -2.00")}},
      {"= applies the pending operator and shows the entry, then the result",
       {.acc = "2", .pending = '+', .text = "3"},
       Key(kE),
       {.acc = "5", .before = kNoOp, .pending = '+'},
       {Value("      3.00", kE), Value("      5.00")}},
      {"Enter is =",
       {.acc = "2", .pending = '+', .text = "3"},
       Key(screenkit::kKeyEnter),
       {.acc = "5", .before = kNoOp, .pending = '+'},
       {Value("      3.00", kE), Value("      5.00")}},
      {"= with nothing pending leaves the accumulator",
       {.text = "5"},
       Key(kE),
       {.before = kNoOp},
       {Value("      5.00", kE), Value("      0.00")}},
      {"= applies * as it stood",
       {.acc = "5", .before = '*', .pending = '*', .text = "4"},
       Key(kE),
       {.acc = "20", .before = kNoOp, .pending = '*'},
       {Value("      4.00", kE), Value("     20.00")}},
      {"an operator right after = goes on from the result and waits for the next number",
       {.acc = "5", .before = kNoOp, .pending = '+'},
       Key('*'),
       {.acc = "5", .before = '*', .pending = '*'},
       {Value("      0.00", '*')}},
      {"a number typed right after = and ended by + is added to the result",
       {.acc = "5", .before = kNoOp, .pending = '+', .text = "7"},
       Key('+'),
       {.acc = "12", .before = '+', .pending = '+'},
       {Value("      7.00", '+')}},
  };
  for (const Row& row : rows) Check(row);
}

// An operator key completes a "*" or "/" standing before the entry: 2 * 3 + stores 6, and only
// then does "+" become pending. The last two rows are the opposite case, where the accumulator
// stays at 8 although 2 was typed: in one the "/" was not shown beside the last number, in the
// other no operator stands before the entry.
TEST(CalculatorStep, ChainsThroughTimesAndDivide) {
  const Row rows[] = {
      {"2 * 3 +: the product is taken before the sum",
       {.acc = "2", .before = '*', .pending = '*', .text = "3"},
       Key('+'),
       {.acc = "6", .before = '+', .pending = '+'},
       {Value("      3.00", '+')}},
      {"2 * 3 *",
       {.acc = "2", .before = '*', .pending = '*', .text = "3"},
       Key('*'),
       {.acc = "6", .before = '*', .pending = '*'},
       {Value("      3.00", '*')}},
      {"100 / 4 /",
       {.acc = "100", .before = '/', .pending = '/', .text = "4"},
       Key('/'),
       {.acc = "25", .before = '/', .pending = '/'},
       {Value("      4.00", '/')}},
      {"a * not shown beside the last number (ERROR was) does not chain",
       {.acc = "8", .before = '/', .pending = '+', .end = kE, .text = "2", .shown = false},
       Key('+'),
       {.acc = "8", .before = '+', .pending = '+'},
       {Value("      2.00", '+')}},
      {"a / typed right after = does not chain",
       {.acc = "8", .before = kNoOp, .pending = '+', .text = "2"},
       Key('/'),
       {.acc = "8", .before = '/', .pending = '/'},
       {Value("      2.00", '/')}},
  };
  for (const Row& row : rows) Check(row);
}

TEST(CalculatorStep, ErrorsAndRange) {
  // 10^19 times 10^19 is 10^38, just inside the range of the format, which ends near 1.7 * 10^38.
  // One more factor of ten, by * 10 or by / .1, goes beyond it.
  const char* const kE38 = "10000000000000000000*10000000000000000000";
  // Failed arithmetic keeps the accumulator. When "=" ends it, EndOp keeps the "=" and the
  // operator counts as not shown; a failed division also turns the pending operator into "+",
  // while a failed product keeps "*". A result that is only too wide is different: 2^68 has 21
  // digits, 24 characters with ".00", so ERROR is drawn but the accumulator takes the value. 2^64
  // needs 23 and fits.
  const Row rows[] = {
      {"8 / 0 =: ERROR, the accumulator keeps 8 and + is pending from then on",
       {.acc = "8", .before = '/', .pending = '/', .text = "0"},
       Key(kE),
       {.acc = "8", .before = '/', .pending = '+', .end = kE, .shown = false},
       {kError}},
      {"8 / 0 +: ERROR, and + stands before the next number",
       {.acc = "8", .before = '/', .pending = '/', .text = "0"},
       Key('+'),
       {.acc = "8", .before = '+', .pending = '+'},
       {kError}},
      {"a product out of range: ERROR, the accumulator is kept",
       {.acc = kE38, .before = '*', .pending = '*', .text = "10"},
       Key(kE),
       {.acc = kE38, .before = '*', .pending = '*', .end = kE, .shown = false},
       {kError}},
      {"a quotient out of range in a chain",
       {.acc = kE38, .before = '/', .pending = '/', .text = ".1"},
       Key('-'),
       {.acc = kE38, .before = '-', .pending = '-'},
       {kError}},
      {"a value of 23 characters still fits the display",
       {.acc = "4294967296", .before = '*', .pending = '*', .text = "4294967296"},
       Key(kE),
       {.acc = "4294967296*4294967296", .before = kNoOp, .pending = '*'},
       {Value("4294967296.00", kE), Value("18446744073709551616.00")}},
      {"one of 24 shows ERROR, and the calculator goes on with it",
       {.acc = "17179869184", .before = '*', .pending = '*', .text = "17179869184"},
       Key(kE),
       {.acc = "17179869184*17179869184", .before = kNoOp, .pending = '*'},
       {Value("17179869184.00", kE), kError}},
  };
  for (const Row& row : rows) Check(row);
}

TEST(CalculatorStep, ClearAndLeave) {
  const S busy{.acc = "12", .before = '*', .pending = '*', .text = "34"};
  // Clearing is not the same as a fresh opening: "+" is now pending as well. Typing 5 = after it
  // gives 0 + 5 = 5.00, where a fresh calculator shows 0.00.
  const S cleared{.before = '+', .pending = '+', .end = '+'};
  // Leaving changes nothing but the leave flag here, so the half-typed 34 and its "*" are still in
  // the state.
  const S left{.acc = "12", .before = '*', .pending = '*', .text = "34", .leave = true};
  // The clicks probe both sides of each edge. For CLEAR, x 30 counts while 9 and 64 do not, and y
  // may be as low as 300. For ESC, (620, 5) counts, but y 13 or x 600 does not. The last row shows
  // that Esc also takes back the error flag.
  const Row rows[] = {
      {"C", busy, Key('C'), cleared, {kBlank}},
      {"c", busy, Key('c'), cleared, {kBlank}},
      {"F9 is C", busy, Ext(67), cleared, {kBlank}},
      {"a click in the CLEAR column, however low", busy, ClickAt(30, 300), cleared, {kBlank}},
      {"the column's bounds are not in it", busy, ClickAt(64, 25), busy, {}},
      {"nor is its left bound", busy, ClickAt(9, 25), busy, {}},
      {"Esc leaves and shows nothing", busy, Key(screenkit::kKeyEsc), left, {}},
      {"a click on ESC leaves", busy, ClickAt(620, 5), left, {}},
      {"a click below ESC does not", busy, ClickAt(620, 13), busy, {}},
      {"nor one left of it", busy, ClickAt(600, 5), busy, {}},
      {"Esc after ERROR shows nothing either",
       {.acc = "5", .text = "12", .error = true},
       Key(screenkit::kKeyEsc),
       {.acc = "5", .text = "12", .leave = true},
       {}},
  };
  for (const Row& row : rows) Check(row);
}

// An opening keeps only the operators; a cycle that ended in ERROR leaves its "=" unshown.
TEST(CalculatorStep, OpeningKeepsThePendingAndEndingOperators) {
  // Nearly every field differs from its fresh value, so one that the opening forgets to reset
  // shows up in the comparison.
  const S last{.acc = "5",
               .value = "3",
               .before = kNoOp,
               .pending = '*',
               .end = kE,
               .text = "12",
               .error = true,
               .leave = true};
  const CalculatorState opened = OpenCalculator(last.State());
  // The accumulator, entry and flags are expected fresh, with "+" before the first number again.
  // The kept "*" means that 5 = typed next computes 0 * 5.
  EXPECT_EQ(Describe(opened), Describe(S{.pending = '*', .end = kE, .shown = false}.State()));
}

}  // namespace
}  // namespace pw::calculator
