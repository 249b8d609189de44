/*
 * Draws the time as hour, colon, minute and AM or PM at fixed offsets from (x, y). ShowClock
 * paints it at once, while UpdateClock suits repeated calls and draws only during second 0. Both
 * take the time from the platform clock and draw in colour 0.
 */
#include "screenkit/clock.h"

#include "screenkit/events.h"
#include "screenkit/primitives.h"

namespace pw::screenkit {
namespace {

void ClearClockBox(Kit& kit, int x, int y) {
  FillBox(kit, x + kit.variant.clock_box_left, y, x + 70, y + 8, 0, 7, 1);
}

// The hour on the 12-hour clock with its ":" and "AM" or "PM".
void DrawHour(Kit& kit, int x, int y, int hour) {
  Graph& g = kit.graph;
  // Midnight and noon both show 12: hour 0 gives "12" AM, 12 gives "12" PM and 15 gives "03" PM.
  const int shown = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
  g.OutTextXY(x, y + 1, TwoDigits(shown));
  g.OutTextXY(x + 16, y + 1, ":");
  g.OutTextXY(x + 50, y + 1, hour < 12 ? "AM" : "PM");
}

}  // namespace

std::string TwoDigits(int n) {
  std::string text = std::to_string(n);
  return text.size() == 1 ? "0" + text : text;
}

void UpdateClock(Kit& kit, int x, int y, bool skip) {
  if (kit.ClockFrozen || skip) return;
  platform::DateTime t = kit.platform.clock.Now();
  if (t.second != 0) return;
  // Clearing is limited to hundredths 1 to 13; later calls in the same second draw over what is
  // there.
  if (t.hundredths >= 1 && t.hundredths <= 13) ClearClockBox(kit, x, y);
  kit.graph.SetColor(0);
  if (t.hour < 12) DrawHour(kit, x, y, t.hour);
  t = kit.platform.clock.Now();
  if (t.hour > 11) DrawHour(kit, x, y, t.hour);
  // The driver's own calls: the pointer is hidden while the minute is drawn.
  if (!kit.variant.clock_hides_pointer) {
    kit.graph.OutTextXY(x + 25, y + 1, TwoDigits(t.minute));
    return;
  }
  MouseHide(kit);
  kit.graph.OutTextXY(x + 25, y + 1, TwoDigits(t.minute));
  kit.platform.clock.Delay(10);
  MouseShow(kit);
}

// Unlike UpdateClock this ignores ClockFrozen and draws at any second.
void ShowClock(Kit& kit, int x, int y, bool skip) {
  if (skip) return;
  const platform::DateTime t = kit.platform.clock.Now();
  ClearClockBox(kit, x, y);
  kit.graph.SetColor(0);
  DrawHour(kit, x, y, t.hour);
  kit.graph.OutTextXY(x + 25, y + 1, TwoDigits(t.minute));
}

}  // namespace pw::screenkit
