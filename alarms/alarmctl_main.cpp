// alarmctl: the alarm control program.
#include "alarms/alarm_control.h"
#include "platform/configuration.h"
#include "platform/folder_lock.h"
#include "screenkit/screen.h"

int main() {
  const auto config = pw::platform::Configuration::Read();
  if (!pw::platform::HoldDataFolder(config)) return 1;
  return pw::screenkit::RunGraphicalProgram(
      config, pw::alarms::AlarmControlKit(), [](pw::screenkit::Kit& kit) {
        const auto registry = pw::platform::OpenHandlerRegistry(kit.platform.Config());
        pw::alarms::AlarmControl alarmctl(kit, *registry);
        pw::alarms::RunAlarmControl(alarmctl);
      });
}
