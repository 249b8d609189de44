// Starting another program from planwick: graphics are left, the program runs and is waited
// for, then the settings are read again, graphics come back and the main screen is redrawn.
#pragma once

#include <string>

#include "screenkit/kit.h"

namespace pw::shell {

// RunProgram: screenkit::StartChild with graphics, then LoadSettings, the background pattern and
// the main screen drawn again.
void RunProgram(screenkit::Kit& kit, const std::string& name, const std::string& tail);

}  // namespace pw::shell
