// The rules of a screen's loop as data: what each key and click does, in the order they are
// tested. Every rule that matches the event acts, each seeing the event as the actions before
// it left it in InputState, until one whose `then` ends the pass.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "screenkit/kit.h"

namespace pw::screenkit::rules {

// What a click must be: none, the left button alone, or any button.
enum class Click : uint8_t { kNone, kLeft, kAny };

// After a rule has acted: test the rules after it, wait for the next event, or leave the
// screen.
enum class Then : uint8_t { kNextRule, kNextEvent, kLeaveScreen };

// The guard of a screen without guards.
enum class Always : uint8_t { kAlways };

// A side of the rectangle without a bound: kOpen below, kOpenHigh above.
inline constexpr int kOpen = INT_MIN;
inline constexpr int kOpenHigh = INT_MAX;

template <class Action, class Guard = Always>
struct Rule {
  uint8_t key;   // a letter (either case), Enter or Esc; 0: none
  uint8_t scan;  // an extended key's scan code; 0: none
  Click click;
  int x_lo, x_hi, y_lo, y_hi;  // the rectangle a click must fall in
  Action action;
  Then then;
  Guard guard = {};  // a condition on the screen's state besides the event
};

// How a screen tests its rules against the event.
struct Matching {
  bool inclusive = false;   // the bounds belong to the rectangle
  bool scan_alone = false;  // an extended key is known by its scan code, whatever Key holds
};

template <class Action, class Guard>
constexpr bool KeyMatches(const Rule<Action, Guard>& rule, const InputState& in, Matching m) {
  if (rule.key >= 'a' && rule.key <= 'z') {
    if (in.Key == rule.key || in.Key == rule.key - 'a' + 'A') return true;
  } else if (rule.key != 0 && in.Key == rule.key) {
    return true;
  }
  if (rule.scan == 0 || in.ExtKey != rule.scan) return false;
  return m.scan_alone || in.Key == kKeyExtended;
}

constexpr bool Within(int lo, int v, int hi, bool inclusive) {
  return inclusive ? lo <= v && v <= hi : lo < v && v < hi;
}

template <class Action, class Guard>
constexpr bool ClickMatches(const Rule<Action, Guard>& rule, const InputState& in, Matching m) {
  if (rule.click == Click::kNone) return false;
  const bool pressed = rule.click == Click::kAny ? in.MouseButtons != 0 : in.MouseButtons == 1;
  return pressed && Within(rule.x_lo, in.MouseX, rule.x_hi, m.inclusive) &&
         Within(rule.y_lo, in.MouseY, rule.y_hi, m.inclusive);
}

// The event matches the rule's key or its click; the guard is asked after.
template <class Action, class Guard>
constexpr bool Matches(const Rule<Action, Guard>& rule, const InputState& in, Matching m) {
  return KeyMatches(rule, in, m) || ClickMatches(rule, in, m);
}

// Runs the rules for the event in `in` (which the actions may change). `guard(g)` answers a
// rule's guard; `act(action)` acts, and may return false to end the pass at once (an action
// that found the event done with, such as a printer error). The result is the `then` that
// ended the pass, or kNextRule when the rules ran out.
template <class Action, class Guard, size_t N, class GuardFn, class ActFn>
Then Run(std::span<const Rule<Action, Guard>, N> rules, const InputState& in, Matching m,
         GuardFn&& guard, ActFn&& act) {
  for (const Rule<Action, Guard>& rule : rules) {
    if (!Matches(rule, in, m) || !guard(rule.guard)) continue;
    if constexpr (std::is_void_v<decltype(act(rule.action))>) {
      act(rule.action);
    } else if (!act(rule.action)) {
      return Then::kNextEvent;
    }
    if (rule.then != Then::kNextRule) return rule.then;
  }
  return Then::kNextRule;
}

// For screens without guards.
template <class Action, size_t N, class ActFn>
Then Run(std::span<const Rule<Action>, N> rules, const InputState& in, Matching m, ActFn&& act) {
  return Run(
      rules, in, m, [](Always) { return true; }, act);
}

}  // namespace pw::screenkit::rules
