// The rules of the phonebook's loop: what each key and click does, in the order they are
// tested. Every rule that matches acts, and an action that waits itself leaves its last event
// for the rules after it: a Down that stepped the search to its last match also moves the
// field frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "platform/pc_keys.h"
#include "screenkit/kit.h"
#include "screenkit/rules.h"

namespace pw::phonebook {

enum class PhoneAction {
  kHangUp,
  kNextCard,
  kPreviousCard,
  kDial,
  kList,
  kAdd,
  kUpdate,
  kCalendar,
  kDelete,
  kFind,
  kMove,
  kFirstCard,
  kLastCard,
  kFieldDown,
  kFieldUp,
  kPrint,
  kHelp,
  kSchedule,
  kInfobank,
  kTodo,
  kViewer,
  kReminders,
  kCalculator,
  kLeave,
};

// A condition on the module's state besides the event.
enum class PhoneGuard { kAlways, kOnDialField, kFieldAbove1, kFieldBelow9 };

// After a rule has acted, kNextRule tests the rules after it with the event now in InputState
// (a pass that ends so redraws the status line before the next wait). Buttons are matched
// with their bounds, and extended keys by their scan code alone.
using PhoneRule = screenkit::rules::Rule<PhoneAction, PhoneGuard>;
inline constexpr screenkit::rules::Matching kPhoneMatching{.inclusive = true, .scan_alone = true};

namespace rule_table {

using enum PhoneAction;
using enum screenkit::rules::Click;
using enum PhoneGuard;
using enum screenkit::rules::Then;
using namespace platform;
constexpr uint8_t kEnter = screenkit::kKeyEnter;
constexpr uint8_t kEsc = screenkit::kKeyEsc;

// In this order.
inline constexpr PhoneRule kRules[] = {
    {0, kScanF10, kNone, 0, 0, 0, 0, kHangUp, kNextEvent},
    // The two upper arrow buttons show the next card, the two lower ones the one before.
    {0, kScanPgDn, kAny, 571, 601, 55, 73, kNextCard, kNextRule},
    {0, 0, kAny, 44, 62, 55, 73, kNextCard, kNextRule},
    {0, kScanPgUp, kAny, 571, 601, 279, 297, kPreviousCard, kNextRule},
    {0, 0, kAny, 44, 62, 279, 297, kPreviousCard, kNextRule},
    {kEnter, 0, kNone, 0, 0, 0, 0, kDial, kNextRule, kOnDialField},
    {'l', 0, kLeft, 191, 229, 0, 34, kList, kNextRule},
    {'a', 0, kLeft, 71, 109, 0, 34, kAdd, kNextRule},
    {'u', 0, kLeft, 121, 179, 0, 34, kUpdate, kNextRule},
    {'c', 0, kLeft, 520, 534, 0, 34, kCalendar, kNextRule},
    // The rules after Delete never see its event.
    {'d', 0, kLeft, 301, 359, 14, 34, kDelete, kNextEvent},
    {'f', 0, kLeft, 11, 59, 16, 34, kFind, kNextRule},
    {'m', 0, kLeft, 371, 409, 14, 34, kMove, kNextEvent},
    {0, kScanHome, kNone, 0, 0, 0, 0, kFirstCard, kNextRule},
    {0, kScanEnd, kNone, 0, 0, 0, 0, kLastCard, kNextRule},
    {0, kScanDown, kNone, 0, 0, 0, 0, kFieldDown, kNextEvent, kFieldBelow9},
    {0, kScanUp, kNone, 0, 0, 0, 0, kFieldUp, kNextEvent, kFieldAbove1},
    {'p', 0, kLeft, 241, 289, 14, 34, kPrint, kNextRule},
    {'h', 0, kLeft, 1, 49, 0, 14, kHelp, kNextRule},
    {'s', 0, kLeft, 541, 555, 0, 34, kSchedule, kNextRule},
    {'i', 0, kLeft, 582, 600, 16, 34, kInfobank, kNextRule},
    {'t', 0, kLeft, 562, 576, 0, 34, kTodo, kNextRule},
    {'v', 0, kLeft, 602, 616, 0, 34, kViewer, kNextRule},
    {'r', 0, kLeft, 499, 513, 0, 34, kReminders, kNextRule},
    {0, kScanF1, kNone, 0, 0, 0, 0, kCalculator, kNextRule},
    {kEsc, 0, kLeft, 601, 639, 0, 14, kLeave, kLeaveScreen},
};

}  // namespace rule_table

inline constexpr const auto& kPhoneRules = rule_table::kRules;
inline constexpr size_t kPhoneRuleCount = std::size(kPhoneRules);

// What the guards look at.
struct PhoneRuleState {
  int style = 1;           // Settings.PhonebookStyle
  int selected_field = 1;  // SelectedPhoneField
};

// The card field Enter dials from: 4 in the business style, 2 in the personal one, none in
// any other.
inline int DialField(int style) {
  return style == 1 ? 4 : style == 2 ? 2 : 0;
}

inline bool PhoneGuardHolds(PhoneGuard guard, const PhoneRuleState& state) {
  switch (guard) {
    case PhoneGuard::kAlways:
      return true;
    case PhoneGuard::kOnDialField:
      return state.selected_field == DialField(state.style);
    case PhoneGuard::kFieldAbove1:
      return state.selected_field > 1;
    case PhoneGuard::kFieldBelow9:
      return state.selected_field < 9;
  }
  return false;
}

inline bool PhoneRuleMatches(const PhoneRule& rule, const screenkit::InputState& in,
                             const PhoneRuleState& state) {
  return screenkit::rules::Matches(rule, in, kPhoneMatching) && PhoneGuardHolds(rule.guard, state);
}

// The first rule from `from` on that the event matches; kPhoneRuleCount when none does.
inline size_t NextPhoneRule(const screenkit::InputState& in, const PhoneRuleState& state,
                            size_t from = 0) {
  for (size_t i = from; i < kPhoneRuleCount; ++i) {
    if (PhoneRuleMatches(kPhoneRules[i], in, state)) return i;
  }
  return kPhoneRuleCount;
}

}  // namespace pw::phonebook
