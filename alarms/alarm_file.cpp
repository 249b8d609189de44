#include "alarms/alarm_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_files.h"
#include "platform/text_file.h"

namespace pw::alarms {

namespace {

constexpr int kNumberLines = 50;
constexpr int kLines = 60;
// Of each line only this much is kept while reading: enough for any number and any note.
constexpr size_t kKeptPerLine = 64;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Line i (from 0) of the tables' file order, as a number.
int16_t& NumberAt(AlarmTables& t, int i) {
  if (i < 20) {
    AlarmTime& time = t.AlarmTimes[i / 2];
    return i % 2 == 0 ? time.Hour : time.Minutes;
  }
  AlarmDate& date = t.AlarmDates[(i - 20) / 3];
  switch ((i - 20) % 3) {
    case 0:
      return date.Month;
    case 1:
      return date.Day;
    default:
      return date.Year;
  }
}

// Splits on LF (a CR before it belongs to the line end) into at most 60 lines.
template <typename Fn>
void ForEachLine(std::string_view bytes, Fn fn) {
  int line = 0;
  while (!bytes.empty() && line < kLines) {
    const size_t end = bytes.find('\n');
    std::string_view text = bytes.substr(0, end);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    fn(line++, text);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
}

}  // namespace

int16_t ParseAlarmNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const size_t digits_from = i;
  int64_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i++] - '0');
    if (value > 32768) return 0;
  }
  if (i == digits_from) return 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i != text.size()) return 0;
  if (negative) value = -value;
  if (value < INT16_MIN || value > INT16_MAX) return 0;
  return static_cast<int16_t>(value);
}

AlarmTables ParseAlarms(std::string_view bytes) {
  AlarmTables t;
  ForEachLine(bytes, [&](int line, std::string_view text) {
    if (line < kNumberLines) {
      NumberAt(t, line) = ParseAlarmNumber(text);
    } else {
      t.AlarmNotes[line - kNumberLines] = std::string(text.substr(0, kAlarmNoteLength));
    }
  });
  return t;
}

std::string FormatAlarms(const AlarmTables& tables) {
  AlarmTables t = tables;
  std::string out;
  for (int i = 0; i < kNumberLines; ++i) out += std::to_string(NumberAt(t, i)) + "\r\n";
  for (const std::string& note : t.AlarmNotes) out += note.substr(0, kAlarmNoteLength) + "\r\n";
  return out;
}

bool ReadAlarms(AlarmTables& tables) {
  const std::string path = platform::FindFile(kAlarmFileName);
  // Not following a FIFO or device: only a regular file holds alarms.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  // Keeps the first kKeptPerLine bytes of each of the first 60 lines.
  std::string kept;
  size_t in_line = 0;
  int lines = 0;
  char buf[65536];
  bool ok = true;
  while (lines < kLines) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    for (ssize_t k = 0; k < n && lines < kLines; ++k) {
      if (buf[k] == '\n') {
        kept += '\n';
        in_line = 0;
        ++lines;
      } else if (in_line++ < kKeptPerLine) {
        kept += buf[k];
      }
    }
  }
  close(fd);
  if (!ok) return false;
  tables = ParseAlarms(kept);
  return true;
}

void EnsureAlarmFile(AlarmTables& tables) {
  const std::string path = platform::FindFile(kAlarmFileName);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    close(fd);
    return;
  }
  tables = AlarmTables{};
  platform::ReplaceTextFile(kAlarmFileWriteName, FormatAlarms(tables));
}

void WriteAlarms(const AlarmTables& tables) {
  platform::ReplaceTextFile(kAlarmFileWriteName, FormatAlarms(tables));
}

}  // namespace pw::alarms
