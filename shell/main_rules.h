// The rules of planwick's main screen: the first menu bar's keys and clicks, in the order
// they are tested, and those of the second bar for the one event it takes. The bounds are
// strict.
#pragma once

#include "platform/pc_keys.h"
#include "screenkit/kit.h"
#include "screenkit/rules.h"

namespace pw::shell {

enum class MainAction {
  kPhonebook,
  kCalendar,
  kNotes,
  kJournal,
  kInfobank,
  kTodo,
  kReminders,
  kHelp,
  kCalculator,
  kYearView,
  kSchedule,
  kViewer,
  kSecondBar,
  kBackup,
  kUtilities,
  kMenu,
  kAlarms,
  kDosPrompt,
  kLabeler,
  kLeave,
};

using MainRule = screenkit::rules::Rule<MainAction>;

namespace main_rules {

using enum MainAction;
using enum screenkit::rules::Click;
using enum screenkit::rules::Then;
using screenkit::kScanF1;
using screenkit::rules::kOpen;
using screenkit::rules::kOpenHigh;
constexpr uint8_t kEsc = screenkit::kKeyEsc;

// The programs a pass starts end it: the screen is drawn again and the exit test skipped.
// A pass that runs through leaves on Esc or a left click on the "ESC" corner.
inline constexpr MainRule kMainRules[] = {
    {'p', 0, kLeft, 202, 248, kOpen, 38, kPhonebook, kNextEvent},
    {'c', 0, kLeft, 125, 196, kOpen, 38, kCalendar, kNextEvent},
    {'n', 0, kLeft, 80, 119, kOpen, 38, kNotes, kNextEvent},
    {'j', 0, kLeft, 380, 443, kOpen, 38, kJournal, kNextRule},
    {'i', 0, kLeft, 3, 73, 13, 38, kInfobank, kNextRule},
    {'t', 0, kLeft, 255, 295, kOpen, 38, kTodo, kNextRule},
    {'r', 0, kLeft, 302, 374, kOpen, 38, kReminders, kNextEvent},
    {'h', 0, kLeft, 1, 60, kOpen, 13, kHelp, kNextRule},
    {0, kScanF1, kNone, 0, 0, 0, 0, kCalculator, kNextRule},
    {'y', 0, kNone, 0, 0, 0, 0, kYearView, kNextRule},
    {'s', 0, kLeft, 450, 520, 15, kOpenHigh, kSchedule, kNextRule},
    {'v', 0, kLeft, 526, 569, 15, kOpenHigh, kViewer, kNextRule},
    {'m', 0, kLeft, 578, 640, 15, kOpenHigh, kSecondBar, kNextRule},
    {kEsc, 0, kLeft, 590, 650, kOpen, 15, kLeave, kLeaveScreen},
};

inline constexpr MainRule kSecondBarRules[] = {
    {0, kScanF1, kLeft, 80, 193, 15, kOpenHigh, kCalculator, kNextRule},
    {'b', 0, kLeft, 3, 73, 15, kOpenHigh, kBackup, kNextRule},
    {'u', 0, kLeft, 200, 280, 15, kOpenHigh, kUtilities, kNextRule},
    {'m', 0, kLeft, 287, 340, 15, kOpenHigh, kMenu, kNextRule},
    {'s', 0, kLeft, 447, 530, 15, kOpenHigh, kAlarms, kNextRule},
    {'d', 0, kLeft, 347, 440, 15, kOpenHigh, kDosPrompt, kNextRule},
    {'l', 0, kLeft, 531, 611, kOpen, 38, kLabeler, kNextRule},
};

}  // namespace main_rules

inline constexpr const auto& kMainRules = main_rules::kMainRules;
inline constexpr const auto& kSecondBarRules = main_rules::kSecondBarRules;

}  // namespace pw::shell
