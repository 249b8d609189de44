// Rows for the tests of a screen's rules: an event and the screen's state in, the actions
// the rules call and the `then` that ends the pass out.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "screenkit/kit.h"
#include "screenkit/rules.h"

namespace pw::testing {

using screenkit::InputState;
using screenkit::rules::Then;

inline InputState Key(uint8_t ch) {
  InputState in;
  in.Key = ch;
  return in;
}

inline InputState Ext(uint8_t scan) {
  InputState in;
  in.Key = screenkit::kKeyExtended;
  in.ExtKey = scan;
  return in;
}

inline InputState ClickAt(int x, int y, uint16_t buttons = 1) {
  InputState in;
  in.Key = screenkit::kKeyClick;
  in.MouseButtons = buttons;
  in.MouseX = static_cast<int16_t>(x);
  in.MouseY = static_cast<int16_t>(y);
  return in;
}

inline std::string Describe(const InputState& in) {
  return "key " + std::to_string(in.Key) + " ext " + std::to_string(in.ExtKey) + " buttons " +
         std::to_string(in.MouseButtons) + " at " + std::to_string(in.MouseX) + "," +
         std::to_string(in.MouseY);
}

template <class Action>
struct Outcome {
  std::vector<Action> actions;
  Then then = Then::kNextRule;
  bool operator==(const Outcome&) const = default;
};

template <class Action>
std::ostream& operator<<(std::ostream& os, const Outcome<Action>& o) {
  os << "actions";
  for (const Action a : o.actions) os << ' ' << static_cast<int>(a);
  static constexpr const char* kThen[] = {"next rule", "next event", "leave"};
  return os << ", then " << kThen[static_cast<int>(o.then)];
}

// The pass over the rules with actions that leave the event as it came.
template <class Action, class Guard, size_t N, class GuardFn>
Outcome<Action> Pass(std::span<const screenkit::rules::Rule<Action, Guard>, N> rules,
                     const InputState& in, screenkit::rules::Matching m, GuardFn guard) {
  Outcome<Action> out;
  out.then =
      screenkit::rules::Run(rules, in, m, guard, [&out](Action a) { out.actions.push_back(a); });
  return out;
}

template <class Action, size_t N>
Outcome<Action> Pass(std::span<const screenkit::rules::Rule<Action>, N> rules, const InputState& in,
                     screenkit::rules::Matching m = {}) {
  return Pass(rules, in, m, [](screenkit::rules::Always) { return true; });
}

// The pass with one action that leaves another event in InputState, as an action that asks a
// question leaves its answer there for the rules after it.
template <class Action, class Guard, size_t N, class GuardFn>
Outcome<Action> PassWithAnswer(std::span<const screenkit::rules::Rule<Action, Guard>, N> rules,
                               InputState in, screenkit::rules::Matching m, GuardFn guard,
                               Action asking, const InputState& answer) {
  Outcome<Action> out;
  out.then = screenkit::rules::Run(rules, in, m, guard, [&](Action a) {
    out.actions.push_back(a);
    if (a == asking) in = answer;
  });
  return out;
}

}  // namespace pw::testing
