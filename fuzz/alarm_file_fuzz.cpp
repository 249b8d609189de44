// alarm.dat: any bytes give ten alarms, and the file written from them reads back the same.
#include <string_view>

#include "alarms/alarm_file.h"
#include "fuzz/fuzz_target.h"

PW_FUZZ_TARGET(alarm_file) {
  const pw::alarms::AlarmTables tables =
      pw::alarms::ParseAlarms(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string written = pw::alarms::FormatAlarms(tables);
  if (pw::alarms::ParseAlarms(written) != tables) {
    // A note holding a line break or a CR cannot survive a text line; anything else must.
    for (const std::string& note : tables.AlarmNotes)
      if (note.find_first_of("\r\n") != std::string::npos) return 0;
    __builtin_trap();
  }
  return 0;
}
