#include "calculator/calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "screenkit/events.h"
#include "screenkit/fonts/fonts.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "tests/support/headless_kit.h"

namespace pw::calculator {
namespace {

constexpr int kDisplayY = 96;
constexpr int kGrey = 7;

// The character whose 8 x 8 glyph the pixels at (x, y) show, '?' when none does, and the
// colour it is drawn in.
char ReadCell(const testing::HeadlessKit& hk, int x, int y, int* colour) {
  uint8_t rows[8];
  for (int r = 0; r < 8; ++r) {
    rows[r] = 0;
    for (int c = 0; c < 8; ++c) {
      const int p = hk.Pixel(x + c, y + r);
      if (p != kGrey) {
        rows[r] |= static_cast<uint8_t>(0x80 >> c);
        *colour = p;
      }
    }
  }
  for (int ch = 32; ch < 127; ++ch) {
    if (std::equal(rows, rows + 8, screenkit::fonts::kFont8x8[ch])) return static_cast<char>(ch);
  }
  return '?';
}

struct Display {
  std::string text;  // what the display reads: the number or word, then the operator sign
  int first_cell;    // x of its first character
  int colour;
};

// Reads the display line off the screen. The operator sign at x 403 is off the 8-pixel
// grid of the text, so the last two cells do not read as characters when it is there.
Display ReadDisplay(const testing::HeadlessKit& hk) {
  int colour = kGrey;
  std::string cells;
  for (int x = 216; x <= 408; x += 8) cells += ReadCell(hk, x, kDisplayY, &colour);
  char sign = ' ';
  if (cells.substr(cells.size() - 2).find('?') != std::string::npos) {
    colour = kGrey;
    sign = ReadCell(hk, 403, kDisplayY, &colour);
    cells.resize(cells.size() - 2);
    for (size_t i = 0; i < cells.size(); ++i)
      cells[i] = ReadCell(hk, 216 + 8 * int(i), kDisplayY, &colour);
  }
  const size_t begin = cells.find_first_not_of(' ');
  Display d{"", 0, colour};
  if (begin != std::string::npos) {
    d.text = cells.substr(begin, cells.find_last_not_of(' ') - begin + 1);
    d.first_cell = 216 + 8 * static_cast<int>(begin);
  }
  if (sign != ' ') d.text += std::string(" ") + sign;
  return d;
}

// Opens the calculator, plays the script and leaves with Esc.
Display Play(const std::string& script, CalculatorState* state = nullptr) {
  testing::HeadlessKit hk(script + "\nkey Esc");
  CalculatorState fresh;
  screenkit::MouseReset(hk.kit());
  RunCalculator(hk.kit(), state ? *state : fresh, "  BANNER");
  return ReadDisplay(hk);
}

struct Case {
  const char* script;
  const char* display;
};

TEST(Calculator, KeysGiveTheDisplay) {
  const Case cases[] = {
      {"type 2+3=", "5.00"},
      {"type 2+3\nkey Enter", "5.00"},
      {"type 10-", "10.00 -"},
      {"type 10-3-", "3.00 -"},
      {"type 10-3-2=", "5.00"},
      {"type 2+3*4=", "20.00"},  // left to right, no precedence
      {"type 7.25+0.5=", "7.75"},
      {"type 1-3=", "-2.00"},
      {"type 2+3=*4=", "20.00"},  // an operator after "=" goes on from the result
      {"type 2+3=7+1=", "13.00"},
      {"type 5=", "0.00"},  // nothing pending yet
      {"type C5=", "5.00"},
      {"type c5=", "5.00"},
      {"key F9\ntype 5=", "5.00"},  // scan code 67 acts as "C"
      // Division by zero: the accumulator keeps 8 and "+" is pending from then on.
      {"type 8/0=", "ERROR"},
      {"type 8/0=2=", "10.00"},
      // Chains through "*" and "/".
      {"type 2*3+4=", "10.00"},
      {"type 2*3*4=", "24.00"},
      {"type 2*3+", "3.00 +"},
      {"type 100/4/5=", "5.00"},
      {"type 8/0+", "ERROR"},
      {"type 8/0+2+1=", "11.00"},
      {"type 8/0=2+3=", "11.00"},  // after ERROR the "/" no longer stands before 2
      {"type 2+3=*", "0.00 *"},
      // Entries: thirteen characters at most, a malformed one counts as 0.
      {"type 1234567890", "1234567890"},
      {"type 12345678901234", "ERROR"},
      {"type 1234567890123+", "ERROR"},
      {"type 1234567890123+2=", "2.00"},
      {"type 1.2.3+", "0.00 +"},
      {"type 1.2.3+5=", "5.00"},
      {"type .5+", "0.50 +"},
      {"type .+", "0.00 +"},
      // The mouse: CLEAR is the whole column 9 < X < 64, the keypad is not clickable.
      {"type 12+3\nclick 30 300", ""},
      {"type 12+3\nclick 30 300\ntype 5=", "5.00"},
      {"type 12\nclick 235 145", "12"},
      {"type 12\nclick 64 25", "12"},
      // Leaving shows nothing further.
      {"type 12\nclick 620 5\ntype 9", "12"},
      {"type 2+3", "3"},
      // Values longer than the field move left; too long for the display shows ERROR.
      {"type 100000000000*1000000=", "100000000000000000.00"},
      {"type 100000000000*10000000000=", "ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Display d = Play(c.script);
    EXPECT_EQ(d.text, c.display);
    if (!d.text.empty()) {
      EXPECT_EQ(d.colour, d.text == "ERROR" ? 4 : 0);
    }
  }
}

TEST(Calculator, ValuesStandRightAligned) {
  EXPECT_EQ(Play("type 5=").first_cell, 320 + 6 * 8);
  EXPECT_EQ(Play("type 10-").first_cell, 320 + 5 * 8);
  EXPECT_EQ(Play("type 123456789012").first_cell, 304);
  // The thirteenth digit puts the entry one cell further right.
  const Display thirteen = Play("type 1234567890123");
  EXPECT_EQ(thirteen.text, "1234567890123");
  EXPECT_EQ(thirteen.first_cell, 304);
  EXPECT_EQ(Play("type 100000000000*1000000=").first_cell, 400 - 21 * 8);
}

TEST(Calculator, ResultsOutOfRangeShowErrorAndTheCalculatorGoesOn) {
  const std::string e11 = "100000000000";
  const std::string to_e33 = "type " + e11 + "*" + e11 + "*" + e11 + "*";
  EXPECT_EQ(Play(to_e33 + "1000000=").text, "ERROR");
  EXPECT_EQ(Play(to_e33 + "1000000*").text, "ERROR");
  EXPECT_EQ(Play(to_e33 + "1000000=\ntype C5=").text, "5.00");
}

TEST(Calculator, PendingOperatorCarriesOverToTheNextOpening) {
  testing::HeadlessKit hk(
      "type 2+3=\nkey Esc\ntype 5=\nkey Esc\ntype 2*\nkey Esc\ntype 5=\nkey Esc");
  CalculatorState state;
  RunCalculator(hk.kit(), state, "  BANNER");
  EXPECT_EQ(ReadDisplay(hk).text, "5.00");
  RunCalculator(hk.kit(), state, "  BANNER");  // the accumulator is 0 again, "+" still pending
  EXPECT_EQ(ReadDisplay(hk).text, "5.00");
  RunCalculator(hk.kit(), state, "  BANNER");
  RunCalculator(hk.kit(), state, "  BANNER");  // 0 * 5
  EXPECT_EQ(ReadDisplay(hk).text, "0.00");
  EXPECT_EQ(hk.kit().input.Key, 0);
  EXPECT_EQ(hk.kit().input.MouseButtons, 0);
}

TEST(Calculator, DrawsItsPanelAndBars) {
  testing::HeadlessKit hk("key Esc");
  CalculatorState state;
  RunCalculator(hk.kit(), state, "  BANNER");
  const std::string log = hk.Log();
  for (const char* line :
       {"text 280 4 0 CALCULATOR", "text 50 340 0   BANNER", "text 610 4 0 ESC",
        "text 224 144 0  7     8     9      /", "text 224 252 0  0     .     =      +"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(hk.Pixel(300, 100), kGrey);  // the empty display
  EXPECT_EQ(hk.Pixel(220, 140), 0);      // a key frame
  EXPECT_EQ(hk.Pixel(200, 200), 0);      // the outline
}

// planwick opens the calculator with F1, keeps its state between openings, and its Esc only
// closes the calculator.
TEST(Calculator, PlanwickOpensItWithF1) {
  testing::HeadlessKit hk("key F1\ntype 2+3=\nkey Esc\nkey F1\ntype 5=\nkey Esc\nkey Esc");
  shell::Planwick pw(hk.kit());
  shell::PlanwickModules modules(pw);
  pw.modules = &modules;
  screenkit::MouseReset(hk.kit());
  shell::RunMainLoop(pw);  // returns on the last Esc
  std::istringstream log(hk.Log());
  std::vector<std::string> values;
  int openings = 0;
  for (std::string line; std::getline(log, line);) {
    if (line == "text 280 4 0 CALCULATOR") ++openings;
    if (line.rfind("text 320 96 ", 0) == 0) values.push_back(line.substr(14));
  }
  EXPECT_EQ(openings, 2);
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.back(), "      5.00");
}

// The 6-byte real: rounding to nearest with halfway cases away from zero, the range limits.
TEST(Real48, RoundsAndKeepsItsRange) {
  using B = Real48::Bytes;
  const Real48 one = Real48::FromBytes(B{129, 0, 0, 0, 0, 0});
  const Real48 two = Real48::FromBytes(B{130, 0, 0, 0, 0, 0});
  const Real48 max = Real48::FromBytes(B{255, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
  const Real48 min = Real48::FromBytes(B{1, 0, 0, 0, 0, 0});
  const Real48 half_ulp = Real48::FromBytes(B{129 - 40, 0, 0, 0, 0, 0});  // 2^-40
  const Real48 quarter_ulp = Real48::FromBytes(B{129 - 41, 0, 0, 0, 0, 0});
  const Real48 three = ReadDecimal("3");
  struct Op {
    const char* what;
    std::optional<Real48> got;
    std::optional<B> want;  // nullopt: out of range
  };
  const Op ops[] = {
      {"1/3", Divide(one, three), B{127, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}},
      {"0.1", ReadDecimal("0.1"), B{125, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
      {"1 + 2^-40 (halfway)", Add(one, half_ulp), B{129, 1, 0, 0, 0, 0}},
      {"1 + 2^-41", Add(one, quarter_ulp), B{129, 0, 0, 0, 0, 0}},
      {"1 - 2^-40", Subtract(one, half_ulp), B{128, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"-1 - 2^-40 (halfway)", Subtract(Real48::FromBytes(B{129, 0, 0, 0, 0, 0x80}), half_ulp),
       B{129, 1, 0, 0, 0, 0x80}},
      {"1 - 1", Subtract(one, one), B{}},
      {"2^40 + 1 typed", ReadDecimal("1099511627777"), B{169, 1, 0, 0, 0, 0}},
      {"max / 2 * 2", Multiply(*Divide(max, two), two), max.bytes()},
      {"max + max", Add(max, max), std::nullopt},
      {"max * 2", Multiply(max, two), std::nullopt},
      {"max / 0.5", Divide(max, ReadDecimal(".5")), std::nullopt},
      {"min / 2", Divide(min, two), B{}},
      {"min * min", Multiply(min, min), B{}},
      {"min * 1", Multiply(min, one), min.bytes()},
      {"1 / 0", Divide(one, Real48{}), std::nullopt},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.what);
    ASSERT_EQ(op.got.has_value(), op.want.has_value());
    if (op.got) {
      EXPECT_EQ(op.got->bytes(), *op.want);
    }
  }
  EXPECT_NEAR(max.ToDouble(), 1.7014118346e38, 1e28);
  EXPECT_NEAR(min.ToDouble(), 2.9387358771e-39, 1e-49);
}

TEST(Real48, ReadsAndFormatsDecimals) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"", "      0.00"},          {".", "      0.00"},
      {"1.2.3", "      0.00"},     {"12.", "     12.00"},
      {".125", "      0.13"},      {"0.005", "      0.01"},
      {"2.675", "      2.67"},     {"1234567.891", "1234567.89"},
      {"99999.995", " 100000.00"}, {"1099511627776", "1099511627776.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatFixed(ReadDecimal(c.text), 10, 2), c.shown);
  }
  EXPECT_EQ(FormatFixed(*Subtract(Real48{}, ReadDecimal("2.5")), 10, 2), "     -2.50");
  // 2^39 + (2^39 + 1) lies halfway between two values of the format and rounds away from zero.
  EXPECT_EQ(Play("type 549755813888+549755813889=").text, "1099511627778.00");
}

}  // namespace
}  // namespace pw::calculator
