// The calendar's rules from rows: the actions each event reaches in one pass, and how the
// pass ends. A click in a day cell is given as the row's state.
#include "notes/calendar_rules.h"

#include <gtest/gtest.h>

#include "tests/support/rule_rows.h"

namespace pw::notes {
namespace {

using namespace pw::testing;
using namespace platform;
using enum CalendarAction;
using enum screenkit::rules::Then;
using O = Outcome<CalendarAction>;

// Runs single input events through kCalendarRules, one Pass for each row, and compares the Outcome
// with the one the row gives: the actions reached, in a list, and the Then value that ended the
// pass. No calendar, screen or note file is involved, because the only outside state the rules ask
// for is the guard, and a lambda answers that from the row. The rows share nothing, so their order
// does not matter.
TEST(CalendarRules, EachEventActsAndEndsThePassAsItsRulesSay) {
  struct Row {
    InputState event;
    // The answer to each guard other than kAlways; it stands in for working out a cell from the
    // click's position.
    bool on_day_cell;
    O out;
  };
  // Most button areas have three rows: two opposite corners that must hit, then a point between
  // them with another mouse button that must not. For kCut, (241, 16) and (279, 34) hit, while
  // (260, 20) with button 2 gives an empty list, so the button decides it and not the place. The
  // month arrows are tested the other way round: buttons 2 and 3 must work there. An event that no
  // rule takes ends as {{}, kNextRule}.
  const Row rows[] = {
      {Key(13), false, {{kViewNote}, kNextEvent}},
      {Key('c'), false, {{kCut}, kNextRule}},
      {ClickAt(241, 16), false, {{kCut}, kNextRule}},
      {ClickAt(279, 34), false, {{kCut}, kNextRule}},
      {ClickAt(260, 20, 2), false, {{}, kNextRule}},
      {Key('Y'), false, {{kYearView}, kNextRule}},
      {ClickAt(439, 16), false, {{kYearView}, kNextRule}},
      {ClickAt(479, 34), false, {{kYearView}, kNextRule}},
      {ClickAt(450, 20, 2), false, {{}, kNextRule}},
      {Key('p'), false, {{kPaste}, kNextRule}},
      {ClickAt(291, 16), false, {{kPaste}, kNextRule}},
      {ClickAt(337, 34), false, {{kPaste}, kNextRule}},
      {ClickAt(300, 20, 2), false, {{}, kNextRule}},
      {Key('d'), false, {{kDelete}, kNextRule}},
      {ClickAt(176, 16), false, {{kDelete}, kNextRule}},
      {ClickAt(229, 34), false, {{kDelete}, kNextRule}},
      {ClickAt(200, 20, 2), false, {{}, kNextRule}},
      {Key('u'), false, {{kUpdate}, kNextRule}},
      {ClickAt(111, 16), false, {{kUpdate}, kNextRule}},
      {ClickAt(164, 34), false, {{kUpdate}, kNextRule}},
      {ClickAt(130, 20, 2), false, {{}, kNextRule}},
      {Key('a'), false, {{kAdd}, kNextRule}},
      {ClickAt(61, 16), false, {{kAdd}, kNextRule}},
      {ClickAt(99, 34), false, {{kAdd}, kNextRule}},
      {ClickAt(80, 20, 2), false, {{}, kNextRule}},
      // A left click in a day cell selects it.
      {ClickAt(300, 150), true, {{kSelectCell}, kNextRule}},
      {ClickAt(300, 150, 2), true, {{}, kNextRule}},
      {ClickAt(300, 150), false, {{}, kNextRule}},
      {Ext(kScanEnd), false, {{kNextYear}, kNextRule}},
      {Ext(kScanHome), false, {{kPreviousYear}, kNextRule}},
      {Ext(kScanPgUp), false, {{kPreviousMonth}, kNextRule}},
      {ClickAt(141, 71, 2), false, {{kPreviousMonth}, kNextRule}},
      {ClickAt(159, 89, 3), false, {{kPreviousMonth}, kNextRule}},
      {Ext(kScanPgDn), false, {{kNextMonth}, kNextRule}},
      {ClickAt(461, 71, 2), false, {{kNextMonth}, kNextRule}},
      {ClickAt(479, 89, 3), false, {{kNextMonth}, kNextRule}},
      {Ext(kScanRight), false, {{kNextDay}, kNextRule}},
      {Ext(kScanLeft), false, {{kPreviousDay}, kNextRule}},
      {Ext(kScanDown), false, {{kNextWeek}, kNextEvent}},
      {Ext(kScanUp), false, {{kPreviousWeek}, kNextRule}},
      {Key('h'), false, {{kHelp}, kNextRule}},
      {ClickAt(11, 16), false, {{kHelp}, kNextRule}},
      {ClickAt(49, 34), false, {{kHelp}, kNextRule}},
      {ClickAt(30, 20, 2), false, {{}, kNextRule}},
      {Key('s'), false, {{kSchedule}, kNextRule}},
      {ClickAt(349, 16), false, {{kSchedule}, kNextRule}},
      {ClickAt(427, 34), false, {{kSchedule}, kNextRule}},
      {ClickAt(380, 20, 2), false, {{}, kNextRule}},
      {Key(27), false, {{kLeave}, kLeaveScreen}},
      {ClickAt(1, 0), false, {{kLeave}, kLeaveScreen}},
      {ClickAt(49, 14), false, {{kLeave}, kLeaveScreen}},
      {ClickAt(20, 5, 2), false, {{}, kNextRule}},
      // Nothing else, even with the pointer on a day cell.
      {Key('x'), true, {{}, kNextRule}},
      {Ext(kScanF2), true, {{}, kNextRule}},
  };
  for (const Row& r : rows) {
    // ClickAt(300, 150) is listed with the flag both true and false, and only the true row selects
    // a cell, which shows that the rule does ask its guard.
    const auto guard = [&r](CalendarGuard g) {
      return g == CalendarGuard::kAlways || r.on_day_cell;
    };
    // EXPECT lets the remaining rows run after a mismatch, and Describe names the event that
    // failed.
    EXPECT_EQ(Pass(std::span(kCalendarRules), r.event, {}, guard), r.out) << Describe(r.event);
  }
}

}  // namespace
}  // namespace pw::notes
