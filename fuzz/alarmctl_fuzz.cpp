// alarmctl from its start to its end over any alarm.dat, driven by any keys and clicks: the
// main screen, the alarm list, the editor, the clock and help, with a registry of its own.
#include <algorithm>
#include <string_view>

#include "alarms/alarm_control.h"
#include "fuzz/fuzz_kit.h"
#include "fuzz/fuzz_target.h"
#include "platform/dos_error.h"
#include "platform/handler_registry.h"
#include "platform/platform.h"

PW_FUZZ_TARGET(alarmctl) {
  if (size < 2) return 0;
  // The first two bytes give the length of alarm.dat in units of 8 bytes (0: none, so that
  // alarmctl makes it); the keys follow the file.
  const size_t length = std::min<size_t>(size - 2, (size_t{data[0]} << 8 | data[1]) * 8);
  pw::fuzz::ResetDataFiles();
  if (length > 0) {
    pw::fuzz::PutFile("alarm.dat",
                      std::string_view(reinterpret_cast<const char*>(data) + 2, length));
  }
  pw::fuzz::FuzzKit fk(pw::fuzz::KeyScript(data + 2 + length, size - 2 - length),
                       pw::alarms::AlarmControlKit());
  const auto registry = pw::platform::OpenHandlerRegistryAt("registry");
  pw::alarms::AlarmControl alarmctl(fk.kit(), *registry);
  try {
    pw::alarms::RunAlarmControl(alarmctl);
  } catch (const pw::platform::Halt&) {
  } catch (const pw::platform::RuntimeError&) {
  }
  return 0;
}
