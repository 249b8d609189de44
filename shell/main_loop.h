// The main loop of planwick: one event at a time, tested against the rules of the first menu
// bar in order, and the second bar's rules for the one event it takes.
#pragma once

#include "shell/planwick.h"

namespace pw::shell {

// Runs until the user leaves with Esc or a click on the "ESC" corner.
void RunMainLoop(Planwick& pw);

// The second bar: it is drawn, takes one event and applies its rules, then the first bar
// comes back with Key cleared.
void RunSecondBar(Planwick& pw);
// "year month " or " year month": the tail the schedule program takes.
std::string AgendaDateTail(int year, int month);

}  // namespace pw::shell
