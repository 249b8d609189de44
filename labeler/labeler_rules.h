// The rules of the labeler's loop, in the order they are tested. A button takes its bounds.
// Each rule sees the input as the rules before it left it: the key that answered Make
// Label's last question, or the event that closed help, goes on to the rules that follow.
#pragma once

#include "screenkit/kit.h"
#include "screenkit/rules.h"

namespace pw::labeler {

enum class LabelerAction { kEnd, kMakeLabel, kHelp, kSelectMenu };

using LabelerRule = screenkit::rules::Rule<LabelerAction>;
inline constexpr screenkit::rules::Matching kLabelerMatching{.inclusive = true};

namespace labeler_rules {

using enum LabelerAction;
using enum screenkit::rules::Click;
using enum screenkit::rules::Then;
constexpr uint8_t kEsc = screenkit::kKeyEsc;

inline constexpr LabelerRule kRules[] = {
    {kEsc, 0, kLeft, 591, 639, 1, 17, kEnd, kLeaveScreen},
    {'m', 0, kLeft, 81, 179, 0, 39, kMakeLabel, kNextRule},
    {'h', 0, kLeft, 1, 49, 1, 17, kHelp, kNextRule},
    {'s', 0, kLeft, 11, 79, 16, 39, kSelectMenu, kNextRule},
};

}  // namespace labeler_rules

inline constexpr const auto& kLabelerRules = labeler_rules::kRules;

}  // namespace pw::labeler
