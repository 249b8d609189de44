#include "screenkit/events.h"

#include <algorithm>
#include <limits>

#include "screenkit/clock.h"
#include "screenkit/printer.h"

namespace pw::screenkit {
namespace {

constexpr int kClickDelayMs = 40;

// Idle passes from now until just after the next minute begins, when the clock wants a poll
// (a few hundredths in, so that the clock box is cleared as it is redrawn).
uint32_t PassesUntilClockTurns(Kit& kit) {
  const platform::DateTime t = kit.platform.clock.Now();
  const int64_t ms_into_minute = int64_t{t.second} * 1000 + int64_t{t.hundredths} * 10;
  const int64_t ms_to_wake = 60'000 - ms_into_minute + 20;
  const int64_t passes =
      (ms_to_wake * 1'000'000 + platform::kIdlePassNs - 1) / platform::kIdlePassNs;
  return static_cast<uint32_t>(std::clamp<int64_t>(passes, 1, 1'000'000'000));
}

}  // namespace

void MouseReset(Kit& kit) {
  kit.MousePresent = kit.variant.use_mouse && kit.platform.input.MouseReset();
  kit.pointer_level = -1;
  kit.platform.input.MouseHide();
}

void MouseShow(Kit& kit) {
  if (kit.pointer_level < 0 && ++kit.pointer_level == 0) kit.platform.input.MouseShow();
}

void MouseHide(Kit& kit) {
  if (kit.pointer_level-- == 0) kit.platform.input.MouseHide();
}

void MouseRead(Kit& kit) {
  const platform::MouseState m = kit.platform.input.MouseRead();
  kit.input.MouseButtons = m.buttons;
  kit.input.MouseX = m.x;
  kit.input.MouseY = m.y;
}

void WaitKey(Kit& kit) {
  FlushPrinter(kit);  // what was printed goes out as one job before the program waits
  const platform::KeyStroke k = kit.platform.input.ReadKey();
  kit.input.Key = k.ch;
  kit.input.ExtKey = k.scan;
}

void WaitEvent(Kit& kit) {
  FlushPrinter(kit);  // what was printed goes out as one job before the program waits
  InputState& in = kit.input;
  platform::Input& input = kit.platform.input;
  in.MouseButtons = 0;
  in.Key = kKeyClick;
  in.ExtKey = 0;
  uint32_t idle_count = 0;
  if (kit.MousePresent) MouseShow(kit);
  const int cx = kit.variant.clock_x, cy = kit.variant.clock_y;
  const bool skip_clock = !kit.variant.show_clock;
  for (;;) {
    UpdateClock(kit, cx, cy, skip_clock);
    if (input.KeyPressed()) {
      const platform::KeyStroke k = input.ReadKey();
      in.Key = k.ch;
      if (in.Key == kKeyExtended) in.ExtKey = k.scan;
    }
    if (in.Key != kKeyClick) break;
    if (kit.MousePresent) MouseRead(kit);
    if (in.MouseButtons != 0) {
      kit.platform.clock.Delay(kClickDelayMs);
      break;
    }
    // An idle pass. The platform may let several go by at once while nothing happens, but
    // never past the screen saver's count or the next turn of the clock.
    uint32_t max_passes = idle_count < kScreenSaverPasses ? kScreenSaverPasses - idle_count
                                                          : std::numeric_limits<uint32_t>::max();
    if (!skip_clock && !kit.ClockFrozen)
      max_passes = std::min(max_passes, PassesUntilClockTurns(kit));
    const uint32_t before = idle_count;
    idle_count += input.IdleWait(max_passes);
    if (before < kScreenSaverPasses && idle_count == kScreenSaverPasses) {
      ScreenSaver(kit);
      if (kit.variant.clock_after_saver) ShowClock(kit, cx, cy, skip_clock);
    }
  }
  if (kit.MousePresent) MouseHide(kit);
}

}  // namespace pw::screenkit
