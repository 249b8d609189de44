/*
 * Sets up the kit, modules, help, settings and day keys, then plays the script against the main
 * screen until a halt or run-time error ends the session.
 */
#include "fuzz/planwick_run.h"

#include "fuzz/fuzz_kit.h"
#include "notes/calendar.h"
#include "platform/dos_error.h"
#include "screenkit/help.h"
#include "screenkit/screen.h"
#include "screenkit/settings.h"
#include "shell/main_loop.h"
#include "shell/main_screen.h"
#include "shell/popups.h"
#include "shell/startup.h"

namespace pw::fuzz {

void RunPlanwick(const std::string& script, bool popups) {
  FuzzKit fk(script);
  screenkit::Kit& kit = fk.kit();
  shell::Planwick planwick(kit);
  shell::PlanwickModules modules(planwick);
  planwick.modules = &modules;
  // Start-up stays inside the try as well, since a short script can run out in the pop-ups.
  try {
    screenkit::LoadHelp(kit);
    screenkit::LoadSettings(kit);
    notes::LoadDayKeys(planwick.notes);
    if (popups) shell::StartupPopups(planwick);
    shell::DrawMainScreen(kit);
    shell::RunMainLoop(planwick);
  } catch (const platform::Halt&) {
  } catch (const platform::RuntimeError&) {
  }
}

}  // namespace pw::fuzz
