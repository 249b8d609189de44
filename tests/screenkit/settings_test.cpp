/*
 * Parses settings files of 19 lines, where a value's meaning comes only from its line number, and
 * checks which field receives it. DefaultWith swaps one line of the default file, so a test can
 * spoil a single value and see that the others keep their place. A missing line, or a number line
 * without a number, falls back to its default. The last tests load through the kit from a file on
 * disk and see that loading creates and changes none.
 */
#include "screenkit/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "screenkit/screen.h"
#include "tests/support/headless_kit.h"

namespace pw::screenkit {
namespace {

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// The default file with line `n` (from 1) replaced.
std::string DefaultWith(int n, const std::string& line) {
  // No line is numbered 0, so n = 0 gives the default file unchanged.
  std::string text;
  for (int i = 1; i <= 19; ++i)
    text += (i == n ? line : std::string(kDefaultSettingsLines[i - 1])) + "\r\n";
  return text;
}

void ExpectDefaults(const Settings& s) {
  EXPECT_EQ(s.ComPort, 1);
  EXPECT_EQ(s.DialMode, 0);
  EXPECT_EQ(s.Password, "");
  EXPECT_EQ(s.Colours.BackPattern, 11);
  EXPECT_EQ(s.Colours.BackColour, 2);
  EXPECT_EQ(s.Colours.BackPenColour, 0);
  EXPECT_EQ(s.Colours.FieldColour, 7);
  EXPECT_EQ(s.Colours.FieldTextColour, 0);
  EXPECT_EQ(s.Colours.BarColour, 7);
  EXPECT_EQ(s.Colours.MenuBarColour, 8);
  EXPECT_EQ(s.MouseOff, 0);
  EXPECT_EQ(s.StartupPopups, 4);
  EXPECT_EQ(s.PhonebookStyle, 1);
  EXPECT_EQ(s.Colours.Palette2Colour, 17);
}

TEST(Settings, TheDefaultFileAndAnEmptyOneLoadTheDefaults) {
  ExpectDefaults(ParseSettings(DefaultWith(0, "")));
  ExpectDefaults(ParseSettings(""));
}

TEST(Settings, EveryLineLandsInItsField) {
  const Settings s = ParseSettings(Lines({"3", "1", "secret", "reserved", "9", "x", "4", "5", "6",
                                          "1", "15", "3", "9", "1", "2", "2", "6", "0", "63"}));
  EXPECT_EQ(s.ComPort, 3);
  EXPECT_EQ(s.DialMode, 1);
  EXPECT_EQ(s.Password, "secret");
  EXPECT_EQ(s.Colours.BackPattern, 4);
  EXPECT_EQ(s.Colours.BackColour, 5);
  EXPECT_EQ(s.Colours.BackPenColour, 6);
  EXPECT_EQ(s.Colours.FieldColour, 1);
  EXPECT_EQ(s.Colours.FieldTextColour, 15);
  EXPECT_EQ(s.Colours.BarColour, 3);
  EXPECT_EQ(s.Colours.MenuBarColour, 9);
  EXPECT_EQ(s.MouseOff, 1);
  EXPECT_EQ(s.StartupPopups, 2);
  EXPECT_EQ(s.PhonebookStyle, 2);
  EXPECT_EQ(s.Colours.Palette2Colour, 63);
}

TEST(Settings, OddLinesKeepTheirPlaceAndLoadSensibly) {
  struct Case {
    const char* name;
    std::string text;
    int back_colour;  // line 8
    int menu_colour;  // line 13
  };
  const std::string long_line(200, 'x');
  // Colours keep the low 8 bits of the number: 300 - 256 = 44, -1 becomes 255, and 4294967298 is
  // 2^32 + 2, so 2. Text without a number gives the default 2 and not 0. The Ctrl-Z literal is
  // split because \x1a followed directly by 0 would be read as one longer hex escape.
  const Case cases[] = {
      {"leading blanks", DefaultWith(8, "  7"), 7, 8},
      {"above 255 keeps the low 8 bits", DefaultWith(8, "300"), 44, 8},
      {"negative", DefaultWith(8, "-1"), 255, 8},
      {"huge number keeps its low bits", DefaultWith(8, "4294967298"), 2, 8},
      {"far longer number", DefaultWith(8, std::string(5000, '9')), 255, 8},
      {"not a number", DefaultWith(8, "abc"), 2, 8},
      {"empty number line", DefaultWith(8, ""), 2, 8},
      {"NUL byte", DefaultWith(8, std::string("\0", 1)), 2, 8},
      {"trailing garbage after the number", DefaultWith(8, "5 apples"), 5, 8},
      {"long reserved line 4 does not shift", DefaultWith(4, long_line), 2, 8},
      {"long reserved line 6 does not shift", DefaultWith(6, long_line), 2, 8},
      {"LF line ends", "1\n0\n\n \n0\n\n11\n9\n0\n7\n0\n7\n3\n", 9, 3},
      {"short file", "1\r\n0\r\n\r\n \r\n0\r\n\r\n11\r\n4\r\n", 4, 8},
      {"Ctrl-Z ends the file",
       "1\r\n0\r\n\r\n \r\n0\r\n\r\n11\r\n4\r\n\x1a"
       "0\r\n",
       4, 8},
      {"no line end on the last line", DefaultWith(0, "").substr(0, 60), 2, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Settings s = ParseSettings(c.text);
    EXPECT_EQ(s.Colours.BackColour, c.back_colour);
    EXPECT_EQ(s.Colours.MenuBarColour, c.menu_colour);
    EXPECT_EQ(s.Colours.Palette2Colour, 17);
  }
}

TEST(Settings, TextLinesAreCutAtTheirMaximum) {
  const Settings s = ParseSettings(DefaultWith(3, std::string(300, 'p')));
  EXPECT_EQ(s.Password, std::string(255, 'p'));
  EXPECT_EQ(s.Colours.BackPattern, 11);
  // The length is given because a string built from the bare literal would stop at the NUL.
  const std::string with_nul("a\0b", 3);
  EXPECT_EQ(ParseSettings(DefaultWith(3, with_nul)).Password, with_nul);
}

TEST(Settings, LoadTakesThePatternByteAndNeverWritesTheFile) {
  testing::HeadlessKit hk("");
  Kit& kit = hk.kit();
  // 267 is 256 + 11. The setting keeps the whole number, unlike BackColour, and kit.back_pattern
  // gets the low byte, 11.
  const std::string text = DefaultWith(7, "267");
  testing::WriteFile("pwplus.CFG", text);  // found whatever its case
  LoadSettings(kit);
  EXPECT_EQ(kit.colours.BackPattern, 267);
  EXPECT_EQ(kit.back_pattern, 11);
  EXPECT_EQ(testing::ReadFile("pwplus.CFG"), text);
  EXPECT_FALSE(std::filesystem::exists("PWPLUS.cfg"));
}

TEST(Settings, AMissingOrHugeFileLoadsWithoutHarm) {
  testing::HeadlessKit hk("");
  Kit& kit = hk.kit();
  LoadSettings(kit);
  ExpectDefaults(kit.settings);
  EXPECT_FALSE(std::filesystem::exists("PWPLUS.cfg"));

  // One line of 20 MB before the rest: the lines after it still count, the password too.
  std::string text = "2\r\n" + std::string(20 << 20, '7') + "\r\nsecret\r\n";
  for (int i = 4; i <= 19; ++i) text += std::string(kDefaultSettingsLines[i - 1]) + "\r\n";
  testing::WriteFile("PWPLUS.CFG", text);
  LoadSettings(kit);
  EXPECT_EQ(kit.settings.ComPort, 2);
  EXPECT_EQ(kit.settings.Password, "secret");
  EXPECT_EQ(kit.settings.Colours.Palette2Colour, 17);
  EXPECT_EQ(kit.settings.Colours.BackColour, 2);
}

}  // namespace
}  // namespace pw::screenkit
