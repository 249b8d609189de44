// The phonebook loop's rules: which action each key and click reaches first, with the
// bounds of every button, the guards of the dial field and of the frame's moves, and an
// event that reaches two rules.
#include "phonebook/phone_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pw::phonebook {
namespace {

using screenkit::InputState;
using A = PhoneAction;

InputState Key(uint8_t ch) {
  InputState in;
  in.Key = ch;
  return in;
}
InputState Ext(uint8_t scan) {
  InputState in;
  in.Key = screenkit::kKeyExtended;
  in.ExtKey = scan;
  return in;
}
InputState Click(int x, int y, uint16_t buttons = 1) {
  InputState in;
  in.Key = screenkit::kKeyClick;
  in.MouseButtons = buttons;
  in.MouseX = static_cast<int16_t>(x);
  in.MouseY = static_cast<int16_t>(y);
  return in;
}

std::optional<PhoneAction> First(const InputState& in, PhoneRuleState state) {
  const size_t i = NextPhoneRule(in, state);
  if (i == kPhoneRuleCount) return std::nullopt;
  return kPhoneRules[i].action;
}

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
  constexpr PhoneRuleState kBusiness{1, 1};
  struct Case {
    InputState event;
    PhoneRuleState state;
    std::optional<PhoneAction> action;
  };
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
    EXPECT_EQ(First(c.event, c.state), c.action) << Describe(c.event, c.state);
  }
}

// The "V" button reaches into the title strip's "ESC": a click there starts the viewer, and
// the same event then leaves the phonebook.
TEST(PhoneRules, AClickOnTheLeftOfEscReachesTheViewerAndThenLeaves) {
  const InputState click = Click(605, 5);
  const PhoneRuleState state{1, 1};
  const size_t viewer = NextPhoneRule(click, state);
  ASSERT_LT(viewer, kPhoneRuleCount);
  EXPECT_EQ(kPhoneRules[viewer].action, A::kViewer);
  const size_t next = NextPhoneRule(click, state, viewer + 1);
  ASSERT_LT(next, kPhoneRuleCount);
  EXPECT_EQ(kPhoneRules[next].action, A::kLeave);
}

}  // namespace
}  // namespace pw::phonebook
