// The resident alarm's two handlers, by which alarmctl and unhook know it: the timer tick
// (vector 8) identified "TICKCLOCK" and vector 100 identified "INFOCLOCK".
#pragma once

#include "platform/handler_registry.h"

namespace pw::alarms {

inline constexpr int kTickVector = 8;
inline constexpr const char* kTickIdent = "TICKCLOCK";
inline constexpr int kInfoVector = 100;
inline constexpr const char* kInfoIdent = "INFOCLOCK";

// unhook: takes the "TICKCLOCK" handler off vector 8 and, when the "INFOCLOCK" handler of vector
// 100 belongs to the same program, takes that off too and frees the program. Nothing is
// reported: a missing handler, a handler of another program or memory still in use leave things
// as far as they got.
void Unhook(platform::HandlerRegistry& registry);

}  // namespace pw::alarms
