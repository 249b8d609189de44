// planwick: the main program of the suite.
#include "platform/configuration.h"
#include "platform/folder_lock.h"
#include "platform/program_help.h"
#include "platform/window_call.h"
#include "screenkit/screen.h"
#include "shell/startup.h"

namespace {

constexpr const char* kUsage =
    "Usage: planwick\n"
    "The main program of BUSINESS PLANWICK 6.0: the main screen, the appointment calendar with "
    "its\n"
    "day notes, the free note, the reminders, the phonebook and dialer, the calculator and the\n"
    "backup, in a window, on the data files of the current directory. The planwick command of the\n"
    "package starts it in a data directory: planwick [DATA-DIRECTORY].\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  if (const auto answer = pw::platform::AnswerHelpOrVersion(argc, argv, "planwick", kUsage))
    return *answer;
  const auto config = pw::platform::Configuration::Read();
  // Started again where the suite is open, as from a desktop menu: its window comes to the front.
  if (!pw::platform::HoldDataFolder(config)) return pw::platform::CallOpenWindow(config) ? 0 : 1;
  return pw::screenkit::RunGraphicalProgram(config, {}, [](pw::screenkit::Kit& kit) {
    pw::shell::Planwick planwick(kit);
    pw::shell::PlanwickModules modules(planwick);
    planwick.modules = &modules;
    pw::shell::RunPlanwick(planwick);
  });
}
