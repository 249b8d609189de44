// The rules of the Notes and Reminders screens' loops, in the order they are tested, with
// strict bounds. An action that leaves its answer in Key lets the later rules see it; an
// action that fails (a printer error) ends the event.
#pragma once

#include "notes/reminders.h"
#include "platform/pc_keys.h"
#include "screenkit/kit.h"
#include "screenkit/rules.h"

namespace pw::notes {

enum class NotesAction { kUpdate, kPrint, kDelete, kHelp, kLeave };
enum class ReminderAction { kMove, kDelete, kDown, kUp, kOpenSlot, kHelp, kLeave };

// The selection bar moves within the fifteen slots.
enum class ReminderGuard { kAlways, kNotLastSlot, kNotFirstSlot };

using NotesRule = screenkit::rules::Rule<NotesAction>;
using ReminderRule = screenkit::rules::Rule<ReminderAction, ReminderGuard>;

inline bool ReminderGuardHolds(ReminderGuard guard, int selected) {
  switch (guard) {
    case ReminderGuard::kAlways:
      return true;
    case ReminderGuard::kNotLastSlot:
      return selected != kReminderSlots - 1;
    case ReminderGuard::kNotFirstSlot:
      return selected != 0;
  }
  return false;
}

namespace notes_rules {

using enum screenkit::rules::Click;
using enum screenkit::rules::Then;
using namespace platform;
using screenkit::rules::kOpen;
using screenkit::rules::kOpenHigh;
constexpr uint8_t kEnter = screenkit::kKeyEnter;
constexpr uint8_t kEsc = screenkit::kKeyEsc;

// Esc leaves at once; after the actions, Esc or a left click on the ESC compartment of the
// title bar.
inline constexpr NotesRule kNotesRules[] = {
    {kEsc, 0, kNone, 0, 0, 0, 0, NotesAction::kLeave, kLeaveScreen},
    {'u', 0, kLeft, 70, 130, 15, 35, NotesAction::kUpdate, kNextEvent},
    {'p', 0, kLeft, 210, 270, 15, 35, NotesAction::kPrint, kNextRule},
    {'d', 0, kLeft, 140, 200, 15, 35, NotesAction::kDelete, kNextRule},
    {'h', 0, kLeft, 10, 60, 15, 35, NotesAction::kHelp, kNextRule},
    {kEsc, 0, kLeft, 0, 50, kOpen, 15, NotesAction::kLeave, kLeaveScreen},
};

// The arrows take any button; Enter or a left click below the menu opens a slot.
inline constexpr ReminderRule kReminderRules[] = {
    {kEsc, 0, kLeft, 0, 50, kOpen, 15, ReminderAction::kLeave, kLeaveScreen},
    {'m', 0, kLeft, 200, 250, 15, 35, ReminderAction::kMove, kNextRule},
    {'d', 0, kLeft, 130, 190, 15, 35, ReminderAction::kDelete, kNextRule},
    {0, kScanDown, kAny, 418, 440, 15, 35, ReminderAction::kDown, kNextRule,
     ReminderGuard::kNotLastSlot},
    {0, kScanUp, kAny, 450, 470, 15, 35, ReminderAction::kUp, kNextRule,
     ReminderGuard::kNotFirstSlot},
    {kEnter, 0, kLeft, kOpen, kOpenHigh, 65, kOpenHigh, ReminderAction::kOpenSlot, kNextRule},
    {'h', 0, kLeft, 10, 50, 15, 35, ReminderAction::kHelp, kNextRule},
    {kEsc, 0, kLeft, 0, 50, kOpen, 15, ReminderAction::kLeave, kLeaveScreen},
};

}  // namespace notes_rules

inline constexpr const auto& kNotesRules = notes_rules::kNotesRules;
inline constexpr const auto& kReminderRules = notes_rules::kReminderRules;

}  // namespace pw::notes
