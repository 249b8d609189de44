/*
 * Runs an outside program to its end, then reloads the settings before redrawing, so the screen
 * follows any change the program made.
 */
#include "shell/run_program.h"

#include "screenkit/launch.h"
#include "screenkit/screen.h"
#include "shell/main_screen.h"

namespace pw::shell {

void RunProgram(screenkit::Kit& kit, const std::string& name, const std::string& tail) {
  screenkit::StartChild(kit, name, tail, true);
  screenkit::LoadSettings(kit);
  DrawMainScreen(kit);
}

}  // namespace pw::shell
