// The labeler's rules from rows: the actions each event reaches in one pass, and the end.
#include "labeler/labeler_rules.h"

#include <gtest/gtest.h>

#include "tests/support/rule_rows.h"

namespace pw::labeler {
namespace {

using namespace pw::testing;
using enum LabelerAction;
using enum screenkit::rules::Then;
using O = Outcome<LabelerAction>;

TEST(LabelerRules, EachEventActsAndEndsThePassAsItsRulesSay) {
  struct Row {
    InputState event;
    // The actions reached, then how the pass finished: an ignored event leaves the list empty and
    // still ends as kNextRule, while kEnd goes with kLeaveScreen.
    O out;
  };
  // Clicks in pairs pin opposite corners of an area, so moving an edge means changing its rows.
  // The point (49, 17) is in Help's span, 1 to 49 by 1 to 17, and also in Select's, 11 to 79 by 16
  // to 39. A third argument of 2 at a point inside an area must reach no action.
  const Row rows[] = {
      {Key(27), {{kEnd}, kLeaveScreen}},
      {ClickAt(591, 1), {{kEnd}, kLeaveScreen}},
      {ClickAt(639, 17), {{kEnd}, kLeaveScreen}},
      {ClickAt(600, 5, 2), {{}, kNextRule}},
      {Key('m'), {{kMakeLabel}, kNextRule}},
      {ClickAt(81, 0), {{kMakeLabel}, kNextRule}},
      {ClickAt(179, 39), {{kMakeLabel}, kNextRule}},
      {ClickAt(100, 20, 2), {{}, kNextRule}},
      {Key('H'), {{kHelp}, kNextRule}},
      {ClickAt(1, 1), {{kHelp}, kNextRule}},
      // Help's corner lies in Select's button: both act.
      {ClickAt(49, 17), {{kHelp, kSelectMenu}, kNextRule}},
      {ClickAt(5, 5, 2), {{}, kNextRule}},
      {Key('s'), {{kSelectMenu}, kNextRule}},
      {ClickAt(11, 39), {{kSelectMenu}, kNextRule}},
      {ClickAt(79, 16), {{kSelectMenu}, kNextRule}},
      {ClickAt(40, 30, 2), {{}, kNextRule}},
      // Nothing else.
      {Key('x'), {{}, kNextRule}},
      {Ext(60), {{}, kNextRule}},
      {ClickAt(0, 0), {{}, kNextRule}},
      {ClickAt(300, 200), {{}, kNextRule}},
  };
  for (const Row& r : rows) {
    // EXPECT lets the remaining rows run after a mismatch, and the event's description tells which
    // row failed.
    EXPECT_EQ(Pass(std::span(kLabelerRules), r.event, kLabelerMatching), r.out)
        << Describe(r.event);
  }
}

}  // namespace
}  // namespace pw::labeler
