// planwick: the main program of the suite.
#include "platform/configuration.h"
#include "platform/folder_lock.h"
#include "screenkit/screen.h"
#include "shell/startup.h"

int main() {
  const auto config = pw::platform::Configuration::Read();
  if (!pw::platform::HoldDataFolder(config)) return 1;
  return pw::screenkit::RunGraphicalProgram(config, {}, [](pw::screenkit::Kit& kit) {
    pw::shell::Planwick planwick(kit);
    pw::shell::PlanwickModules modules(planwick);
    planwick.modules = &modules;
    pw::shell::RunPlanwick(planwick);
  });
}
