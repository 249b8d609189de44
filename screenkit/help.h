// Help screens: HELP.DAT is read once at start and its numbered pages are drawn in a grey panel.
// A page begins four bytes after a "$" marker (the marker and the three bytes after it are not
// shown) and runs to the next "$"; page n follows the n-th marker of the file.
#pragma once

#include <cstddef>

#include "screenkit/kit.h"

namespace pw::screenkit {

// How much of HELP.DAT is kept.
inline constexpr size_t kHelpBufferSize = 9001;

// Reads the first 9001 bytes of HELP.DAT into kit.help_text. When the file is missing the text
// holds markers only, a three-line message is written with the console routines and one event
// is awaited. A read error ends the program with the run-time I/O error.
void LoadHelp(Kit& kit);

// Draws help page n in the grey panel; it does not wait.
void ShowHelp(Kit& kit, int page);

}  // namespace pw::screenkit
