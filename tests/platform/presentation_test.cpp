// Where the screen goes in a window in each scaling mode, and the pointer's way back.
#include "platform/sdl/presentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/framebuffer.h"

namespace pw::platform::sdl {
namespace {

TEST(ScaleModeText, NamesTheThreeModes) {
  EXPECT_EQ(ParseScaleMode(""), ScaleMode::kSharp);
  EXPECT_EQ(ParseScaleMode("sharp"), ScaleMode::kSharp);
  EXPECT_EQ(ParseScaleMode("nearest"), ScaleMode::kNearest);
  EXPECT_EQ(ParseScaleMode("integer"), ScaleMode::kInteger);
  for (const char* bad : {"Sharp", "linear", " sharp", "2"}) EXPECT_FALSE(ParseScaleMode(bad));
}

TEST(ScaleLayout, EachModeAtCommonSizes) {
  const struct {
    ScaleMode mode;
    int out_w, out_h;
    Layout layout;
  } cases[] = {
      // The first window: 640 x 350 doubled and tripled, then brought down to 960 x 720.
      {ScaleMode::kSharp, 960, 720, {{0, 0, 960, 720}, 1280, 1050, true}},
      // Full screen at 1920 x 1080: bars left and right.
      {ScaleMode::kSharp, 1920, 1080, {{240, 0, 1440, 1080}, 1920, 1400, true}},
      {ScaleMode::kSharp, 640, 480, {{0, 0, 640, 480}, 640, 700, true}},
      {ScaleMode::kSharp, 1280, 1050, {{0, 45, 1280, 960}, 1280, 1050, true}},
      // A window smaller than the screen: no enlarging, only the filtered step down.
      {ScaleMode::kSharp, 320, 240, {{0, 0, 320, 240}, 640, 350, true}},
      {ScaleMode::kNearest, 960, 720, {{0, 0, 960, 720}, 640, 350, false}},
      {ScaleMode::kNearest, 1000, 720, {{20, 0, 960, 720}, 640, 350, false}},
      // Whole factors: the pair nearest 4:3 that fits; 2 x 3 is within a tenth of it.
      {ScaleMode::kInteger, 1920, 1080, {{320, 15, 1280, 1050}, 640, 350, false}},
      {ScaleMode::kInteger, 2560, 1440, {{320, 20, 1920, 1400}, 640, 350, false}},
      {ScaleMode::kInteger, 3840, 2160, {{640, 30, 2560, 2100}, 640, 350, false}},
      // Too small for a good shape: equal factors, the larger of them.
      {ScaleMode::kInteger, 960, 720, {{160, 185, 640, 350}, 640, 350, false}},
      {ScaleMode::kInteger, 1280, 1024, {{0, 162, 1280, 700}, 640, 350, false}},
      // Smaller than the screen: centred and cut off, never shrunk.
      {ScaleMode::kInteger, 320, 200, {{-160, -75, 640, 350}, 640, 350, false}},
  };
  for (const auto& c : cases) {
    const Layout got = LayoutFor(c.mode, c.out_w, c.out_h);
    EXPECT_EQ(got, c.layout) << static_cast<int>(c.mode) << " at " << c.out_w << "x" << c.out_h
                             << ": view " << got.view.x << "," << got.view.y << " " << got.view.w
                             << "x" << got.view.h << " stage " << got.stage_w << "x" << got.stage_h
                             << " linear " << got.linear;
  }
}

// The screen drawn in `colour` everywhere but where `paint` says otherwise.
Framebuffer Screen(uint8_t colour, uint8_t (*paint)(int x, int y, uint8_t colour) = nullptr) {
  Framebuffer fb;
  for (int y = 0; y < Framebuffer::kHeight; ++y) {
    for (int x = 0; x < Framebuffer::kWidth; ++x)
      fb.Set(x, y, paint ? paint(x, y, colour) : colour);
  }
  return fb;
}

std::vector<uint32_t> Draw(const Framebuffer& fb, const Layout& layout) {
  std::vector<uint32_t> out(static_cast<size_t>(layout.view.w) * layout.view.h);
  SharpScaler(layout).Draw(fb, out.data(), layout.view.w * 4);
  return out;
}

int Grey(uint32_t pixel) {
  return static_cast<int>(pixel & 0xFF);
}

TEST(SharpScaler, EveryScreenPixelShowsTheSameSize) {
  // The dotted background at its finest: white and black in turn. Enlarged 1.5 times across,
  // nearest neighbour makes bands one and two pixels wide; here every three view pixels, the
  // width of two screen pixels, give the same light.
  const Framebuffer fb = Screen(0, [](int x, int, uint8_t) -> uint8_t { return x % 2 ? 0 : 15; });
  const std::vector<uint32_t> out = Draw(fb, LayoutFor(ScaleMode::kSharp, 960, 720));
  int uneven = 0;
  for (int y = 0; y < 720; y += 7) {
    for (int x = 0; x + 3 <= 960; x += 3) {
      const size_t at = static_cast<size_t>(y) * 960 + x;
      const int light = Grey(out[at]) + Grey(out[at + 1]) + Grey(out[at + 2]);
      uneven += std::abs(light - 3 * 255 / 2) > 2;
    }
  }
  EXPECT_EQ(uneven, 0);
}

TEST(SharpScaler, BlendsOnlyAtTheEdgesOfScreenPixels) {
  // A white screen with one black column at 100 and one black row at 200.
  const Framebuffer fb =
      Screen(15, [](int x, int y, uint8_t c) -> uint8_t { return x == 100 || y == 200 ? 0 : c; });
  const Layout layout = LayoutFor(ScaleMode::kSharp, 960, 720);
  const std::vector<uint32_t> out = Draw(fb, layout);
  auto at = [&](int x, int y) { return out[static_cast<size_t>(y) * 960 + x]; };
  // Away from the black lines, white stays white to the edges of the view.
  for (const auto& [x, y] : {std::pair{0, 0}, {959, 719}, {0, 719}, {959, 0}, {300, 600}}) {
    EXPECT_EQ(at(x, y), 0xFFFFFFFFu) << x << "," << y;
  }
  // Column 100 spans view columns 150 to 151.5: one full black column, grey on either side.
  EXPECT_EQ(at(150, 50), 0xFF000000u);
  EXPECT_EQ(at(149, 50), 0xFFFFFFFFu);
  EXPECT_GT(Grey(at(151, 50)), 0);
  EXPECT_LT(Grey(at(151, 50)), 255);
  EXPECT_EQ(at(152, 50), 0xFFFFFFFFu);
  // Row 200 spans view rows 411.4 to 413.5: black in its middle, nothing black beyond.
  EXPECT_EQ(at(500, 412), 0xFF000000u);
  EXPECT_EQ(at(500, 410), 0xFFFFFFFFu);
  EXPECT_EQ(at(500, 414), 0xFFFFFFFFu);
  // The palette's colours come out unmixed where no edge is near.
  const Framebuffer blue = Screen(1);
  for (const uint32_t pixel : Draw(blue, layout)) ASSERT_EQ(pixel, 0xFF0000AAu);
}

TEST(SharpScaler, NearestShowsThePixelsAsTheRendererDid) {
  // Columns of their own colour each: at 1.5 times, view column x shows screen column 2 x / 3,
  // as SDL's renderers enlarge by nearest neighbour (view columns 0 and 1 show screen column 0).
  const Framebuffer fb =
      Screen(0, [](int x, int, uint8_t) -> uint8_t { return static_cast<uint8_t>(x % 16); });
  const Layout layout = LayoutFor(ScaleMode::kNearest, 960, 720);
  const std::vector<uint32_t> out = Draw(fb, layout);
  for (int x = 0; x < 960; ++x) {
    const uint32_t want = 0xFF000000u | IndexToRgb(fb, static_cast<uint8_t>(2 * x / 3 % 16));
    ASSERT_EQ(out[static_cast<size_t>(100) * 960 + x], want) << "view column " << x;
  }
}

// A frame drawn row by row as a presenter does it: the whole picture once, then after each
// change only the view rows that show a changed screen row, into the same pixels; the result
// must be the whole picture of the last screen, in every mode and at sizes that filter.
TEST(PartialRedraw, TheChangedRowsGiveTheWholePicture) {
  const struct {
    ScaleMode mode;
    int out_w, out_h;
  } cases[] = {
      {ScaleMode::kSharp, 960, 720},    {ScaleMode::kSharp, 1440, 1080},
      {ScaleMode::kSharp, 2880, 2160},  {ScaleMode::kSharp, 500, 300},
      {ScaleMode::kNearest, 1000, 750}, {ScaleMode::kInteger, 1920, 1080},
  };
  // Changes as the programs make them: a character cell typed, a line drawn across, the clock,
  // the bottom row, a single pixel, and the palette.
  const std::vector<void (*)(Framebuffer&)> changes = {
      [](Framebuffer& fb) {
        for (int y = 200; y < 214; ++y)
          for (int x = 80; x < 88; ++x) fb.Set(x, y, 15);
      },
      [](Framebuffer& fb) { std::fill_n(fb.Row(97), Framebuffer::kWidth, uint8_t{4}); },
      [](Framebuffer& fb) {
        for (int y = 0; y < 14; ++y)
          for (int x = 520; x < 600; x += 3) fb.Set(x, y, 14);
      },
      [](Framebuffer& fb) { std::fill_n(fb.Row(349), Framebuffer::kWidth, uint8_t{2}); },
      [](Framebuffer& fb) { fb.Set(639, 175, 12); },
      [](Framebuffer& fb) { fb.SetPalette2(0x3F); },
  };
  for (const auto& c : cases) {
    const Layout layout = LayoutFor(c.mode, c.out_w, c.out_h);
    const SharpScaler scaler(layout);
    Framebuffer fb = Screen(
        1, [](int x, int y, uint8_t c) -> uint8_t { return (x / 8 + y / 14) % 3 == 0 ? 2 : c; });
    std::vector<uint32_t> shown(static_cast<size_t>(layout.view.w) * layout.view.h);
    const int pitch = layout.view.w * 4;
    scaler.Draw(fb, shown.data(), pitch);
    uint64_t generation = fb.Generation();
    for (size_t i = 0; i < changes.size(); ++i) {
      changes[i](fb);
      for (const auto& [first, end] : ChangedRows(fb, generation)) {
        int top = 0, bottom = 0;
        scaler.ViewRows(first, end, top, bottom);
        scaler.Draw(fb, ViewRect{0, top, layout.view.w, bottom - top},
                    &shown[static_cast<size_t>(top) * layout.view.w], pitch);
      }
      generation = fb.Generation();
      ASSERT_EQ(shown, Draw(fb, layout))
          << static_cast<int>(c.mode) << " at " << c.out_w << "x" << c.out_h << ", change " << i;
    }
  }
}

TEST(PartialRedraw, OnlyTheChangedRowsCountAsChanged) {
  Framebuffer fb;
  const uint64_t shown = fb.Generation();
  EXPECT_EQ(ChangedRows(fb, 0), (std::vector<std::pair<int, int>>{{0, 350}}));
  EXPECT_TRUE(ChangedRows(fb, shown).empty());
  fb.Set(5, 10, 1);
  fb.Set(5, 12, 1);  // two rows apart: one span
  fb.Row(300);
  EXPECT_EQ(ChangedRows(fb, shown), (std::vector<std::pair<int, int>>{{10, 13}, {300, 301}}));
  // A part of the view: the rows of a typed character at the sharp 960 x 720 show in view rows
  // 411 to 441 and no others.
  const SharpScaler scaler(LayoutFor(ScaleMode::kSharp, 960, 720));
  int top = 0, bottom = 0;
  scaler.ViewRows(200, 214, top, bottom);
  EXPECT_EQ(top, 411);
  EXPECT_EQ(bottom, 441);
  scaler.ViewRows(349, 350, top, bottom);
  EXPECT_EQ(bottom, 720);
}

TEST(PointerMapping, MapsBackFromThePicture) {
  const struct {
    ViewRect view;
    int win_x, win_y;
    int screen_x, screen_y;
  } cases[] = {
      {{0, 0, 960, 720}, 931, 13, 620, 6},                   // the ESC corner of the first window
      {{0, 0, 960, 720}, 959, 719, 639, 349},                // bottom right pixel
      {{160, 0, 960, 720}, 10, 100, 0, 48},                  // left of the picture
      {{160, 0, 960, 720}, 1275, 700, 639, 340},             // right of the picture
      {{0, 140, 960, 720}, 480, 50, 320, 0},                 // above the picture
      {{0, 140, 960, 720}, 480, 990, 320, 349},              // below it
      {{160, 185, 640, 350}, 160 + 620, 185 + 6, 620, 6},    // whole factor 1, centred
      {{320, 15, 1280, 1050}, 320 + 1241, 15 + 20, 620, 6},  // 2 x 3
  };
  for (const auto& c : cases) {
    int x = -1, y = -1;
    WindowToScreen(c.view, c.win_x, c.win_y, x, y);
    EXPECT_EQ(x, c.screen_x) << c.view.w << "x" << c.view.h << " at " << c.win_x;
    EXPECT_EQ(y, c.screen_y) << c.view.w << "x" << c.view.h << " at " << c.win_y;
  }
}

}  // namespace
}  // namespace pw::platform::sdl
