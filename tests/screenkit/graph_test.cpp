/*
 * Checks Graph's drawing calls pixel by pixel on a 640 x 350 framebuffer held in memory. The
 * fixture ties one Graph to a framebuffer and a recording text log; a test sets a colour, fill or
 * text style, draws, and reads the pixels back directly or through GetPixel. Clearing or painting
 * the screen first lets a count over the whole screen reveal stray pixels as well. Other tests
 * cover saved image sizes, a snapshot read back through libpng, and the error texts.
 */
#include "screenkit/graph.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png_snapshot.h"

namespace pw::screenkit {
namespace {

using platform::Framebuffer;

class RecordingLog : public platform::TextLog {
 public:
  bool enabled = true;
  std::vector<std::string> lines;
  bool Enabled() const override { return enabled; }
  void Line(std::string_view line) override { lines.emplace_back(line); }
};

class GraphTest : public ::testing::Test {
 protected:
  // Pixels of `colour` inside the rectangle, and outside it anywhere on the screen.
  int CountInside(int x1, int y1, int x2, int y2, int colour) const {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += fb.At(x, y) == colour;
    return n;
  }
  int CountAll(int colour) const { return CountInside(0, 0, 639, 349, colour); }

  Framebuffer fb;
  RecordingLog log;
  // g draws into fb and writes to log, and members are built in the order declared, so both must
  // stay above g.
  Graph g{fb, log};
};

struct BarCase {
  const char* name;
  int x1, y1, x2, y2;      // as passed
  int ex1, ey1, ex2, ey2;  // what shows on the screen; ex1 > ex2 for nothing
};

TEST_F(GraphTest, BarFillsBothCornersAndClipsAtTheScreenEdge) {
  const BarCase cases[] = {
      {"inside", 10, 20, 30, 25, 10, 20, 30, 25},
      {"single pixel", 5, 5, 5, 5, 5, 5, 5, 5},
      {"reversed corners", 30, 25, 10, 20, 10, 20, 30, 25},
      {"right edge 720, bottom 350", 600, 340, 720, 350, 600, 340, 639, 349},
      {"whole screen and more", 0, 0, 720, 350, 0, 0, 639, 349},
      {"negative corner", -10, -5, 5, 3, 0, 0, 5, 3},
      {"off to the right", 640, 0, 720, 10, 1, 0, 0, 0},
      {"below the screen", 0, 350, 10, 360, 1, 0, 0, 0},
      {"all negative", -20, -20, -1, -1, 1, 0, 0, 0},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    g.ClearDevice();
    g.SetFillStyle(kSolidFill, 12);
    const uint64_t before = fb.Generation();
    g.Bar(c.x1, c.y1, c.x2, c.y2);
    // Corners are inclusive, hence the + 1: 600..639 by 340..349 gives 40 * 10 = 400. The same
    // count on the whole screen and inside the expected box means the box is full and nothing lies
    // outside it.
    const int area = c.ex1 > c.ex2 ? 0 : (c.ex2 - c.ex1 + 1) * (c.ey2 - c.ey1 + 1);
    EXPECT_EQ(CountAll(12), area);
    if (area > 0) {
      EXPECT_EQ(CountInside(c.ex1, c.ey1, c.ex2, c.ey2, 12), area);
      EXPECT_GT(fb.Generation(), before);
    }
  }
}

// Whether pixel (x, y) of each pattern is set, as the user sees it on the screen grid.
struct PatternCase {
  int pattern;
  const char* name;
  bool (*set)(int x, int y);
};

TEST_F(GraphTest, FillPatternsLieOnTheScreenGridAndShowColourZeroBetween) {
  // The functions take absolute screen positions. For pattern 3, row 7 is set where (x + 7) % 8 ==
  // 7, so in a bar starting at x = 13 the first set pixel is x = 16.
  const PatternCase cases[] = {
      {0, "empty", [](int, int) { return false; }},
      {1, "solid", [](int, int) { return true; }},
      {2, "lines", [](int, int y) { return y % 4 < 2; }},
      {3, "light slashes", [](int x, int y) { return (x + y) % 8 == 7; }},
      {8, "cross hatch", [](int x, int y) { return x % 8 == y % 8 || x % 8 == 7 - y % 8; }},
      {9, "interleave", [](int x, int y) { return (x + 2 * (y % 2)) % 4 < 2; }},
      {10, "wide dots", [](int x, int y) { return x % 8 == 4 * (y % 4 / 2) && y % 2 == 0; }},
      {11, "close dots", [](int x, int y) { return y % 2 == 0 && x % 4 == (y % 4 == 0 ? 0 : 2); }},
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(c.name);
    // This clears fb in place; g goes on drawing into the same object.
    fb = Framebuffer();
    g.SetFillStyle(kSolidFill, 5);
    g.Bar(0, 0, 639, 349);  // what the pattern must paint over
    g.SetFillStyle(c.pattern, 14);
    // Odd corners: the pattern must not shift with the bar's origin.
    g.Bar(13, 7, 50, 41);
    // Unset pixels must be 0 and not the 5 painted before, as a pattern overwrites its whole bar.
    for (int y = 7; y <= 41; ++y)
      for (int x = 13; x <= 50; ++x)
        ASSERT_EQ(fb.At(x, y), c.set(x, y) ? 14 : 0) << "at " << x << "," << y;
    EXPECT_EQ(fb.At(12, 7), 5);
    EXPECT_EQ(fb.At(51, 41), 5);
  }
}

TEST_F(GraphTest, EveryPatternIsAlignedToTheScreenNotTheBar) {
  for (int pattern = 0; pattern < 12; ++pattern) {
    Framebuffer other;
    Graph h(other, log);
    g.SetFillStyle(pattern, 3);
    h.SetFillStyle(pattern, 3);
    g.Bar(0, 0, 63, 63);
    // This bar starts at (5, 3) instead of (0, 0), so a pattern counted from the bar's own corner
    // could come out shifted in the shared area.
    h.Bar(5, 3, 63, 63);
    for (int y = 3; y < 64; ++y)
      for (int x = 5; x < 64; ++x)
        ASSERT_EQ(fb.At(x, y), other.At(x, y)) << "pattern " << pattern << " " << x << "," << y;
  }
}

TEST_F(GraphTest, LinesIncludeBothEndsAndClip) {
  struct {
    int x1, y1, x2, y2, pixels;
  } cases[] = {
      {10, 10, 20, 10, 11}, {10, 10, 10, 30, 21}, {10, 10, 20, 20, 11},   {20, 30, 10, 25, 11},
      {5, 5, 8, 40, 36},    {7, 7, 7, 7, 1},      {630, 10, 720, 10, 10}, {-5, 349, 3, 349, 4},
  };
  // A line has one pixel per step along its longer axis plus the start: (5, 5) to (8, 40) gives 35
  // + 1 = 36. Of the line running from 630 to 720, clipping leaves x 630..639, ten pixels.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    g.ClearDevice();
    g.SetColor(9);
    g.Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(CountAll(9), c.pixels);
    // Off-screen ends read back as 0. Testing x is enough here, as the y values in the table all
    // lie on the screen.
    EXPECT_EQ(g.GetPixel(c.x1, c.y1), c.x1 < 640 && c.x1 >= 0 ? 9 : 0);
    EXPECT_EQ(g.GetPixel(c.x2, c.y2), c.x2 < 640 && c.x2 >= 0 ? 9 : 0);
  }
}

TEST_F(GraphTest, RectangleAndPixels) {
  g.SetColor(4);
  g.Rectangle(30, 40, 10, 20);  // reversed corners
  // The horizontal sides are 21 pixels long with their corners; the vertical sides add the 19 rows
  // between.
  EXPECT_EQ(CountAll(4), 2 * 21 + 2 * 19);
  for (auto [x, y] : {std::pair{10, 20}, {30, 20}, {10, 40}, {30, 40}, {20, 20}, {10, 30}})
    EXPECT_EQ(g.GetPixel(x, y), 4);
  EXPECT_EQ(g.GetPixel(20, 30), 0);

  g.PutPixel(639, 349, 13);
  // Column 640 must not wrap into the next row; the count of 1 below shows that both off-screen
  // writes were dropped.
  g.PutPixel(640, 0, 13);
  g.PutPixel(-1, -1, 13);
  EXPECT_EQ(fb.At(639, 349), 13);
  EXPECT_EQ(CountAll(13), 1);
  EXPECT_EQ(g.GetPixel(700, 10), 0);
}

TEST_F(GraphTest, TextInTheEightByEightFontDrawsOnlyTheGlyphsBits) {
  g.SetFillStyle(kSolidFill, 1);
  g.Bar(0, 0, 639, 349);
  g.SetColor(14);
  g.OutTextXY(100, 50, "HI");
  // "H": two uprights joined by a full bar on the fourth row, nothing on the eighth.
  const char* h_rows[8] = {"XX...XX.", "XX...XX.", "XX...XX.", "XXXXXXX.",
                           "XX...XX.", "XX...XX.", "XX...XX.", "........"};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      EXPECT_EQ(fb.At(100 + c, 50 + r), h_rows[r][c] == 'X' ? 14 : 1) << r << "," << c;
  // The second character starts 8 pixels on; two characters stay within 16 x 8.
  EXPECT_GT(CountInside(108, 50, 115, 57, 14), 0);
  EXPECT_EQ(CountAll(14), CountInside(100, 50, 115, 57, 14));
  EXPECT_EQ(g.TextWidth("HI"), 16);

  // Partly off the screen: what is on it is drawn.
  g.OutTextXY(636, 346, "HH");
  g.OutTextXY(-4, -4, "H");
  EXPECT_EQ(fb.At(636, 346), 14);
  EXPECT_EQ(fb.At(1, 0), 14);  // column 5 and row 4 of the "H"
}

TEST_F(GraphTest, EveryTextGoesToTheLog) {
  g.SetColor(14);
  g.OutTextXY(10, 20, "Hello");
  g.SetColor(0);
  // The literal is split because a hex escape swallows all hex digits that follow, and the b after
  // B3 is one.
  g.OutTextXY(-3, 340,
              "a\xB3"
              "b\x01");
  g.SetTextStyle(kSmallFont, 0, 6);
  g.SetColor(15);
  g.OutTextXY(200, 60, "TITLE");
  g.SetTextStyle(kDefaultFont, 0, 1);
  log.enabled = false;
  g.OutTextXY(0, 0, "unlogged");
  // The bitmap font is logged as "text", the stroked one as "stroke", followed by x, y and colour
  // as given, even off the screen or in colour 0. The two special bytes come out as Unicode
  // characters.
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"text 10 20 14 Hello", "text -3 340 0 a\u2502b\u263A",
                                      "stroke 200 60 15 TITLE"}));
}

TEST_F(GraphTest, StrokedFontScalesWithSize) {
  struct {
    int size, min_cap, max_cap;
  } cases[] = {{6, 12, 15}, {4, 8, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    g.ClearDevice();
    g.SetTextStyle(kSmallFont, 0, c.size);
    g.SetColor(11);
    g.OutTextXY(100, 100, "H");
    // The bounds start inverted, so a letter that draws nothing leaves top at 350 and fails.
    int top = 350, bottom = -1, left = 640, right = -1;
    for (int y = 0; y < 350; ++y)
      for (int x = 0; x < 640; ++x)
        if (fb.At(x, y) == 11) {
          top = std::min(top, y), bottom = std::max(bottom, y);
          left = std::min(left, x), right = std::max(right, x);
        }
    EXPECT_EQ(top, 100);  // the capitals start at the given top
    EXPECT_GE(bottom - top + 1, c.min_cap);
    EXPECT_LE(bottom - top + 1, c.max_cap);
    EXPECT_GE(left, 100);
    EXPECT_LT(right, 100 + g.TextWidth("H"));
  }
  g.SetTextStyle(kSmallFont, 0, 6);
  const int wide = g.TextWidth("PLANWICK");
  g.SetTextStyle(kSmallFont, 0, 4);
  // Widths should go as the sizes, 4 to 6; multiplying crosswise avoids a division. With a width
  // of 120 at size 6, size 4 may give 78 to 82.
  EXPECT_NEAR(g.TextWidth("PLANWICK") * 6, wide * 4, 12);
  g.OutTextXY(620, 340, "WWW");  // clipped, never a crash
}

TEST_F(GraphTest, SaveAndRestoreAStripOfTheScreen) {
  for (int i = 0; i < 12; ++i) {
    // The bars differ in pattern and colour, and some cross row 176, where the two saved strips
    // meet.
    g.SetFillStyle(i, i + 1);
    g.Bar(i * 50, i * 25, i * 50 + 80, i * 25 + 60);
  }
  const Framebuffer drawn = fb;
  const Image top = g.GetImage(0, 0, 639, 175);
  const Image bottom = g.GetImage(0, 176, 639, 350);  // the last row is off the screen
  EXPECT_EQ(top.width, 640);
  EXPECT_EQ(top.height, 176);
  g.ClearDevice();
  g.PutImage(0, 0, top);
  g.PutImage(0, 176, bottom);
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(fb.At(x, y), drawn.At(x, y)) << x << "," << y;

  // Copied elsewhere and partly off the screen, the rectangle keeps its pixels.
  for (int y = 30; y < 40; ++y)
    for (int x = 60; x < 70; ++x) g.PutPixel(x, y, (x * 3 + y * 7) % 16);
  // The colour steps by 3 per column and 7 per row, modulo 16, so a copy that is one pixel off
  // shows a different colour.
  const Framebuffer source = fb;
  const Image piece = g.GetImage(60, 30, 69, 39);
  g.ClearDevice();
  // Five columns and rows of the 10 x 10 piece fit here, so its offset (4, 4) lands on (639, 349).
  // At (-5, -5) the first five are cut off, and offset (5, 5) lands on (0, 0).
  g.PutImage(635, 345, piece);
  g.PutImage(-5, -5, piece);
  EXPECT_EQ(fb.At(635, 345), source.At(60, 30));
  EXPECT_EQ(fb.At(639, 349), source.At(64, 34));
  EXPECT_EQ(fb.At(636, 348), source.At(61, 33));
  EXPECT_EQ(fb.At(0, 0), source.At(65, 35));
  EXPECT_EQ(fb.At(4, 2), source.At(69, 37));
}

TEST(ImageSizeTest, FollowsTheFourPlaneLayout) {
  // The size is 6 bytes plus, for each row, four planes of whole bytes: 640 x 176 gives 6 + 80 * 4
  // * 176 = 56326.
  EXPECT_EQ(Graph::ImageSize(0, 0, 639, 175), 56326u);
  EXPECT_EQ(Graph::ImageSize(0, 176, 639, 350), 6u + 80 * 4 * 175);
  EXPECT_EQ(Graph::ImageSize(0, 0, 0, 0), 10u);
  EXPECT_EQ(Graph::ImageSize(8, 0, 0, 0), 14u);  // 9 pixels need two bytes a plane
}

TEST_F(GraphTest, ConsoleCharFillsItsWholeCell) {
  g.SetFillStyle(kSolidFill, 5);
  g.Bar(0, 0, 639, 349);
  // The arguments are row, then column, in cells of 8 x 14: row 1, column 2 starts at x = 2 * 8 =
  // 16 and y = 1 * 14 = 14.
  g.ConsoleChar(1, 2, 'H', 15);
  // The cell is 16..23 x 14..27; the 8 x 14 "H" leaves its top two rows empty.
  EXPECT_EQ(CountInside(16, 14, 23, 27, 15) + CountInside(16, 14, 23, 27, 0), 8 * 14);
  EXPECT_EQ(CountInside(16, 14, 23, 15, 0), 16);
  EXPECT_EQ(fb.At(16, 16), 15);
  EXPECT_EQ(fb.At(18, 16), 0);
  EXPECT_EQ(fb.At(15, 20), 5);
  EXPECT_EQ(fb.At(24, 20), 5);
  g.ConsoleChar(24, 79, 0xDB, 14);  // the last cell: a full block down to row 349
  EXPECT_EQ(CountInside(632, 336, 639, 349, 14), 8 * 14);
}

TEST_F(GraphTest, PaletteEntryTwoAndTheSnapshotColours) {
  g.SetPalette(2, 17);
  g.SetPalette(3, 60);  // ignored
  EXPECT_EQ(fb.Palette2(), 17);
  g.SetFillStyle(kSolidFill, 2);
  g.Bar(0, 0, 9, 9);
  g.SetFillStyle(kSolidFill, 6);
  g.Bar(10, 0, 19, 9);
  g.PutPixel(639, 349, 15);
  g.PutPixel(638, 349, 3);

  // The process id keeps test processes that run side by side off each other's file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("graph_test_" + std::to_string(getpid()) + ".png"))
          .string();
  ASSERT_TRUE(platform::WritePng(fb, path));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 350u);
  // libpng needs version before the read begins and format before it finishes, as PNG_IMAGE_SIZE
  // and the conversion depend on it. The row stride of 0 asks for rows without gaps, which the
  // index in at() relies on.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  std::remove(path.c_str());
  auto at = [&](int x, int y) {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * 640 + x) * 3];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  };
  EXPECT_EQ(at(5, 5), 0x0055AAu);  // entry 2 showing EGA value 17
  EXPECT_EQ(at(15, 5), 0xAA5500u);
  EXPECT_EQ(at(100, 100), 0x000000u);
  EXPECT_EQ(at(639, 349), 0xFFFFFFu);
  EXPECT_EQ(at(638, 349), 0x00AAAAu);

  g.ClearDevice();
  EXPECT_EQ(fb.Palette2(), 2);
  EXPECT_FALSE(platform::WritePng(fb, "/nonexistent-dir/x.png"));
}

TEST(GraphErrorMsgTest, KnownAndUnknownCodes) {
  // Codes without a text of their own, negative or positive, are reported by number.
  const std::pair<int, const char*> cases[] = {
      {grOk, "No error"},
      {grNoInitGraph, "(BGI) graphics not installed"},
      {grFileNotFound, "Device driver file not found"},
      {grInvalidMode, "Invalid graphics mode for selected driver"},
      {grInvalidFontNum, "Invalid font number"},
      {-15, "Graphics error (-15)"},
      {3, "Graphics error (3)"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(GraphErrorMsg(code), text) << code;
}

}  // namespace
}  // namespace pw::screenkit
