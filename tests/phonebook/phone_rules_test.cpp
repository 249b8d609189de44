// The phonebook loop's rules: which action each key and click reaches first, with the
// bounds of every button, the guards of the dial field and of the frame's moves, and an
// event that reaches two rules.
#include "phonebook/phone_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/rule_rows.h"

namespace pw::phonebook {
namespace {

using screenkit::InputState;
using A = PhoneAction;

// Input events are built by hand here, so the rule table is checked without a screen or a running
// program. The first test asks NextPhoneRule for the first rule an event reaches, the second asks
// again from just behind that rule, and the third lets testing::Pass walk the table and compares
// the actions it met and how the walk ended. Style and selected field come with each row and are
// not changed by a lookup, so no row depends on the one before it.
InputState Key(uint8_t ch) {
  InputState in;
  in.Key = ch;
  return in;
}
// An extended key needs both fields: Key holds the marker kKeyExtended and ExtKey the scan code.
// With the marker missing, the scan code would not be told apart from a plain key's input state.
InputState Ext(uint8_t scan) {
  InputState in;
  in.Key = screenkit::kKeyExtended;
  in.ExtKey = scan;
  return in;
}
// A click is also announced through Key, with the button mask and the position beside it. The mask
// defaults to 1, the left button; rows pass 2 or 3 to show which rules accept other buttons. The
// position is narrowed to 16 bits, so it must fit in int16_t.
InputState Click(int x, int y, uint16_t buttons = 1) {
  InputState in;
  in.Key = screenkit::kKeyClick;
  in.MouseButtons = buttons;
  in.MouseX = static_cast<int16_t>(x);
  in.MouseY = static_cast<int16_t>(y);
  return in;
}

// The index kPhoneRuleCount means that no rule matched. It lies one past the table, so it has to
// be turned into nullopt before the table is indexed.
std::optional<PhoneAction> First(const InputState& in, PhoneRuleState state) {
  const size_t i = NextPhoneRule(in, state);
  if (i == kPhoneRuleCount) return std::nullopt;
  return kPhoneRules[i].action;
}

// Names the failing row by its input, since the loops run through many rows on one EXPECT line.
// std::to_string prints the key as a number, so Esc shows as 27 and not as a control character.
std::string Describe(const InputState& in, PhoneRuleState s) {
  return "key " + std::to_string(in.Key) + " ext " + std::to_string(in.ExtKey) + " buttons " +
         std::to_string(in.MouseButtons) + " at " + std::to_string(in.MouseX) + "," +
         std::to_string(in.MouseY) + " style " + std::to_string(s.style) + " field " +
         std::to_string(s.selected_field);
}

TEST(PhoneRules, EachEventReachesItsAction) {
  using platform::kScanDown;
  using platform::kScanEnd;
  using platform::kScanF10;
  using platform::kScanHome;
  using platform::kScanPgDn;
  using platform::kScanPgUp;
  using platform::kScanUp;
  // Style 1 with the frame on field 1. Up has nowhere to go from there, so the rows for Up, like
  // those for Enter, bring a state of their own.
  constexpr PhoneRuleState kBusiness{1, 1};
  struct Case {
    InputState event;
    PhoneRuleState state;
    std::optional<PhoneAction> action;
  };
  // Edges are tested from both sides. The right arrows take x from 571, so 570 misses; the left
  // ones end at 62, so 63 misses; y 73 still hits and 74 does not. Help ends at y 14 and Find
  // starts at y 16, so a click at 59,15 reaches neither. Leave is clicked at x 617 because the
  // viewer's button covers 602 to 616, and First would report the viewer there.
  const Case cases[] = {
      {Ext(kScanF10), kBusiness, A::kHangUp},
      // Paging: the keys, and any button on the arrows, bounds included.
      {Ext(kScanPgDn), kBusiness, A::kNextCard},
      {Click(571, 55), kBusiness, A::kNextCard},
      {Click(601, 73, 2), kBusiness, A::kNextCard},
      {Click(44, 55, 3), kBusiness, A::kNextCard},
      {Click(62, 73), kBusiness, A::kNextCard},
      {Click(570, 60), kBusiness, std::nullopt},
      {Click(63, 60), kBusiness, std::nullopt},
      {Click(50, 74), kBusiness, std::nullopt},
      {Ext(kScanPgUp), kBusiness, A::kPreviousCard},
      {Click(580, 279), kBusiness, A::kPreviousCard},
      {Click(44, 297, 2), kBusiness, A::kPreviousCard},
      {Click(50, 298), kBusiness, std::nullopt},
      // Enter dials from the phone field of the style only.
      {Key(13), {1, 4}, A::kDial},
      {Key(13), {2, 2}, A::kDial},
      {Key(13), {1, 2}, std::nullopt},
      {Key(13), {2, 4}, std::nullopt},
      {Key(13), {3, 4}, std::nullopt},
      {Key(13), {0, 2}, std::nullopt},
      // The menu: hot letters in both cases, left clicks inside the buttons.
      {Key('l'), kBusiness, A::kList},
      {Key('L'), kBusiness, A::kList},
      {Click(191, 0), kBusiness, A::kList},
      {Click(229, 34), kBusiness, A::kList},
      {Click(230, 20), kBusiness, std::nullopt},
      {Click(200, 20, 2), kBusiness, std::nullopt},
      {Click(200, 35), kBusiness, std::nullopt},
      {Key('a'), kBusiness, A::kAdd},
      {Click(71, 0), kBusiness, A::kAdd},
      {Key('U'), kBusiness, A::kUpdate},
      {Click(179, 34), kBusiness, A::kUpdate},
      {Key('c'), kBusiness, A::kCalendar},
      {Click(520, 0), kBusiness, A::kCalendar},
      {Key('D'), kBusiness, A::kDelete},
      {Click(301, 14), kBusiness, A::kDelete},
      {Click(301, 13), kBusiness, std::nullopt},
      {Key('f'), kBusiness, A::kFind},
      {Click(11, 16), kBusiness, A::kFind},
      {Click(59, 15), kBusiness, std::nullopt},
      {Key('M'), kBusiness, A::kMove},
      {Click(409, 34), kBusiness, A::kMove},
      {Ext(kScanHome), kBusiness, A::kFirstCard},
      {Ext(kScanEnd), kBusiness, A::kLastCard},
      // The frame moves within the nine card fields.
      {Ext(kScanDown), {1, 8}, A::kFieldDown},
      {Ext(kScanDown), {1, 9}, std::nullopt},
      {Ext(kScanUp), {1, 2}, A::kFieldUp},
      {Ext(kScanUp), {1, 1}, std::nullopt},
      {Key('p'), kBusiness, A::kPrint},
      {Click(289, 14), kBusiness, A::kPrint},
      {Key('h'), kBusiness, A::kHelp},
      {Click(1, 0), kBusiness, A::kHelp},
      {Click(49, 14), kBusiness, A::kHelp},
      {Click(50, 14), kBusiness, std::nullopt},
      {Click(49, 15), kBusiness, std::nullopt},
      {Key('S'), kBusiness, A::kSchedule},
      {Click(541, 34), kBusiness, A::kSchedule},
      {Key('i'), kBusiness, A::kInfobank},
      {Click(600, 16), kBusiness, A::kInfobank},
      {Click(590, 15), kBusiness, std::nullopt},
      {Key('T'), kBusiness, A::kTodo},
      {Click(576, 0), kBusiness, A::kTodo},
      {Key('v'), kBusiness, A::kViewer},
      {Click(616, 34), kBusiness, A::kViewer},
      {Key('r'), kBusiness, A::kReminders},
      {Click(499, 0), kBusiness, A::kReminders},
      {Ext(screenkit::kScanF1), kBusiness, A::kCalculator},
      {Key(27), kBusiness, A::kLeave},
      {Click(617, 0), kBusiness, A::kLeave},
      {Click(639, 14), kBusiness, A::kLeave},
      {Click(639, 14, 2), kBusiness, std::nullopt},
      {Click(639, 15), kBusiness, std::nullopt},
      // Nothing else.
      {Key('x'), kBusiness, std::nullopt},
      {Key('2'), kBusiness, std::nullopt},
      {Ext(60), kBusiness, std::nullopt},
      {Click(300, 200), kBusiness, std::nullopt},
  };
  for (const Case& c : cases) {
    // Two optionals are equal when both are empty or both hold the same action, so a row with
    // nullopt fails as soon as any rule matches. EXPECT lets the remaining rows run after a
    // failure.
    EXPECT_EQ(First(c.event, c.state), c.action) << Describe(c.event, c.state);
  }
}

// The "V" button reaches into the title strip's "ESC": a click there starts the viewer, and
// the same event then leaves the phonebook.
TEST(PhoneRules, AClickOnTheLeftOfEscReachesTheViewerAndThenLeaves) {
  // The point 605,5 lies in both areas: the viewer's button spans x 602 to 616 and y 0 to 34, the
  // Esc area x 601 to 639 and y 0 to 14.
  const InputState click = Click(605, 5);
  const PhoneRuleState state{1, 1};
  const size_t viewer = NextPhoneRule(click, state);
  // ASSERT and not EXPECT, because the next line indexes the table with this value and
  // kPhoneRuleCount would be outside it.
  ASSERT_LT(viewer, kPhoneRuleCount);
  EXPECT_EQ(kPhoneRules[viewer].action, A::kViewer);
  // The search goes on one behind the viewer's rule; starting at the rule itself would find it
  // again. This also fixes the table's order: were the Esc rule placed before the viewer's, the
  // first lookup would return kLeave and this one would not find it.
  const size_t next = NextPhoneRule(click, state, viewer + 1);
  ASSERT_LT(next, kPhoneRuleCount);
  EXPECT_EQ(kPhoneRules[next].action, A::kLeave);
}

// Every action an event reaches in one pass, and how the pass ends: a pass that runs
// through the rules draws the status line again, Delete, Move, F10 and the frame's moves
// wait for the next event at once, and Esc leaves.
TEST(PhoneRules, EachEventActsAndEndsThePassAsItsRulesSay) {
  using namespace platform;
  using screenkit::kScanF1;
  using enum PhoneAction;
  using enum screenkit::rules::Then;
  using O = testing::Outcome<PhoneAction>;
  // In kOnPhone the frame is on field 4 of style 1, where Enter dials and the frame can move both
  // up and down. The last rows use it so that a missing action there cannot be put down to a guard
  // that refused.
  constexpr PhoneRuleState kB{1, 1}, kOnPhone{1, 4};
  // The expected outcome holds the actions in the order they are met, then the way the pass ends.
  // An empty list with kNextRule stands for an event that ran through the whole table and met
  // nothing.
  struct Row {
    InputState event;
    PhoneRuleState state;
    O out;
  };
  // An action with kNextRule does not stop the pass, so later rules still see the same event. At
  // 602,0 that gives kViewer and then kLeave, ending in kLeaveScreen; at 601,0, one column to the
  // left, only kLeave is met. Rows with kNextEvent are cut off right after their action. Button 2
  // or 3 pages on the arrows but meets nothing on the menu buttons, which the rows with an empty
  // list check for each of them.
  const Row rows[] = {
      {Ext(kScanF10), kB, {{kHangUp}, kNextEvent}},
      {Ext(kScanPgDn), kB, {{kNextCard}, kNextRule}},
      {Click(571, 55, 2), kB, {{kNextCard}, kNextRule}},
      {Click(601, 73, 3), kB, {{kNextCard}, kNextRule}},
      {Click(44, 55, 2), kB, {{kNextCard}, kNextRule}},
      {Click(62, 73, 3), kB, {{kNextCard}, kNextRule}},
      {Ext(kScanPgUp), kB, {{kPreviousCard}, kNextRule}},
      {Click(571, 279, 2), kB, {{kPreviousCard}, kNextRule}},
      {Click(601, 297, 3), kB, {{kPreviousCard}, kNextRule}},
      {Click(44, 279, 2), kB, {{kPreviousCard}, kNextRule}},
      {Click(62, 297, 3), kB, {{kPreviousCard}, kNextRule}},
      {Key(13), kOnPhone, {{kDial}, kNextRule}},
      {Key(13), {1, 2}, {{}, kNextRule}},
      {Key('L'), kB, {{kList}, kNextRule}},
      {Click(191, 0), kB, {{kList}, kNextRule}},
      {Click(229, 34), kB, {{kList}, kNextRule}},
      {Click(200, 20, 2), kB, {{}, kNextRule}},
      {Key('a'), kB, {{kAdd}, kNextRule}},
      {Click(71, 0), kB, {{kAdd}, kNextRule}},
      {Click(109, 34), kB, {{kAdd}, kNextRule}},
      {Click(80, 20, 2), kB, {{}, kNextRule}},
      {Key('u'), kB, {{kUpdate}, kNextRule}},
      {Click(121, 0), kB, {{kUpdate}, kNextRule}},
      {Click(179, 34), kB, {{kUpdate}, kNextRule}},
      {Click(150, 20, 2), kB, {{}, kNextRule}},
      {Key('c'), kB, {{kCalendar}, kNextRule}},
      {Click(520, 0), kB, {{kCalendar}, kNextRule}},
      {Click(534, 34), kB, {{kCalendar}, kNextRule}},
      {Click(525, 20, 2), kB, {{}, kNextRule}},
      // Esc at the delete question must not reach the Esc rule.
      {Key('d'), kB, {{kDelete}, kNextEvent}},
      {Click(301, 14), kB, {{kDelete}, kNextEvent}},
      {Click(359, 34), kB, {{kDelete}, kNextEvent}},
      {Click(330, 20, 2), kB, {{}, kNextRule}},
      {Key('f'), kB, {{kFind}, kNextRule}},
      {Click(11, 16), kB, {{kFind}, kNextRule}},
      {Click(59, 34), kB, {{kFind}, kNextRule}},
      {Click(30, 20, 2), kB, {{}, kNextRule}},
      {Key('m'), kB, {{kMove}, kNextEvent}},
      {Click(371, 14), kB, {{kMove}, kNextEvent}},
      {Click(409, 34), kB, {{kMove}, kNextEvent}},
      {Click(390, 20, 2), kB, {{}, kNextRule}},
      {Ext(kScanHome), kB, {{kFirstCard}, kNextRule}},
      {Ext(kScanEnd), kB, {{kLastCard}, kNextRule}},
      {Ext(kScanDown), {1, 8}, {{kFieldDown}, kNextEvent}},
      {Ext(kScanDown), {1, 9}, {{}, kNextRule}},
      {Ext(kScanUp), {1, 2}, {{kFieldUp}, kNextEvent}},
      {Ext(kScanUp), {1, 1}, {{}, kNextRule}},
      {Key('p'), kB, {{kPrint}, kNextRule}},
      {Click(241, 14), kB, {{kPrint}, kNextRule}},
      {Click(289, 34), kB, {{kPrint}, kNextRule}},
      {Click(260, 20, 2), kB, {{}, kNextRule}},
      {Key('h'), kB, {{kHelp}, kNextRule}},
      {Click(1, 0), kB, {{kHelp}, kNextRule}},
      {Click(49, 14), kB, {{kHelp}, kNextRule}},
      {Click(20, 5, 2), kB, {{}, kNextRule}},
      {Key('s'), kB, {{kSchedule}, kNextRule}},
      {Click(541, 0), kB, {{kSchedule}, kNextRule}},
      {Click(555, 34), kB, {{kSchedule}, kNextRule}},
      {Click(548, 20, 2), kB, {{}, kNextRule}},
      {Key('i'), kB, {{kInfobank}, kNextRule}},
      {Click(582, 16), kB, {{kInfobank}, kNextRule}},
      {Click(600, 34), kB, {{kInfobank}, kNextRule}},
      {Click(590, 20, 2), kB, {{}, kNextRule}},
      {Key('t'), kB, {{kTodo}, kNextRule}},
      {Click(562, 0), kB, {{kTodo}, kNextRule}},
      {Click(576, 34), kB, {{kTodo}, kNextRule}},
      {Click(570, 20, 2), kB, {{}, kNextRule}},
      {Key('v'), kB, {{kViewer}, kNextRule}},
      {Click(602, 0), kB, {{kViewer, kLeave}, kLeaveScreen}},
      {Click(616, 34), kB, {{kViewer}, kNextRule}},
      {Click(610, 20, 2), kB, {{}, kNextRule}},
      {Key('r'), kB, {{kReminders}, kNextRule}},
      {Click(499, 0), kB, {{kReminders}, kNextRule}},
      {Click(513, 34), kB, {{kReminders}, kNextRule}},
      {Click(505, 20, 2), kB, {{}, kNextRule}},
      {Ext(kScanF1), kB, {{kCalculator}, kNextRule}},
      {Key(27), kB, {{kLeave}, kLeaveScreen}},
      {Click(601, 0), kB, {{kLeave}, kLeaveScreen}},
      {Click(639, 14), kB, {{kLeave}, kLeaveScreen}},
      {Click(620, 5, 2), kB, {{}, kNextRule}},
      // Nothing else: other keys, other scan codes, a click where no button is, even where
      // every guard holds.
      {Key('x'), kOnPhone, {{}, kNextRule}},
      {Ext(kScanF2), kOnPhone, {{}, kNextRule}},
      {Click(0, 0), kOnPhone, {{}, kNextRule}},
  };
  for (const Row& r : rows) {
    // The guards are answered from the row's own state, which stays fixed for the whole pass. Pass
    // is handed no code that carries out an action, so kFieldDown from field 8 is recorded but the
    // field stays 8 for the rules behind it. The lambda holds r by reference and is used only
    // within this turn of the loop.
    const auto guard = [&r](PhoneGuard g) { return PhoneGuardHolds(g, r.state); };
    // The comparison covers actions and ending together, so a rule that acts correctly but ends
    // the pass the wrong way fails too.
    EXPECT_EQ(testing::Pass(std::span(kPhoneRules), r.event, kPhoneMatching, guard), r.out)
        << Describe(r.event, r.state);
  }
}

}  // namespace
}  // namespace pw::phonebook
