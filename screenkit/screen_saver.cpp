/*
 * Blanks the display and moves a short text about it until a key is pressed, then puts the saved
 * picture back in two halves. ScreenSaver returns at once when free_memory is at or below its
 * limit.
 */
#include <algorithm>

#include "screenkit/clock.h"
#include "screenkit/primitives.h"

namespace pw::screenkit {

void ScreenSaver(Kit& kit) {
  if (kit.free_memory <= kScreenSaverMinFree) return;
  Graph& g = kit.graph;
  const Image top = g.GetImage(0, 0, 639, 175);
  const Image bottom = g.GetImage(0, 176, 639, 350);
  FillBox(kit, 0, 0, 640, 350, 8, 0, 1);
  const platform::DateTime t = kit.platform.clock.Now();
  kit.random.seed(
      static_cast<uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths));
  g.OutTextXY(290, 155, "[SCREEN SAVER]");
  // The saver moves its text every 65 535 passes; it wakes for nothing else but a key.
  constexpr uint32_t kMovePasses = 65'535;
  uint32_t counter = 0;
  while (!kit.platform.input.KeyPressed()) {
    // Asks only for the passes still missing: after 65,000 the next wait asks for 535.
    counter += kit.platform.input.IdleWait(kMovePasses - counter);
    if (counter >= kMovePasses) {
      FillBox(kit, 0, 0, 640, 350, 8, 0, 1);
      // In the default font the text is 112 pixels wide, so at x = 499 it still ends before 640.
      const int x = std::uniform_int_distribution<int>(0, 499)(kit.random);
      const int y = std::uniform_int_distribution<int>(0, 329)(kit.random);
      g.OutTextXY(x, y, "[SCREEN SAVER]");
      counter = 0;
    }
  }
  g.PutImage(0, 0, top);
  g.PutImage(0, 176, bottom);
}

}  // namespace pw::screenkit
