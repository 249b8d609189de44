/*
 * Draws the kit's building blocks on a headless 640 by 350 screen and compares single pixels with
 * EGA colour numbers. The fixture paints the screen blue first, so a pixel that still reads 1 was
 * left alone. Several tests also check the pen or fill a routine leaves behind, because that state
 * belongs to the kit and carries over into the next drawing. The beep test reads the log and the
 * kit's clock instead of pixels.
 */
#include "screenkit/primitives.h"

#include <gtest/gtest.h>

#include <set>

#include "screenkit/frame.h"
#include "tests/support/headless_kit.h"

namespace pw::screenkit {
namespace {

class PrimitivesTest : public ::testing::Test {
 protected:
  PrimitivesTest() {
    // A blue screen, so that every pixel a routine paints shows.
    FillBox(kit, 0, 0, 639, 349, 15, 1, kSolidFill);
  }
  int At(int x, int y) { return hk.Pixel(x, y); }
  // Colours found inside the rectangle.
  std::set<int> ColoursIn(int x1, int y1, int x2, int y2) {
    // A set of colours says nothing about a letter's shape, so these checks do not depend on the
    // font's exact dots. Both corners of the rectangle are included.
    std::set<int> seen;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) seen.insert(At(x, y));
    return seen;
  }

  // Must stay above kit, which is a reference taken from it: members are built in the order of
  // their declaration.
  testing::HeadlessKit hk{""};
  Kit& kit = hk.kit();
};

struct PixelCase {
  int x, y, colour;
  const char* what;
};

TEST_F(PrimitivesTest, DrawPanelPaintsFaceHighlightAndShadow) {
  DrawPanel(kit, 40, 40, 560, 250);
  // Some points sit on both sides of an edge: (615, 300) is the shadow's last pixel, and its
  // neighbours at x 616 and y 301 are still the blue 1. A shadow one pixel too large would fail
  // there.
  const PixelCase cases[] = {
      {43, 53, 7, "face top-left"},
      {601, 290, 7, "face bottom-right"},
      {40, 51, 15, "highlight top row"},
      {40, 50, 1, "nothing above the highlight"},
      {300, 51, 15, "top highlight"},
      {615, 300, 0, "shadow's far corner"},
      {616, 300, 1, "nothing right of the shadow"},
      {615, 301, 1, "nothing below the shadow"},
      {605, 55, 0, "right shadow"},
      {603, 200, 8, "right dark edge"},
      {300, 292, 8, "bottom dark edge"},
      {604, 50, 8, "edge corner line"},
      {40, 292, 8, "bottom-left pixel"},
  };
  for (const PixelCase& c : cases) EXPECT_EQ(At(c.x, c.y), c.colour) << c.what;
  EXPECT_EQ(kit.graph.GetColor(), 8);
  EXPECT_EQ(kit.graph.FillPattern(), kSolidFill);
  EXPECT_EQ(kit.graph.FillColour(), 7);
}

TEST_F(PrimitivesTest, DrawTitleBarHasItsSeparatorsAndCompartments) {
  DrawTitleBar(kit, 0, 0);
  // Points at the same x show what was drawn last: (598, 12) is the separator's black 0, while at
  // (598, 5) a grey line covers it. Drawing the two in the other order would leave 0 there.
  const PixelCase cases[] = {
      {100, 0, 15, "top highlight"},
      {100, 14, 8, "bottom shade"},
      {100, 5, 7, "face"},
      {41, 10, 8, "left dark separator"},
      {44, 12, 0, "left black separator"},
      {45, 5, 15, "left separator's highlight"},
      {46, 11, 15, "left separator's highlight end"},
      {42, 5, 8, "grey line over the left one"},
      {596, 11, 8, "right dark separator"},
      {598, 12, 0, "right black separator"},
      {598, 5, 8, "grey line over the right black one"},
      {600, 5, 15, "right highlight"},
      {20, 5, 7, "left compartment"},
      {620, 5, 7, "right compartment"},
      {639, 5, 8, "right edge line"},
  };
  for (const PixelCase& c : cases) EXPECT_EQ(At(c.x, c.y), c.colour) << c.what;
  EXPECT_EQ(kit.graph.GetColor(), 8);
}

TEST_F(PrimitivesTest, DrawButtonShowsItsHotLetterInRed) {
  DrawButton(kit, 10, 19, 71, 12, "Infobank");
  // The caption starts at (15, 23): "I" in red alone, the rest in black on grey.
  EXPECT_EQ(ColoursIn(15, 23, 22, 30), (std::set<int>{4, 7}));
  // The other seven letters, 8 pixels wide each, fill x 23 to 23 + 56 - 1 = 78.
  EXPECT_EQ(ColoursIn(23, 23, 78, 30), (std::set<int>{0, 7}));
  EXPECT_EQ(At(10, 19), 15);  // top-left highlight
  EXPECT_EQ(At(85, 34), 0);   // shadow corner
  EXPECT_EQ(At(86, 34), 1);
  EXPECT_EQ(kit.graph.GetColor(), 0);
}

TEST_F(PrimitivesTest, LabelBoxAndArrows) {
  DrawLabelBox(kit, 100, 100, 200, 120, 0, 14, "Name");
  EXPECT_EQ(At(150, 110), 14);
  // The hot letter sits 5 right of and 4 below the box's corner, as on the button: 100 + 5 = 105
  // and 100 + 4 = 104.
  EXPECT_EQ(ColoursIn(105, 104, 112, 111), (std::set<int>{4, 14}));
  EXPECT_EQ(At(202, 122), 0);  // outer outline
  EXPECT_EQ(kit.graph.GetColor(), 4);

  DrawStepArrow(kit, 300, 100, 0);
  EXPECT_EQ(At(300, 100), 3);
  EXPECT_EQ(At(323, 108), 0);       // the arrow's stem
  DrawStepArrow(kit, 400, 100, 2);  // no such direction: nothing drawn
  EXPECT_EQ(At(400, 100), 1);

  DrawScrollArrow(kit, 500, 100, 1);
  EXPECT_EQ(At(510, 110), 0);  // the upward triangle's tip
  EXPECT_EQ(At(510, 112), 7);
  EXPECT_EQ(At(522, 122), 0);  // shadow
}

TEST_F(PrimitivesTest, BeepIsLoggedAndTakesItsTime) {
  const platform::DateTime before = kit.platform.clock.Now();
  Beep(kit);
  const platform::DateTime after = kit.platform.clock.Now();
  EXPECT_NE(hk.Log().find("beep\n"), std::string::npos);
  // Both readings are turned into hundredths, so a second that rolls over does no harm: from 30.99
  // to 31.01 is 3101 - 3099 = 2.
  EXPECT_GE(after.hundredths + 100 * after.second - before.hundredths - 100 * before.second, 2);
}

// The frame over a blue screen: what it covers, what it leaves as it was, and the palette.
TEST_F(PrimitivesTest, DrawScreenFrameCoversOnlyItsParts) {
  struct Case {
    ScreenFrame frame;
    int above_background;  // (100, 38): the first row of a background that starts there
    int uncovered;         // (100, 15) and (100, 333): rows no part of the frame covers
    int inside;            // (100, 200)
    int palette;
    const char* what;
  };
  const Case cases[] = {
      {{}, 1, 1, 3, 20, "the background from row 39; the rest stays"},
      {{.background_top = 38}, 3, 1, 3, 20, "the background from row 38"},
      {{.clear = true}, 0, 0, 3, 20, "the screen black first"},
      {{.clear = true, .background_top = 0}, 0, 0, 0, 20, "no background"},
      {{.palette = false}, 1, 1, 3, 2, "the palette left as it was"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before has painted the screen and may have changed the palette, so both are put
    // back first.
    FillBox(kit, 0, 0, 639, 349, 15, 1, kSolidFill);
    kit.frame.SetPalette2(2);
    kit.colours.BackColour = 3;
    kit.colours.Palette2Colour = 20;
    kit.back_pattern = kSolidFill;
    DrawScreenFrame(kit, c.frame);
    EXPECT_EQ(At(100, 38), c.above_background);
    EXPECT_EQ(At(100, 39), c.inside);
    // Row 332 is the background's last one; row 333 already lies in the gap above the bottom title
    // bar.
    EXPECT_EQ(At(100, 332), c.inside);
    EXPECT_EQ(At(100, 333), c.uncovered);
    EXPECT_EQ(At(100, 15), c.uncovered);
    EXPECT_EQ(At(100, 200), c.inside);
    EXPECT_EQ(kit.frame.Palette2(), c.palette);
    // The title bars' grey faces at the top and the bottom.
    EXPECT_EQ(At(100, 6), 7);
    EXPECT_EQ(At(100, 342), 7);
  }
}

}  // namespace
}  // namespace pw::screenkit
