// alarmctl: the alarm control program.
#include "alarms/alarm_control.h"
#include "platform/configuration.h"
#include "platform/folder_lock.h"
#include "platform/program_help.h"
#include "screenkit/screen.h"

namespace {

constexpr const char* kUsage =
    "Usage: alarmctl\n"
    "The alarm control program of BUSINESS PLANWICK 6.0: the ten dated alarms of alarm.dat in the\n"
    "current directory, in a window, and the resident alarm that rings them.\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before the configuration is read and the data folder held, so help and version need
  // neither.
  if (const auto answer = pw::platform::AnswerHelpOrVersion(argc, argv, "alarmctl", kUsage))
    return *answer;
  const auto config = pw::platform::Configuration::Read();
  // Comes before the window: if the folder cannot be held, the program ends with 1 and no screen
  // is started.
  if (!pw::platform::HoldDataFolder(config)) return 1;
  return pw::screenkit::RunGraphicalProgram(
      config, pw::alarms::AlarmControlKit(), [](pw::screenkit::Kit& kit) {
        // Declared before the control that is given it, so it is destroyed after it, once
        // RunAlarmControl has returned or thrown.
        const auto registry = pw::platform::OpenHandlerRegistry(kit.platform.Config());
        pw::alarms::AlarmControl alarmctl(kit, *registry);
        pw::alarms::RunAlarmControl(alarmctl);
      });
}
