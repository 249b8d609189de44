// The password asked at start-up when the settings file holds one.
#pragma once

#include <string>

#include "screenkit/kit.h"

namespace pw::shell {

// Draws the password box and reads the typed password: every event up to Enter counts, a
// click as 255 and an extended key as 0, and Backspace is a character like any other.
std::string ReadPassword(screenkit::Kit& kit);

// Asks for the password; a wrong one ends the program at once with exit code 0.
void CheckPassword(screenkit::Kit& kit);

}  // namespace pw::shell
