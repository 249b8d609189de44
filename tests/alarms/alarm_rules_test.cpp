// Alarm control's rules from rows: the actions each event reaches in one pass, and the exit.
#include "alarms/alarm_rules.h"

#include <gtest/gtest.h>

#include "tests/support/rule_rows.h"

namespace pw::alarms {
namespace {

using namespace pw::testing;
using enum AlarmAction;
using enum screenkit::rules::Then;
using O = Outcome<AlarmAction>;

// Feeds one event at a time through kAlarmRules and compares the actions it reaches and whether
// the pass goes on or the screen is left. Each row starts from its own event, so no state passes
// from one to the next.
TEST(AlarmRules, EachEventActsAndEndsThePassAsItsRulesSay) {
  struct Row {
    InputState event;
    O out;
  };
  // The clicks on a box use two opposite corners, both of which count as inside: 71, 16 and 159,
  // 49 open the list. The same boxes clicked with a third argument of 2 reach no action. Leaving
  // is the one outcome that ends the screen, by Esc, which is key 27, or by its box.
  const Row rows[] = {
      {Key('S'), {{kAlarmList}, kNextRule}},
      {ClickAt(71, 16), {{kAlarmList}, kNextRule}},
      {ClickAt(159, 49), {{kAlarmList}, kNextRule}},
      {ClickAt(100, 30, 2), {{}, kNextRule}},
      {Key('r'), {{kRemoveAlarm}, kNextRule}},
      {ClickAt(171, 16), {{kRemoveAlarm}, kNextRule}},
      {ClickAt(279, 49), {{kRemoveAlarm}, kNextRule}},
      {ClickAt(200, 30, 2), {{}, kNextRule}},
      {Ext(platform::kScanF2), {{kClock}, kNextRule}},
      {Key('h'), {{kHelp}, kNextRule}},
      {ClickAt(11, 16), {{kHelp}, kNextRule}},
      {ClickAt(59, 49), {{kHelp}, kNextRule}},
      {ClickAt(30, 30, 2), {{}, kNextRule}},
      {Key(27), {{kLeave}, kLeaveScreen}},
      {ClickAt(1, 0), {{kLeave}, kLeaveScreen}},
      {ClickAt(19, 11), {{kLeave}, kLeaveScreen}},
      {ClickAt(10, 5, 2), {{}, kNextRule}},
      // Nothing else.
      {Key('x'), {{}, kNextRule}},
      {Ext(screenkit::kScanF1), {{}, kNextRule}},
      {ClickAt(300, 200), {{}, kNextRule}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Pass(std::span(kAlarmRules), r.event), r.out) << Describe(r.event);
  }
}

}  // namespace
}  // namespace pw::alarms
