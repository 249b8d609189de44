// alarmctl: the alarm control program.
#include "alarms/alarm_control.h"
#include "platform/folder_lock.h"
#include "screenkit/screen.h"

int main() {
  if (!pw::platform::HoldDataFolder()) return 1;
  return pw::screenkit::RunGraphicalProgram(
      pw::alarms::AlarmControlKit(), [](pw::screenkit::Kit& kit) {
        const auto registry = pw::platform::OpenHandlerRegistry();
        pw::alarms::AlarmControl alarmctl(kit, *registry);
        pw::alarms::RunAlarmControl(alarmctl);
      });
}
