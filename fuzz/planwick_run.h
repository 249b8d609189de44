// planwick from its start-up to its end, in the work folder, as the main program runs it but
// without starting Pwfile or writing Temp.dat (the folder already holds what they make).
#pragma once

#include <string>

namespace pw::fuzz {

// Plays `script`; the start-up pop-ups are shown when `popups` is set. Ends quietly when the
// script runs out or a file operation ends the program with its run-time error.
void RunPlanwick(const std::string& script, bool popups = false);

}  // namespace pw::fuzz
