// Where the screen goes in a window in each scaling mode, and the pointer's way back.
#include "platform/sdl/presentation.h"

#include <gtest/gtest.h>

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

TEST(ScaleLayout, StageStaysWithinTheLargestTexture) {
  const Layout layout = LayoutFor(ScaleMode::kSharp, 7680, 4320, 4096);
  EXPECT_EQ(layout.view, (ViewRect{960, 0, 5760, 4320}));
  EXPECT_EQ(layout.stage_w, 3840);  // 6 x 640
  EXPECT_EQ(layout.stage_h, 3850);  // 11 x 350
  EXPECT_TRUE(layout.linear);
  EXPECT_EQ(LayoutFor(ScaleMode::kSharp, 0, 720), Layout{});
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
