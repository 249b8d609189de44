#include "setup/data_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "notes/note_record.h"
#include "phonebook/phone_record.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/file_descriptor.h"
#include "platform/file_io.h"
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

// The length of the file's records.
size_t RecordSize(Kind kind) {
  switch (kind) {
    case Kind::kNote:
      return notes::NoteRecord::kSize;
    case Kind::kPhone:
      return phonebook::PhoneRecord::kSize;
    case Kind::kDaily:
      return DailyRecord::kSize;
    case Kind::kSettings:
      break;
  }
  return 0;
}

// Whether the file opens as the step needs it: a record file for reading and writing, the
// settings file for reading. Only a regular file counts. A record write that a crash left
// part way is finished here, as the suite starts.
bool IsPresent(const Step& step) {
  const std::string path = platform::FindFile(step.tested_as);
  const bool settings = step.kind == Kind::kSettings;
  platform::FileDescriptor fd = platform::OpenDataFile(
      path, settings ? platform::Access::kRead : platform::Access::kReadWrite);
  if (!fd.IsOpen()) return false;
  const bool whole = settings || platform::ReplayJournal(fd.get(), path, RecordSize(step.kind));
  if (!settings) platform::CloseWritten(fd.Release());
  return whole;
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

// Makes the file whole under a fresh name and only then gives it its name, so that a run
// cut short never leaves a short file that later runs would take as present. Under the
// spelling it has (or the step's, when there is none); a file that is there but did not open
// is never replaced: creating it fails.
void CreateWholeFile(const Step& step) {
  const std::vector<uint8_t> content = FirstRecord(step.kind);
  platform::NewFile file(platform::FindFile(step.created_as));
  for (int i = 0; i < std::max(step.records, 1); ++i) file.Write(content);
  file.CreateInPlace();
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
    CreateWholeFile(step);
  }
}

}  // namespace pw::setup
