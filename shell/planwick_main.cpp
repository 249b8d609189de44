// planwick: the main program of the suite.
#include "platform/folder_lock.h"
#include "screenkit/screen.h"
#include "shell/startup.h"

int main() {
  if (!pw::platform::HoldDataFolder()) return 1;
  return pw::screenkit::RunGraphicalProgram({}, [](pw::screenkit::Kit& kit) {
    pw::shell::Planwick planwick(kit);
    pw::shell::PlanwickModules modules(planwick);
    planwick.modules = &modules;
    pw::shell::RunPlanwick(planwick);
  });
}
