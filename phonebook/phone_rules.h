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

// What a click must be: none, the left button alone, or any button.
enum class PhoneClick { kNoClick, kLeft, kAny };

// A condition on the module's state besides the event.
enum class PhoneGuard { kAlways, kOnDialField, kFieldAbove1, kFieldBelow9 };

// After a rule has acted: test the rules after it with the event now in InputState (a pass
// that ends so redraws the status line before the next wait), wait for the next event at
// once, or leave the phonebook.
enum class PhoneThen { kNextRule, kWaitAgain, kExit };

struct PhoneRule {
  uint8_t key;   // a letter (either case), Enter or Esc; 0: none
  uint8_t scan;  // an extended key's scan code; 0: none
  PhoneClick click;
  int x_lo, x_hi, y_lo, y_hi;  // bounds included
  PhoneGuard guard;
  PhoneAction action;
  PhoneThen then;
};

namespace rule_table {

using enum PhoneAction;
using enum PhoneClick;
using enum PhoneGuard;
using enum PhoneThen;
using namespace platform;
constexpr uint8_t kEnter = screenkit::kKeyEnter;
constexpr uint8_t kEsc = screenkit::kKeyEsc;

// In this order.
inline constexpr PhoneRule kRules[] = {
    {0, kScanF10, kNoClick, 0, 0, 0, 0, kAlways, kHangUp, kWaitAgain},
    // The two upper arrow buttons show the next card, the two lower ones the one before.
    {0, kScanPgDn, kAny, 571, 601, 55, 73, kAlways, kNextCard, kNextRule},
    {0, 0, kAny, 44, 62, 55, 73, kAlways, kNextCard, kNextRule},
    {0, kScanPgUp, kAny, 571, 601, 279, 297, kAlways, kPreviousCard, kNextRule},
    {0, 0, kAny, 44, 62, 279, 297, kAlways, kPreviousCard, kNextRule},
    {kEnter, 0, kNoClick, 0, 0, 0, 0, kOnDialField, kDial, kNextRule},
    {'l', 0, kLeft, 191, 229, 0, 34, kAlways, kList, kNextRule},
    {'a', 0, kLeft, 71, 109, 0, 34, kAlways, kAdd, kNextRule},
    {'u', 0, kLeft, 121, 179, 0, 34, kAlways, kUpdate, kNextRule},
    {'c', 0, kLeft, 520, 534, 0, 34, kAlways, kCalendar, kNextRule},
    // The rules after Delete never see its event.
    {'d', 0, kLeft, 301, 359, 14, 34, kAlways, kDelete, kWaitAgain},
    {'f', 0, kLeft, 11, 59, 16, 34, kAlways, kFind, kNextRule},
    {'m', 0, kLeft, 371, 409, 14, 34, kAlways, kMove, kWaitAgain},
    {0, kScanHome, kNoClick, 0, 0, 0, 0, kAlways, kFirstCard, kNextRule},
    {0, kScanEnd, kNoClick, 0, 0, 0, 0, kAlways, kLastCard, kNextRule},
    {0, kScanDown, kNoClick, 0, 0, 0, 0, kFieldBelow9, kFieldDown, kWaitAgain},
    {0, kScanUp, kNoClick, 0, 0, 0, 0, kFieldAbove1, kFieldUp, kWaitAgain},
    {'p', 0, kLeft, 241, 289, 14, 34, kAlways, kPrint, kNextRule},
    {'h', 0, kLeft, 1, 49, 0, 14, kAlways, kHelp, kNextRule},
    {'s', 0, kLeft, 541, 555, 0, 34, kAlways, kSchedule, kNextRule},
    {'i', 0, kLeft, 582, 600, 16, 34, kAlways, kInfobank, kNextRule},
    {'t', 0, kLeft, 562, 576, 0, 34, kAlways, kTodo, kNextRule},
    {'v', 0, kLeft, 602, 616, 0, 34, kAlways, kViewer, kNextRule},
    {'r', 0, kLeft, 499, 513, 0, 34, kAlways, kReminders, kNextRule},
    {0, kScanF1, kNoClick, 0, 0, 0, 0, kAlways, kCalculator, kNextRule},
    {kEsc, 0, kLeft, 601, 639, 0, 14, kAlways, kLeave, kExit},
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

inline bool PhoneRuleMatches(const PhoneRule& rule, const screenkit::InputState& in,
                             const PhoneRuleState& state) {
  bool event = false;
  if (rule.key >= 'a' && rule.key <= 'z') {
    event = in.Key == rule.key || in.Key == rule.key - 'a' + 'A';
  } else if (rule.key != 0) {
    event = in.Key == rule.key;
  }
  // Extended keys are known by their scan code alone.
  if (rule.scan != 0 && in.ExtKey == rule.scan) event = true;
  if (!event && rule.click != PhoneClick::kNoClick) {
    const bool pressed =
        rule.click == PhoneClick::kAny ? in.MouseButtons != 0 : in.MouseButtons == 1;
    event = pressed && rule.x_lo <= in.MouseX && in.MouseX <= rule.x_hi && rule.y_lo <= in.MouseY &&
            in.MouseY <= rule.y_hi;
  }
  if (!event) return false;
  switch (rule.guard) {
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

// The first rule from `from` on that the event matches; kPhoneRuleCount when none does.
inline size_t NextPhoneRule(const screenkit::InputState& in, const PhoneRuleState& state,
                            size_t from = 0) {
  for (size_t i = from; i < kPhoneRuleCount; ++i) {
    if (PhoneRuleMatches(kPhoneRules[i], in, state)) return i;
  }
  return kPhoneRuleCount;
}

}  // namespace pw::phonebook
