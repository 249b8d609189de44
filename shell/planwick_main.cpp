// planwick: the main program of the suite.
#include "screenkit/screen.h"
#include "shell/startup.h"

int main() {
  return pw::screenkit::RunGraphicalProgram({}, [](pw::screenkit::Kit& kit) {
    pw::shell::Planwick planwick(kit);
    pw::shell::PlanwickModules modules(planwick);
    planwick.modules = &modules;
    pw::shell::RunPlanwick(planwick);
  });
}
