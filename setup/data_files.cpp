#include "setup/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "notes/note_record.h"
#include "phonebook/phone_record.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "screenkit/settings.h"

namespace pw::setup {
namespace {

// The record of the daily file, which only outside programs read: eighteen texts.
struct DailyRecord {
  static constexpr size_t kSize = 1458;
  notes::TextField<80> Lines[18];
};
static_assert(sizeof(DailyRecord) == DailyRecord::kSize);

enum class Kind { kNote, kPhone, kDaily, kSettings };

struct Step {
  const char* tested_as;
  const char* created_as;
  Kind kind;
  int records;
  const char* message;  // nullptr: none
};

constexpr const char* kDatabases = " CREATING DATABASES ";
constexpr const char* kDatabase = " CREATING DATABASE ";

constexpr Step kSteps[] = {
    {"Hnote.dat", "Hnote.dat", Kind::kNote, 1, nullptr},
    {"HFACTS.DAT", "HFACTS.DAT", Kind::kNote, 16, kDatabases},
    {"pwplus.cfg", "PWPLUS.cfg", Kind::kSettings, 0, nullptr},
    {"HBPHONE.dat", "HBPHONE.dat", Kind::kPhone, 1, kDatabase},
    {"JOURNAL.inf", "JOURNAL.inf", Kind::kNote, 2, nullptr},
    {"INFO.inf", "INFO.inf", Kind::kNote, 2, nullptr},
    {"HPHNOTE.DAT", "HPHNOTE.DAT", Kind::kNote, 1, kDatabase},
    {"HAPPOINT.dat", "HAPPOINT.dat", Kind::kNote, 2, nullptr},
    {"HREMIND.DAT", "HREMIND.DAT", Kind::kNote, 16, kDatabases},
    {"HDAILY.dat", "HDAILY.dat", Kind::kDaily, 2, nullptr},
    {"TODO.LST", "TODO.LST", Kind::kNote, 16, kDatabases},
};

// Whether the file opens as the step needs it: a record file for reading and writing, the
// settings file for reading. A directory is no file.
bool IsPresent(const Step& step) {
  const int mode = step.kind == Kind::kSettings ? O_RDONLY : O_RDWR;
  const int fd = open(platform::FindFile(step.tested_as).c_str(), mode | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool is_file = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  close(fd);
  return is_file;
}

// The record the file is filled with, as it lies in the file.
std::vector<uint8_t> FirstRecord(Kind kind) {
  switch (kind) {
    case Kind::kNote: {
      std::vector<uint8_t> bytes(notes::NoteRecord::kSize);
      notes::NoteRecord().ToBytes(std::span<uint8_t, notes::NoteRecord::kSize>(bytes));
      return bytes;
    }
    case Kind::kPhone: {
      std::vector<uint8_t> bytes(phonebook::PhoneRecord::kSize);
      phonebook::PhoneRecord card;
      card.Clear();
      card.ToBytes(std::span<uint8_t, phonebook::PhoneRecord::kSize>(bytes));
      return bytes;
    }
    case Kind::kDaily: {
      DailyRecord daily{};
      daily.Lines[0].SetText("XXX");
      const auto* begin = reinterpret_cast<const uint8_t*>(&daily);
      return {begin, begin + DailyRecord::kSize};
    }
    case Kind::kSettings:
      break;
  }
  std::string text;
  for (const std::string_view line : screenkit::kDefaultSettingsLines) {
    text += line;
    text += "\r\n";
  }
  return {text.begin(), text.end()};
}

// Creates the file under the spelling it has (or the step's, when there is none). A file that
// is there but did not open is never emptied: creating it fails.
int CreateFile(const Step& step) {
  const int fd = open(platform::FindFile(step.created_as).c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) platform::ThrowRuntimeError(errno);
  return fd;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes, off_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void CreateRecordFile(const Step& step) {
  const std::vector<uint8_t> record = FirstRecord(step.kind);
  const int fd = CreateFile(step);
  // A record that cannot be added is passed over, and so are the rest.
  for (int i = 0; i < step.records; ++i) {
    if (!WriteAll(fd, record, static_cast<off_t>(i) * static_cast<off_t>(record.size()))) break;
  }
  close(fd);
}

void CreateSettingsFile(const Step& step) {
  const std::vector<uint8_t> text = FirstRecord(Kind::kSettings);
  const int fd = CreateFile(step);
  if (!WriteAll(fd, text, 0)) {
    const int err = errno;
    close(fd);
    platform::ThrowRuntimeError(err);
  }
  if (close(fd) != 0) platform::ThrowRuntimeError(errno);
}

void ShowMessage(platform::Terminal& terminal, platform::TextLog& log, const char* message) {
  constexpr int kCol = 30, kRow = 10;
  terminal.GotoXY(kCol, kRow);
  terminal.Write(message);
  if (log.Enabled()) {
    log.Line("console " + std::to_string(kRow) + " " + std::to_string(kCol) + " " + message);
  }
}

}  // namespace

void SetUpDataFiles(platform::Terminal& terminal, platform::TextLog& log) {
  for (const Step& step : kSteps) {
    if (IsPresent(step)) continue;
    if (step.message != nullptr) ShowMessage(terminal, log, step.message);
    if (step.kind == Kind::kSettings) {
      CreateSettingsFile(step);
    } else {
      CreateRecordFile(step);
    }
  }
}

}  // namespace pw::setup
