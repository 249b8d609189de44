#include "alarms/alarm_file.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/file_descriptor.h"
#include "platform/file_io.h"
#include "platform/text_file.h"

namespace pw::alarms {

namespace {

constexpr size_t kNumberLines = 50;
constexpr int kLines = 60;
// Of each line only this much is kept while reading: enough for any number and any note.
constexpr size_t kKeptPerLine = 64;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Line i (from 0) of the file order, as a number of the tables.
template <typename Tables>
auto& NumberAt(Tables& t, size_t i) {
  if (i < 20) {
    auto& time = t.AlarmTimes[i / 2];
    return i % 2 == 0 ? time.Hour : time.Minutes;
  }
  auto& date = t.AlarmDates[(i - 20) / 3];
  switch ((i - 20) % 3) {
    case 0:
      return date.Month;
    case 1:
      return date.Day;
    default:
      return date.Year;
  }
}

// Cuts bytes, fed in pieces, into the file's first 60 lines, keeping the start of each. A line
// ends at CR LF as DOS writes it, and also at a lone LF or CR, so that a file saved by a Linux
// editor still reads line by line.
class LineReader {
 public:
  // False once all 60 lines are complete.
  bool Feed(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (lines_.size() == kLines) return false;
      if (current_.size() == kKeptPerLine && !after_cr_) {
        // The rest of a long line is passed over up to its end.
        i = std::min(bytes.find_first_of("\r\n", i), bytes.size());
        if (i == bytes.size()) break;
      }
      const char c = bytes[i];
      if (c == '\n' && after_cr_) {
        after_cr_ = false;
        continue;
      }
      after_cr_ = c == '\r';
      if (c == '\r' || c == '\n') {
        lines_.push_back(std::move(current_));
        current_.clear();
        started_ = false;
      } else {
        started_ = true;
        if (current_.size() < kKeptPerLine) current_ += c;
      }
    }
    return lines_.size() < kLines;
  }

  // The complete lines, and a last one without its line end.
  AlarmTables Tables() {
    if (started_ && lines_.size() < kLines) lines_.push_back(current_);
    AlarmTables t;
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (i < kNumberLines) {
        NumberAt(t, i) = ParseAlarmNumber(lines_[i]);
      } else {
        t.AlarmNotes[i - kNumberLines] = lines_[i].substr(0, kAlarmNoteLength);
      }
    }
    return t;
  }

 private:
  std::vector<std::string> lines_;
  std::string current_;
  bool started_ = false;
  bool after_cr_ = false;
};

// Opens alarm.dat for reading; not open with errno set when it cannot be, and EACCES for a
// folder, FIFO or device of that name.
platform::FileDescriptor OpenAlarmFile() {
  return platform::OpenDataFile(platform::FindFile(kAlarmFileName), platform::Access::kRead);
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
  LineReader reader;
  reader.Feed(bytes);
  return reader.Tables();
}

std::string FormatAlarms(const AlarmTables& t) {
  std::string out;
  for (size_t i = 0; i < kNumberLines; ++i) out += std::to_string(NumberAt(t, i)) + "\r\n";
  for (const std::string& note : t.AlarmNotes) {
    std::string line = note.substr(0, kAlarmNoteLength);
    // A line end typed into a note (Ctrl-J) would move every later line of the file.
    for (char& c : line) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    out += line + "\r\n";
  }
  return out;
}

namespace {

// Reads alarm.dat into `tables`: 0 when its sixty lines (or all it has) were read, else the
// DOS error number of why not, the tables then left as they were. However long its lines,
// only their start is kept; a file whose lines do not end within the bound of data read
// cannot be read whole.
int ReadAlarmFile(AlarmTables& tables) {
  const platform::FileDescriptor fd = OpenAlarmFile();
  if (!fd.IsOpen()) return platform::DosErrorFromErrno(errno);
  LineReader reader;
  const platform::ReadThrough read = platform::ReadPassingOver(
      fd.get(), [&reader](std::string_view block) { return reader.Feed(block); });
  const int err = errno;
  if (read == platform::ReadThrough::kFailed) return platform::DosErrorFromErrno(err);
  if (read == platform::ReadThrough::kTooLong) return platform::kDiskReadError;
  tables = reader.Tables();
  return 0;
}

}  // namespace

bool ReadAlarms(AlarmTables& tables) {
  return ReadAlarmFile(tables) == 0;
}

void EnsureAlarmFile(AlarmTables& tables) {
  if (OpenAlarmFile().IsOpen()) return;
  // Only a missing file is made anew: one that is there but cannot be read is the user's, and
  // stops the program rather than being replaced by empty alarms.
  if (errno != ENOENT) platform::ThrowRuntimeError(errno);
  tables = AlarmTables{};
  platform::ReplaceTextFile(kAlarmFileWriteName, FormatAlarms(tables));
}

void WriteAlarms(const AlarmTables& tables) {
  // Alarms that could not be read would be saved empty: a file that is there is written over
  // only when it can be read whole.
  AlarmTables now;
  const int unread = ReadAlarmFile(now);
  if (unread != 0 && unread != platform::kFileNotFound) throw platform::RuntimeError{unread};
  platform::ReplaceTextFile(kAlarmFileWriteName, FormatAlarms(tables));
}

}  // namespace pw::alarms
