// Starting another program from a graphical program: graphics are left, the program runs and
// is waited for, and graphics come back. The started program sees the date this program shows
// as today.
#pragma once

#include <string>

#include "screenkit/kit.h"

namespace pw::screenkit {

// Starts `name` with `tail` and waits; false when it could not be started. Graphics are left
// before and entered again after only when `graphics` is set. The caller reloads its settings
// and redraws its screen.
bool StartChild(Kit& kit, const std::string& name, const std::string& tail, bool graphics);

// The command tail of the schedule program "AGENDA.EXE" for a year and month: "1996 7 " for
// months 1-9 and " 1996 10" for 10-12, as the tail has always been put together.
std::string AgendaDateTail(int year, int month);

}  // namespace pw::screenkit
