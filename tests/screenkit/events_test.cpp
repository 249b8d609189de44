/*
 * Feeds scripted keys, clicks and idle passes through a headless kit to check the event wait, the
 * on-screen clock and the screen saver. A test builds HeadlessKit with a script, calls WaitEvent
 * or ShowClock, then looks at the kit's input fields, the text log and single pixels. Idle passes
 * also move the simulated clock, so one script line can stand for minutes of waiting. Tests that
 * expect a click call MouseReset before their first WaitEvent.
 */
#include "screenkit/events.h"

#include <gtest/gtest.h>

#include <deque>

#include "screenkit/clock.h"
#include "screenkit/primitives.h"
#include "tests/support/headless_kit.h"

namespace pw::screenkit {
namespace {

using testing::At;
using testing::HeadlessKit;

// Counts how often `needle` occurs in `text`.
int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  // The search resumes one character after the last hit, so overlapping hits count too: "aa"
  // occurs twice in "aaa".
  for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
  return n;
}

TEST(WaitEvent, KeysClicksAndExtendedKeys) {
  struct Case {
    const char* script;
    int key, ext, buttons, x, y;
  };
  // A plain key fills Key and leaves ExtKey 0, an extended key does the reverse, and a click is
  // marked by Key 255. Buttons add up as bits: left 1, right 2, both 3.
  const Case cases[] = {
      {"key a", 'a', 0, 0, 0, 0},           {"key A", 'A', 0, 0, 0, 0},
      {"key F1", 0, 59, 0, 0, 0},           {"key PgDn", 0, 81, 0, 0, 0},
      {"key Esc", 27, 0, 0, 0, 0},          {"key Ctrl-C", 3, 0, 0, 0, 0},
      {"key KP7", '7', 0, 0, 0, 0},         {"click 500 200", 255, 0, 1, 500, 200},
      {"click 3 4 right", 255, 0, 2, 3, 4}, {"click 639 349 both", 255, 0, 3, 639, 349},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    HeadlessKit hk(c.script);
    Kit& kit = hk.kit();
    MouseReset(kit);
    WaitEvent(kit);
    EXPECT_EQ(kit.input.Key, c.key);
    EXPECT_EQ(kit.input.ExtKey, c.ext);
    EXPECT_EQ(kit.input.MouseButtons, c.buttons);
    if (c.buttons != 0) {
      EXPECT_EQ(kit.input.MouseX, c.x);
      EXPECT_EQ(kit.input.MouseY, c.y);
    }
  }
}

TEST(WaitEvent, TheClickIsFollowedByItsDelayAndTheNextCallStartsClean) {
  HeadlessKit hk("click 10 20\nkey x");
  Kit& kit = hk.kit();
  MouseReset(kit);
  const platform::DateTime before = kit.platform.clock.Now();
  WaitEvent(kit);
  const platform::DateTime after = kit.platform.clock.Now();
  // Hundredths of a second, without the minutes, so both readings must fall in the same minute.
  // From 30.99 to 31.03 it gives 100 + 3 - 99 = 4.
  EXPECT_EQ((after.second - before.second) * 100 + after.hundredths - before.hundredths, 4);
  WaitEvent(kit);
  EXPECT_EQ(kit.input.Key, 'x');
  EXPECT_EQ(kit.input.MouseButtons, 0);
  EXPECT_EQ(kit.input.MouseX, 10);  // the last poll's position stays
}

// An input whose key and mouse button are both down in the same poll.
class BothAtOnce : public platform::Input {
 public:
  std::deque<platform::KeyStroke> keys;
  uint16_t buttons = 1;
  bool KeyPressed() override { return !keys.empty(); }
  platform::KeyStroke ReadKey() override {
    const platform::KeyStroke k = keys.front();
    keys.pop_front();
    return k;
  }
  bool MouseReset() override { return true; }
  void MouseShow() override {}
  void MouseHide() override {}
  platform::MouseState MouseRead() override { return {buttons, 7, 8}; }
  uint32_t IdleWait(uint32_t) override { return 1; }
};

TEST(WaitEvent, AKeyBeatsAClickInTheSamePollAndAHeldButtonRepeats) {
  HeadlessKit hk("");
  platform::Platform& base = hk.kit().platform;
  BothAtOnce input;
  input.keys.push_back({'q', 16});
  // Only the input is swapped; the other devices come from the headless kit. input is declared
  // before p and kit, so it outlives both.
  platform::Platform p{base.video, input, base.clock, base.speaker, base.text_log, base.terminal};
  Kit kit(p);
  MouseReset(kit);
  WaitEvent(kit);
  EXPECT_EQ(kit.input.Key, 'q');
  EXPECT_EQ(kit.input.MouseButtons, 0);
  // The key queue is empty by now and buttons stays 1, so each further wait reports the press
  // again without a release in between.
  for (int i = 0; i < 2; ++i) {
    WaitEvent(kit);
    EXPECT_EQ(kit.input.Key, 255);
    EXPECT_EQ(kit.input.MouseButtons, 1);
  }
}

TEST(WaitEvent, WithoutAMouseClicksNeverArrive) {
  HeadlessKit hk("click 100 100\nclick 620 6\nkey z");
  Kit& kit = hk.kit();
  MouseReset(kit);
  // Cleared after MouseReset, so the wait sees false whatever the reset stored. The 33 below is a
  // marker that survives only if WaitEvent leaves MouseX alone.
  kit.MousePresent = false;
  kit.input.MouseX = 33;
  WaitEvent(kit);
  EXPECT_EQ(kit.input.Key, 'z');
  EXPECT_EQ(kit.input.MouseButtons, 0);
  EXPECT_EQ(kit.input.MouseX, 33);
}

TEST(WaitEvent, TheScriptRunningOutEndsTheProgramWith99) {
  HeadlessKit hk("key a");
  Kit& kit = hk.kit();
  WaitEvent(kit);
  try {
    WaitEvent(kit);
    FAIL() << "WaitEvent returned without input";
  } catch (const platform::Halt& halt) {
    EXPECT_EQ(halt.exit_code, 99);
  }
}

TEST(Clock, TwelveHourClock) {
  struct Case {
    int hour, minute;
    const char* hh;
    const char* mm;
    const char* half;
  };
  // Hours 0 and 12 both show as 12; from 13 on, 12 is taken off, so 13:07 becomes 01 07 PM.
  const Case cases[] = {
      {0, 5, "12", "05", "AM"},   {1, 0, "01", "00", "AM"},  {11, 59, "11", "59", "AM"},
      {12, 30, "12", "30", "PM"}, {13, 7, "01", "07", "PM"}, {23, 59, "11", "59", "PM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
    HeadlessKit hk("", At(2026, 12, 16, c.hour, c.minute, 20));
    ShowClock(hk.kit(), 525, 3, false);
    const std::string log = hk.Log();
    // The parts sit 25 pixels apart, one row below the y passed in. The cleared box runs from x -
    // 5 to x + 70, here 520 to 595.
    EXPECT_NE(log.find(std::string("text 525 4 0 ") + c.hh + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("text 550 4 0 ") + c.mm + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("text 575 4 0 ") + c.half + "\n"), std::string::npos) << log;
    EXPECT_EQ(hk.Pixel(520, 3), 7);  // the box is cleared
    EXPECT_EQ(hk.Pixel(595, 11), 7);
  }
}

TEST(Clock, TurnsOnceAMinuteWhileWaitingAndNotWhenFrozenOrSkipped) {
  // Just under 3 minutes of idle passes from 09:41:30: the clock is drawn at 09:42, 09:43
  // and 09:44, each time once.
  HeadlessKit hk("idle 1999999\nkey a", At(2026, 12, 16, 9, 41, 30));
  Kit& kit = hk.kit();
  kit.free_memory = 0;  // keep the screen saver out of this
  WaitEvent(kit);
  const std::string log = hk.Log();
  // The wait ends just before 09:44:30, so three minute changes fall within it and 09:45 is not
  // reached.
  EXPECT_EQ(Count(log, "text 550 4 0 42\n"), 1) << log;
  EXPECT_EQ(Count(log, "text 550 4 0 43\n"), 1);
  EXPECT_EQ(Count(log, "text 550 4 0 44\n"), 1);
  EXPECT_EQ(Count(log, "text 550 4 0 45\n"), 0);

  HeadlessKit frozen("idle 1999999\nkey a", At(2026, 12, 16, 9, 41, 30));
  frozen.kit().ClockFrozen = true;
  frozen.kit().free_memory = 0;
  WaitEvent(frozen.kit());
  EXPECT_EQ(Count(frozen.Log(), "text 550"), 0);
}

TEST(ScreenSaver, StartsAfterExactly2000000IdlePassesAndItsKeyIsTheEvent) {
  const char* kSaver = "text 290 155 8 [SCREEN SAVER]";
  {
    HeadlessKit hk("idle 1999999\nkey a");
    WaitEvent(hk.kit());
    EXPECT_EQ(hk.Log().find(kSaver), std::string::npos);
  }
  // The same idle count as above, then a single further pass: the two snap lines in the log
  // bracket the moment the saver starts.
  HeadlessKit hk("idle 1999999\nsnap before.png\nidle 1\nsnap during.png\nkey x");
  Kit& kit = hk.kit();
  FillBox(kit, 0, 0, 639, 349, 0, 5, kSolidFill);
  const platform::Framebuffer screen = kit.frame;
  WaitEvent(kit);
  EXPECT_EQ(kit.input.Key, 'x');
  const std::string log = hk.Log();
  const size_t before = log.find("snap before.png"), saver = log.find(kSaver),
               during = log.find("snap during.png");
  ASSERT_NE(saver, std::string::npos) << log;
  EXPECT_LT(before, saver);
  EXPECT_LT(saver, during);
  EXPECT_EQ(Count(log, kSaver), 1);
  // The screen comes back as it was, but for the clock drawn after it.
  int changed = 0;
  // Equal counts over the whole screen and over the clock's box mean that nothing outside the box
  // changed.
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) changed += kit.frame.At(x, y) != screen.At(x, y);
  int clock_box = 0;
  for (int y = 3; y <= 11; ++y)
    for (int x = 520; x <= 595; ++x) clock_box += kit.frame.At(x, y) != screen.At(x, y);
  EXPECT_EQ(changed, clock_box);
  EXPECT_GT(clock_box, 0);
}

TEST(ScreenSaver, MovesItsTextAndIgnoresTheMouse) {
  // The first 2000000 passes start the saver and draw its text; 65535 more draw it again. Had the
  // click ended the wait, Key would be 255 and not 'x'.
  HeadlessKit hk("idle 2000000\nidle 65535\nclick 10 10\nkey x");
  Kit& kit = hk.kit();
  MouseReset(kit);
  WaitEvent(kit);
  EXPECT_EQ(kit.input.Key, 'x');
  EXPECT_EQ(Count(hk.Log(), "[SCREEN SAVER]"), 2);
}

TEST(ScreenSaver, NeverStartsWithLittleFreeMemory) {
  HeadlessKit hk("idle 2000000\nidle 2000000\nkey a");
  Kit& kit = hk.kit();
  // Exactly the limit still counts as too little memory.
  kit.free_memory = kScreenSaverMinFree;
  WaitEvent(kit);
  EXPECT_EQ(kit.input.Key, 'a');
  EXPECT_EQ(Count(hk.Log(), "[SCREEN SAVER]"), 0);
}

}  // namespace
}  // namespace pw::screenkit
