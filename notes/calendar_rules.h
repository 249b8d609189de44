// The rules of the calendar's loop: what each key and click does, in the order they are
// tested, with strict bounds. Every rule that matches acts unless an earlier one ended the
// event.
#pragma once

#include "platform/pc_keys.h"
#include "screenkit/kit.h"
#include "screenkit/rules.h"

namespace pw::notes {

enum class CalendarAction {
  kViewNote,
  kCut,
  kYearView,
  kPaste,
  kDelete,
  kUpdate,
  kAdd,
  kSelectCell,
  kNextYear,
  kPreviousYear,
  kPreviousMonth,
  kNextMonth,
  kNextDay,
  kPreviousDay,
  kNextWeek,
  kPreviousWeek,
  kHelp,
  kSchedule,
  kLeave,
};

// A click must fall in a day cell of the month grid.
enum class CalendarGuard { kAlways, kOnDayCell };

using CalendarRule = screenkit::rules::Rule<CalendarAction, CalendarGuard>;

namespace calendar_rules {

using enum CalendarAction;
using enum CalendarGuard;
using enum screenkit::rules::Click;
using enum screenkit::rules::Then;
using namespace platform;
using screenkit::rules::kOpen;
using screenkit::rules::kOpenHigh;
constexpr uint8_t kEnter = screenkit::kKeyEnter;
constexpr uint8_t kEsc = screenkit::kKeyEsc;

inline constexpr CalendarRule kRules[] = {
    {kEnter, 0, kNone, 0, 0, 0, 0, kViewNote, kNextEvent},
    {'c', 0, kLeft, 240, 280, 15, 35, kCut, kNextRule},
    {'y', 0, kLeft, 438, 480, 15, 35, kYearView, kNextRule},
    {'p', 0, kLeft, 290, 338, 15, 35, kPaste, kNextRule},
    {'d', 0, kLeft, 175, 230, 15, 35, kDelete, kNextRule},
    {'u', 0, kLeft, 110, 165, 15, 35, kUpdate, kNextRule},
    {'a', 0, kLeft, 60, 100, 15, 35, kAdd, kNextRule},
    {0, 0, kLeft, kOpen, kOpenHigh, kOpen, kOpenHigh, kSelectCell, kNextRule, kOnDayCell},
    {0, kScanEnd, kNone, 0, 0, 0, 0, kNextYear, kNextRule},
    {0, kScanHome, kNone, 0, 0, 0, 0, kPreviousYear, kNextRule},
    {0, kScanPgUp, kAny, 140, 160, 70, 90, kPreviousMonth, kNextRule},
    {0, kScanPgDn, kAny, 460, 480, 70, 90, kNextMonth, kNextRule},
    {0, kScanRight, kNone, 0, 0, 0, 0, kNextDay, kNextRule},
    {0, kScanLeft, kNone, 0, 0, 0, 0, kPreviousDay, kNextRule},
    {0, kScanDown, kNone, 0, 0, 0, 0, kNextWeek, kNextEvent},
    {0, kScanUp, kNone, 0, 0, 0, 0, kPreviousWeek, kNextRule},
    {'h', 0, kLeft, 10, 50, 15, 35, kHelp, kNextRule},
    {'s', 0, kLeft, 348, 428, 15, 35, kSchedule, kNextRule},
    {kEsc, 0, kLeft, 0, 50, kOpen, 15, kLeave, kLeaveScreen},
};

}  // namespace calendar_rules

inline constexpr const auto& kCalendarRules = calendar_rules::kRules;

}  // namespace pw::notes
