#include "interchange/data_dir.h"

#include <sys/stat.h>

#include <array>

#include "notes/note_files.h"
#include "phonebook/phone_file.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "screenkit/settings.h"
#include "setup/data_files.h"

namespace pw::interchange {
namespace {

using notes::NoteFiles;
using notes::NoteRecord;
using phonebook::PhonebookFile;
using phonebook::PhoneRecord;

bool Exists(const char* name) {
  struct stat st {};
  return stat(platform::FindFile(name).c_str(), &st) == 0;
}

void AddToRuns(Runs& runs, int32_t n) {
  if (!runs.empty() && runs.back().second + 1 == n) {
    runs.back().second = n;
  } else {
    runs.emplace_back(n, n);
  }
}

[[noreturn]] void Unreadable(const char* name) {
  throw DataError{std::string(name) + " is there but cannot be read and written"};
}

// Opens a note file; false when it is missing.
bool OpenNotes(NoteFiles& f, const char* name) {
  try {
    f.OpenNoteFile(name);
  } catch (const platform::RuntimeError&) {
    Unreadable(name);
  }
  if (f.file.IsOpen()) return true;
  if (Exists(name)) Unreadable(name);
  return false;
}

// Calls fn(n, record) for every record of an open note file.
template <typename Fn>
int32_t ReadAllNotes(NoteFiles& f, const char* name, Fn fn) {
  f.CountNoteRecords();
  if (f.IoResult() != 0) Unreadable(name);
  const int32_t count = f.NoteRecordCount;
  for (int32_t n = 0; n < count; ++n) {
    f.ReadNoteRecord(n);
    if (f.IoResult() != 0) {
      throw DataError{std::string(name) + ": record " + std::to_string(n) + " cannot be read"};
    }
    fn(n, f.NoteBuffer);
  }
  f.CloseNoteFile();
  return count;
}

void ReadNotes(DataDir& dir) {
  NoteFiles f;
  if (!OpenNotes(f, notes::kAppointmentFile)) {
    // As Pwfile makes it: two free records.
    dir.missing.emplace_back(notes::kAppointmentFile);
    dir.note_count = 2;
    dir.free_notes = {{0, 1}};
    return;
  }
  dir.note_count = ReadAllNotes(f, notes::kAppointmentFile, [&](int32_t n, const NoteRecord& r) {
    if (r.Heading.Empty()) {
      AddToRuns(dir.free_notes, n);
    } else {
      dir.day_notes.push_back({n, r});
    }
  });
}

void ReadReminders(DataDir& dir) {
  NoteFiles f;
  if (!OpenNotes(f, notes::kReminderFile)) {
    dir.missing.emplace_back(notes::kReminderFile);
    dir.reminder_count = 16;
    dir.reminders.assign(kReminderSlots, NoteRecord{});
    return;
  }
  f.CountNoteRecords();
  if (f.IoResult() != 0) Unreadable(notes::kReminderFile);
  dir.reminder_count = f.NoteRecordCount;
  for (int32_t n = 0; n < std::min(f.NoteRecordCount, kReminderSlots); ++n) {
    f.ReadNoteRecord(n);
    if (f.IoResult() != 0) Unreadable(notes::kReminderFile);
    dir.reminders.push_back(f.NoteBuffer);
  }
  f.CloseNoteFile();
}

// Opens the phonebook; false when it is missing.
bool OpenCards(PhonebookFile& f) {
  try {
    f.OpenPhonebook();
  } catch (const platform::RuntimeError&) {
    Unreadable(phonebook::kPhonebookFile);
  }
  if (f.file.IsOpen()) return true;
  if (Exists(phonebook::kPhonebookFile)) Unreadable(phonebook::kPhonebookFile);
  return false;
}

template <typename Fn>
int32_t ReadAllCards(PhonebookFile& f, Fn fn) {
  f.CountPhoneRecords();
  if (f.IoResult() != 0) Unreadable(phonebook::kPhonebookFile);
  const int32_t count = f.PhoneRecordCount;
  for (int32_t n = 0; n < count; ++n) {
    f.ReadPhoneRecord(n);
    if (f.IoResult() != 0) {
      throw DataError{std::string(phonebook::kPhonebookFile) + ": card " + std::to_string(n + 1) +
                      " cannot be read"};
    }
    fn(n, f.PhoneBuffer);
  }
  f.ClosePhonebook();
  return count;
}

void ReadCardIndex(DataDir& dir) {
  PhonebookFile f;
  if (!OpenCards(f)) {
    dir.missing.emplace_back(phonebook::kPhonebookFile);
    dir.card_count = 1;
    dir.blank_cards = {{0, 0}};
    return;
  }
  dir.card_count = ReadAllCards(f, [&](int32_t n, const PhoneRecord& card) {
    if (card.IsBlank()) {
      AddToRuns(dir.blank_cards, n);
    } else {
      dir.card_keys.insert(CardKey(card));
    }
  });
}

class NullTerminal : public platform::Terminal {
 public:
  void Write(std::string_view) override {}
  void GotoXY(int, int) override {}
  std::string ReadLine() override { return {}; }
};

class NullLog : public platform::TextLog {
 public:
  bool Enabled() const override { return false; }
  void Line(std::string_view) override {}
};

bool InRuns(const Runs& runs, int32_t n) {
  for (const auto& [first, last] : runs) {
    if (n >= first && n <= last) return true;
  }
  return false;
}

[[noreturn]] void Changed(const char* name) {
  throw DataError{std::string(name) +
                  " was changed by another program while pwconvert read it; nothing was written"};
}

void Bytes(const NoteRecord& r, std::array<uint8_t, NoteRecord::kSize>& out) {
  r.ToBytes(out);
}

// Every note record about to be overwritten still holds what was read: a free record is still
// free, a day's note is unchanged, and the file has as many records.
void CheckNotes(const char* name, int32_t count, const std::map<int32_t, NoteRecord>& writes,
                const std::function<std::optional<NoteRecord>(int32_t)>& before, const Runs& free) {
  if (writes.empty()) return;
  NoteFiles f;
  f.OpenNoteFile(name);
  f.CountNoteRecords();
  if (f.IoResult() != 0 || f.NoteRecordCount != count) Changed(name);
  std::array<uint8_t, NoteRecord::kSize> now{}, then{};
  for (const auto& [n, record] : writes) {
    if (n >= count) break;
    f.ReadNoteRecord(n);
    if (f.IoResult() != 0) Changed(name);
    if (const std::optional<NoteRecord> old = before(n)) {
      Bytes(f.NoteBuffer, now);
      Bytes(*old, then);
      if (now != then) Changed(name);
    } else if (!InRuns(free, n) || !f.NoteBuffer.Heading.Empty()) {
      Changed(name);
    }
  }
  f.CloseNoteFile();
}

void CheckCards(int32_t count, const std::map<int32_t, PhoneRecord>& writes) {
  if (writes.empty()) return;
  PhonebookFile f;
  f.OpenPhonebook();
  f.CountPhoneRecords();
  if (f.IoResult() != 0 || f.PhoneRecordCount != count) Changed(phonebook::kPhonebookFile);
  for (const auto& [n, card] : writes) {
    if (n >= count) break;
    f.ReadPhoneRecord(n);
    if (f.IoResult() != 0 || !f.PhoneBuffer.IsBlank()) Changed(phonebook::kPhonebookFile);
  }
  f.ClosePhonebook();
}

void WriteNotes(const char* name, const std::map<int32_t, NoteRecord>& writes) {
  if (writes.empty()) return;
  NoteFiles f;
  f.OpenNoteFile(name);
  for (const auto& [n, record] : writes) {
    f.NoteBuffer = record;
    f.WriteNoteRecord(n);
  }
  f.CloseNoteFile();
}

}  // namespace

DataDir ReadDataDir(const ReadWhat& what) {
  DataDir dir;
  dir.style = StyleOf(screenkit::ReadSettingsFile("PWPLUS.CFG").PhonebookStyle);
  if (what.notes) ReadNotes(dir);
  if (what.reminders) ReadReminders(dir);
  if (what.alarms && !alarms::ReadAlarms(dir.alarms) && Exists(alarms::kAlarmFileName)) {
    Unreadable(alarms::kAlarmFileName);
  }
  if (what.card_index) ReadCardIndex(dir);
  return dir;
}

void ForEachCard(const std::function<void(int32_t, const PhoneRecord&)>& fn) {
  PhonebookFile f;
  if (!OpenCards(f)) return;
  ReadAllCards(f, [&](int32_t n, const PhoneRecord& card) {
    if (!card.IsBlank()) fn(n, card);
  });
}

void WriteChanges(const DataDir& read, const Changes& changes) {
  if (changes.Empty()) return;
  if (!read.missing.empty()) {
    NullTerminal terminal;
    NullLog log;
    setup::SetUpDataFiles(terminal, log);
  }
  std::map<int32_t, const NoteRecord*> day_notes;
  for (const DayNote& d : read.day_notes) day_notes[d.record] = &d.note;
  CheckNotes(
      notes::kAppointmentFile, read.note_count, changes.notes,
      [&](int32_t n) -> std::optional<NoteRecord> {
        const auto it = day_notes.find(n);
        if (it == day_notes.end()) return std::nullopt;
        return *it->second;
      },
      read.free_notes);
  CheckNotes(notes::kReminderFile, read.reminder_count, changes.reminders,
             [&](int32_t n) -> std::optional<NoteRecord> {
               return read.reminders.at(static_cast<size_t>(n));
             },
             {});
  CheckCards(read.card_count, changes.cards);

  WriteNotes(notes::kAppointmentFile, changes.notes);
  WriteNotes(notes::kReminderFile, changes.reminders);
  if (!changes.cards.empty()) {
    PhonebookFile f;
    f.OpenPhonebook();
    for (const auto& [n, card] : changes.cards) {
      f.PhoneBuffer = card;
      f.WritePhoneRecord(n);
    }
    f.ClosePhonebook();
  }
  if (changes.alarms) alarms::WriteAlarms(*changes.alarms);
}

}  // namespace pw::interchange
