// The rule engine of the screens: how a key, an extended key and a click match a rule, the
// bounds strict or inclusive, the guards, and what each `then` does to the pass.
#include "screenkit/rules.h"

#include <gtest/gtest.h>

#include "tests/support/rule_rows.h"

namespace pw::screenkit::rules {
namespace {

using testing::ClickAt;
using testing::Ext;
using testing::Key;
using testing::Outcome;
using testing::Pass;

enum class A { kOne, kTwo, kThree };
enum class G { kAlways, kOdd };
using enum A;
using enum Click;
using enum Then;

constexpr Rule<A> kRules[] = {
    {'o', 0, kLeft, 10, 20, kOpen, 30, kOne, kNextRule},
    {kKeyEnter, 59, kAny, 100, 200, 50, kOpenHigh, kTwo, kNextEvent},
    {kKeyEsc, 0, kNone, 0, 0, 0, 0, kThree, kLeaveScreen},
};

using O = Outcome<A>;

TEST(Rules, EventsMatchTheirRulesAndEachThenEndsThePassItsWay) {
  struct Row {
    InputState event;
    Matching matching;
    O out;
  };
  constexpr Matching kStrict{}, kInclusive{.inclusive = true}, kScanAlone{.scan_alone = true};
  InputState stale_scan = Key('q');
  stale_scan.ExtKey = 59;
  const Row rows[] = {
      {Key('o'), kStrict, {{kOne}, kNextRule}},
      {Key('O'), kStrict, {{kOne}, kNextRule}},
      {Key('p'), kStrict, {{}, kNextRule}},
      {Key(kKeyEnter), kStrict, {{kTwo}, kNextEvent}},
      {Key(kKeyEsc), kStrict, {{kThree}, kLeaveScreen}},
      {Ext(59), kStrict, {{kTwo}, kNextEvent}},
      {Ext(60), kStrict, {{}, kNextRule}},
      // A scan code left behind a key counts only where the screen says so.
      {stale_scan, kStrict, {{}, kNextRule}},
      {stale_scan, kScanAlone, {{kTwo}, kNextEvent}},
      // Strict bounds, and the open ones.
      {ClickAt(11, -32768), kStrict, {{kOne}, kNextRule}},
      {ClickAt(19, 29), kStrict, {{kOne}, kNextRule}},
      {ClickAt(10, 5), kStrict, {{}, kNextRule}},
      {ClickAt(20, 5), kStrict, {{}, kNextRule}},
      {ClickAt(15, 30), kStrict, {{}, kNextRule}},
      {ClickAt(15, 5, 2), kStrict, {{}, kNextRule}},
      {ClickAt(101, 51, 2), kStrict, {{kTwo}, kNextEvent}},
      {ClickAt(199, 32767, 3), kStrict, {{kTwo}, kNextEvent}},
      {ClickAt(150, 50), kStrict, {{}, kNextRule}},
      // Inclusive bounds.
      {ClickAt(10, 30), kInclusive, {{kOne}, kNextRule}},
      {ClickAt(20, 5), kInclusive, {{kOne}, kNextRule}},
      {ClickAt(21, 5), kInclusive, {{}, kNextRule}},
      {ClickAt(15, 31), kInclusive, {{}, kNextRule}},
      {ClickAt(100, 50), kInclusive, {{kTwo}, kNextEvent}},
      {ClickAt(200, 50), kInclusive, {{kTwo}, kNextEvent}},
      {ClickAt(201, 50), kInclusive, {{}, kNextRule}},
      {ClickAt(150, 49), kInclusive, {{}, kNextRule}},
      // A rule without a click takes none, not even at its zero rectangle.
      {ClickAt(0, 0), kInclusive, {{}, kNextRule}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Pass(std::span(kRules), r.event, r.matching), r.out) << testing::Describe(r.event);
  }
}

// Every rule that matches acts, in order, on the event as the actions before it left it.
TEST(Rules, LaterRulesSeeTheEventTheActionsLeave) {
  constexpr Rule<A> rules[] = {
      {'a', 0, kNone, 0, 0, 0, 0, kOne, kNextRule},
      {'b', 0, kNone, 0, 0, 0, 0, kTwo, kNextRule},
      {'b', 0, kNone, 0, 0, 0, 0, kThree, kNextRule},
  };
  InputState in = Key('a');
  std::vector<A> acted;
  const Then then = rules::Run(std::span(rules), in, {}, [&](A a) {
    acted.push_back(a);
    if (a == kOne) in.Key = 'b';
  });
  EXPECT_EQ(acted, (std::vector<A>{kOne, kTwo, kThree}));
  EXPECT_EQ(then, kNextRule);
}

TEST(Rules, AGuardThatFailsPassesTheRuleByAndAnActionCanEndThePass) {
  constexpr Rule<A, G> rules[] = {
      {'a', 0, kNone, 0, 0, 0, 0, kOne, kNextRule, G::kOdd},
      {'a', 0, kNone, 0, 0, 0, 0, kTwo, kNextRule},
      {'a', 0, kNone, 0, 0, 0, 0, kThree, kLeaveScreen},
  };
  for (const bool odd : {false, true}) {
    const auto guard = [odd](G g) { return g == G::kAlways || odd; };
    EXPECT_EQ(Pass(std::span(rules), Key('a'), {}, guard),
              (O{odd ? std::vector{kOne, kTwo, kThree} : std::vector{kTwo, kThree}, kLeaveScreen}));
  }
  std::vector<A> acted;
  const Then then = rules::Run(
      std::span(rules), Key('a'), {}, [](G) { return true; },
      [&](A a) {
        acted.push_back(a);
        return a != kTwo;
      });
  EXPECT_EQ(acted, (std::vector<A>{kOne, kTwo}));
  EXPECT_EQ(then, kNextEvent);
}

}  // namespace
}  // namespace pw::screenkit::rules
