// The rules of alarm control's loop, in the order they are tested, with strict bounds. Every
// rule that matches acts on the same event; the last one leaves on Esc or a left click on
// "ESC" at the left end of the title bar.
#pragma once

#include "platform/pc_keys.h"
#include "screenkit/kit.h"
#include "screenkit/rules.h"

namespace pw::alarms {

enum class AlarmAction { kAlarmList, kRemoveAlarm, kClock, kHelp, kLeave };

using AlarmRule = screenkit::rules::Rule<AlarmAction>;

namespace alarm_rules {

using enum AlarmAction;
using enum screenkit::rules::Click;
using enum screenkit::rules::Then;
using platform::kScanF2;
using screenkit::rules::kOpen;
constexpr uint8_t kEsc = screenkit::kKeyEsc;

inline constexpr AlarmRule kRules[] = {
    {'s', 0, kLeft, 70, 160, 15, 50, kAlarmList, kNextRule},
    {'r', 0, kLeft, 170, 280, 15, 50, kRemoveAlarm, kNextRule},
    {0, kScanF2, kNone, 0, 0, 0, 0, kClock, kNextRule},
    {'h', 0, kLeft, 10, 60, 15, 50, kHelp, kNextRule},
    {kEsc, 0, kLeft, 0, 20, kOpen, 12, kLeave, kLeaveScreen},
};

}  // namespace alarm_rules

inline constexpr const auto& kAlarmRules = alarm_rules::kRules;

}  // namespace pw::alarms
