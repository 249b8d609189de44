// alarm: the resident alarm that alarmctl starts as "alarm.exe".
#include "alarms/resident_alarm.h"
#include "platform/configuration.h"
#include "platform/program_help.h"

namespace {

constexpr const char* kUsage =
    "Usage: alarm\n"
    "The resident alarm of BUSINESS PLANWICK 6.0 (\"alarm.exe\" to alarmctl): it goes into the\n"
    "background at once and rings the alarms of alarm.dat in the current directory as desktop\n"
    "notifications. unhook ends it.\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  // A request for help or the version ends here, before the configuration is read or a background
  // process started.
  if (const auto answer = pw::platform::AnswerHelpOrVersion(argc, argv, "alarm", kUsage))
    return *answer;
  // The exit code is the starter's: 0 once the alarm is ready, 2 for a malformed PLANWICK_CLOCK.
  return pw::alarms::StartResidentAlarm(pw::platform::Configuration::Read());
}
