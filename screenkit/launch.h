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

}  // namespace pw::screenkit
