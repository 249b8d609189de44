// alarm: the resident alarm that alarmctl starts as "alarm.exe".
#include "alarms/resident_alarm.h"
#include "platform/configuration.h"

int main() {
  return pw::alarms::StartResidentAlarm(pw::platform::Configuration::Read());
}
