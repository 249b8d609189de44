// The ten alarms and their file alarm.dat: sixty text lines ending in CR LF, grouped by table,
// not by alarm. Lines 1-20 hold Hour and Minutes of alarms 1-10 in turn, lines 21-50 Month, Day
// and Year, lines 51-60 the notes. Numbers are stored as typed (no range check), so an alarm
// is set or empty only by its values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pw::alarms {

inline constexpr int kAlarmCount = 10;
inline constexpr size_t kAlarmNoteLength = 25;
// The name the file is read by; it is written as "Alarm.dat". Both name the same file.
inline constexpr const char* kAlarmFileName = "alarm.dat";
inline constexpr const char* kAlarmFileWriteName = "Alarm.dat";

struct AlarmTime {
  int16_t Hour = 0;
  int16_t Minutes = 0;

  bool operator==(const AlarmTime&) const = default;
};

struct AlarmDate {
  int16_t Month = 0;
  int16_t Day = 0;
  int16_t Year = 0;  // two digits as typed: 95 for 1995

  bool operator==(const AlarmDate&) const = default;
};

// Index 0 is alarm 1.
struct AlarmTables {
  std::array<AlarmTime, kAlarmCount> AlarmTimes{};
  std::array<AlarmDate, kAlarmCount> AlarmDates{};
  std::array<std::string, kAlarmCount> AlarmNotes{};

  bool operator==(const AlarmTables&) const = default;
};

// A number as the file and the alarm editor hold it: blanks skipped, an optional sign, decimal
// digits, trailing blanks allowed. Anything else, or a value outside 16 bits, gives 0.
int16_t ParseAlarmNumber(std::string_view text);

// The tables from the file's bytes. Missing or unreadable number lines read as 0, missing
// note lines as empty; a note keeps the first 25 characters of its line. Lines end in CR LF,
// or in a lone LF or CR.
AlarmTables ParseAlarms(std::string_view bytes);

// The sixty lines of the file, each ending in CR LF. A CR or LF inside a note is written as a
// blank, so that the file keeps its sixty lines.
std::string FormatAlarms(const AlarmTables& tables);

// When alarm.dat does not exist, empties the tables and creates the file with them (50 lines
// holding 0, then 10 empty lines). Throws platform::RuntimeError when it cannot be created, and
// when it exists but cannot be opened for reading (it is then left as it is).
void EnsureAlarmFile(AlarmTables& tables);

// Reads alarm.dat from the current directory into the tables; returns false and leaves the
// tables as they were when it cannot be read whole. Only the start of each line is kept while
// the rest is passed over, so a file of huge lines costs no more memory than a small one; one
// whose sixty lines do not end within platform::kPassOverMaxBytes of data cannot be read whole.
bool ReadAlarms(AlarmTables& tables);

// Rewrites the whole file beside the old one and renames it into place; throws
// platform::RuntimeError when it fails, the old file then staying whole. A file that is there
// but cannot be read whole is never written over: "disk read error" (or the read's own
// error) is thrown instead, so that no alarm is saved empty for not having been read.
void WriteAlarms(const AlarmTables& tables);

}  // namespace pw::alarms
