// alarm: the resident alarm that alarmctl starts as "alarm.exe".
#include "alarms/resident_alarm.h"

int main() {
  return pw::alarms::StartResidentAlarm();
}
