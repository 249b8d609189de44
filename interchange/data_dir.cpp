#include "interchange/data_dir.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <span>

#include "notes/note_files.h"
#include "phonebook/phone_file.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/file_descriptor.h"
#include "platform/file_io.h"
#include "platform/file_status.h"
#include "screenkit/settings.h"
#include "setup/data_files.h"

namespace pw::interchange {
namespace {

using notes::NoteFiles;
using notes::NoteRecord;
using phonebook::PhonebookFile;
using phonebook::PhoneRecord;

bool Exists(const char* name) {
  return platform::StatusOf(platform::FindFile(name)).has_value();
}

void AddRun(Runs& runs, int32_t first, int32_t last) {
  if (!runs.empty() && runs.back().second + 1 == first) {
    runs.back().second = last;
  } else {
    runs.emplace_back(first, last);
  }
}

void AddToRuns(Runs& runs, int32_t n) {
  AddRun(runs, n, n);
}

[[noreturn]] void Unreadable(const char* name) {
  throw DataError{std::string(name) + " is there but cannot be read and written"};
}

// Opens a note file; false when it is missing.
bool OpenNotes(NoteFiles& f, const char* name, bool read_only = false) {
  try {
    f.OpenNoteFile(name, read_only ? platform::Access::kRead : platform::Access::kReadWrite);
  } catch (const platform::RuntimeError&) {
    Unreadable(name);
  }
  if (f.file.IsOpen()) return true;
  if (Exists(name)) Unreadable(name);
  return false;
}

// The records of a sparse file that lie in a hole are all zero: they are passed to `hole` as
// runs without being read, so that a huge file of few notes costs only what it holds.
constexpr int32_t kHoleStep = 64;

template <typename Read, typename Hole>
void ForEachRecord(platform::RecordFile& file, int32_t count, Read read, Hole hole) {
  int32_t n = 0;
  while (n < count) {
    const int32_t data = std::min(file.NextDataRecord(n), count);
    if (data > n) {
      hole(n, data - 1);
      n = data;
      continue;
    }
    for (const int32_t end = std::min(count, n + kHoleStep); n < end; ++n) read(n);
  }
}

// Reads the day notes of an open HAPPOINT.DAT: the records with a heading that `wanted` takes
// (every one when it is null) into `dir.day_notes`, and those without one into
// `dir.free_notes`. A record's heading is looked at before the rest is copied, so that an
// agenda of a few days over years of notes copies little more than their headings.
void ReadDayNotes(NoteFiles& f, DataDir& dir,
                  const std::function<bool(std::string_view heading)>& wanted) {
  const char* name = notes::kAppointmentFile;
  f.CountNoteRecords();
  if (f.IoResult() != 0) Unreadable(name);
  dir.note_count = f.NoteRecordCount;
  const auto unreadable = [&](int32_t n) {
    throw DataError{std::string(name) + ": record " + std::to_string(n) + " cannot be read"};
  };
  decltype(NoteRecord::Heading) heading;
  ForEachRecord(
      f.file, dir.note_count,
      [&](int32_t n) {
        if (!f.file.ReadStart(n, heading.bytes) || f.IoResult() != 0) unreadable(n);
        if (heading.Empty()) {
          AddToRuns(dir.free_notes, n);
        } else if (!wanted || wanted(heading.Text())) {
          f.ReadNoteRecord(n);
          if (f.IoResult() != 0) unreadable(n);
          dir.day_notes.push_back({n, f.NoteBuffer});
        }
      },
      [&](int32_t first, int32_t last) { AddRun(dir.free_notes, first, last); });
  f.CloseNoteFile();
}

void ReadNotes(DataDir& dir, const ReadWhat& what) {
  NoteFiles f;
  if (!OpenNotes(f, notes::kAppointmentFile, what.read_only)) {
    // As Pwfile makes it: two free records.
    dir.missing.emplace_back(notes::kAppointmentFile);
    dir.note_count = 2;
    dir.free_notes = {{0, 1}};
    return;
  }
  ReadDayNotes(f, dir, what.note_wanted);
}

void ReadReminders(DataDir& dir, bool read_only) {
  NoteFiles f;
  if (!OpenNotes(f, notes::kReminderFile, read_only)) {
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

template <typename Fn, typename Blank>
int32_t ReadAllCards(PhonebookFile& f, Fn fn, Blank blank) {
  f.CountPhoneRecords();
  if (f.IoResult() != 0) Unreadable(phonebook::kPhonebookFile);
  const int32_t count = f.PhoneRecordCount;
  ForEachRecord(
      f.file, count,
      [&](int32_t n) {
        f.ReadPhoneRecord(n);
        if (f.IoResult() != 0) {
          throw DataError{std::string(phonebook::kPhonebookFile) + ": card " +
                          std::to_string(n + 1) + " cannot be read"};
        }
        fn(n, f.PhoneBuffer);
      },
      blank);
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
  dir.card_count = ReadAllCards(
      f,
      [&](int32_t n, const PhoneRecord& card) {
        if (card.IsBlank()) {
          AddToRuns(dir.blank_cards, n);
        } else {
          dir.card_keys.insert(CardKey(card));
        }
      },
      [&](int32_t first, int32_t last) { AddRun(dir.blank_cards, first, last); });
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

void CheckCards(int32_t count, const std::map<int32_t, PackedCard>& writes,
                const std::map<int32_t, PackedCard>& read) {
  if (writes.empty()) return;
  PhonebookFile f;
  f.OpenPhonebook();
  f.CountPhoneRecords();
  if (f.IoResult() != 0 || f.PhoneRecordCount != count) Changed(phonebook::kPhonebookFile);
  for (const auto& [n, card] : writes) {
    if (n >= count) break;
    f.ReadPhoneRecord(n);
    if (f.IoResult() != 0) Changed(phonebook::kPhonebookFile);
    const auto was = read.find(n);
    if (was != read.end() ? !(f.PhoneBuffer == was->second.Record()) : !f.PhoneBuffer.IsBlank()) {
      Changed(phonebook::kPhonebookFile);
    }
  }
  f.ClosePhonebook();
}

// Up to this many records an import writes in place, each through the journal as the
// programs write it. More are written by making the file anew beside the old one with the
// records changed and added, and renaming it into place: the same bytes, but one sync in
// place of three a record.
constexpr size_t kInPlaceRecords = 32;
// A file larger than this is always written in place: making it anew would cost more.
constexpr uint64_t kLargestRewrite = uint64_t{256} << 20;

bool RewriteWhole(const char* name, size_t records) {
  if (records <= kInPlaceRecords) return false;
  const std::optional<platform::FileStatus> st = platform::StatusOf(platform::FindFile(name));
  return st && st->size <= kLargestRewrite;
}

// Reads exactly `out.size()` bytes at `offset`; throws RuntimeError when it cannot.
void ReadExactly(const platform::FileDescriptor& fd, std::span<uint8_t> out, int64_t offset) {
  const std::optional<size_t> got = platform::ReadAt(fd, out, offset);
  if (!got) platform::ThrowRuntimeError(errno);
  if (*got < out.size()) platform::ThrowRuntimeError(EIO);
}

// Makes the file anew: its records, with `bytes_of(n)` in place of each record n that is
// written, the new records after the whole ones; what lies behind the whole records stays
// when nothing is added.
template <typename Record, typename BytesOf>
void Rewrite(const char* name, size_t record_size, const std::map<int32_t, Record>& writes,
             BytesOf bytes_of) {
  const std::string path = platform::FindFile(name);
  const platform::FileDescriptor in = platform::OpenDataFile(path, platform::Access::kRead);
  if (!in.IsOpen()) platform::ThrowRuntimeError(errno);
  const std::optional<platform::FileStatus> st = platform::StatusOf(in);
  if (!st) platform::ThrowRuntimeError(errno);
  platform::NewFile out(path);
  const auto count = static_cast<int32_t>(static_cast<size_t>(st->size) / record_size);
  const int32_t block = static_cast<int32_t>(std::max<size_t>(1, (1u << 20) / record_size));
  std::vector<uint8_t> buffer;
  auto next = writes.begin();
  for (int32_t first = 0; first < count; first += block) {
    const int32_t n = std::min(block, count - first);
    buffer.resize(static_cast<size_t>(n) * record_size);
    ReadExactly(in, buffer, static_cast<int64_t>(first) * static_cast<int64_t>(record_size));
    for (; next != writes.end() && next->first < first + n; ++next) {
      bytes_of(next->second,
               std::span<uint8_t>(buffer).subspan(
                   static_cast<size_t>(next->first - first) * record_size, record_size));
    }
    out.Write(buffer);
  }
  buffer.resize(record_size);
  if (next == writes.end()) {
    const auto whole = static_cast<uint64_t>(count) * record_size;
    buffer.resize(static_cast<size_t>(st->size - whole));
    ReadExactly(in, buffer, static_cast<int64_t>(whole));
    out.Write(buffer);
  }
  // The new records go out a block at a time.
  std::vector<uint8_t> block_out;
  for (; next != writes.end(); ++next) {
    bytes_of(next->second, std::span<uint8_t>(buffer));
    block_out.insert(block_out.end(), buffer.begin(), buffer.end());
    if (block_out.size() >= (1u << 20)) {
      out.Write(block_out);
      block_out.clear();
    }
  }
  if (!block_out.empty()) out.Write(block_out);
  out.Replace();
}

void WriteNotes(const char* name, const std::map<int32_t, NoteRecord>& writes) {
  if (writes.empty()) return;
  if (RewriteWhole(name, writes.size())) {
    Rewrite(name, NoteRecord::kSize, writes, [](const NoteRecord& r, std::span<uint8_t> out) {
      r.ToBytes(out.first<NoteRecord::kSize>());
    });
    return;
  }
  NoteFiles f;
  f.OpenNoteFile(name);
  for (const auto& [n, record] : writes) {
    f.NoteBuffer = record;
    f.WriteNoteRecord(n);
  }
  f.CloseNoteFile();
}

void WriteCards(const std::map<int32_t, PackedCard>& writes) {
  if (writes.empty()) return;
  if (RewriteWhole(phonebook::kPhonebookFile, writes.size())) {
    Rewrite(phonebook::kPhonebookFile, PhoneRecord::kSize, writes,
            [](const PackedCard& card, std::span<uint8_t> out) {
              card.Record().ToBytes(out.first<PhoneRecord::kSize>());
            });
    return;
  }
  PhonebookFile f;
  f.OpenPhonebook();
  for (const auto& [n, card] : writes) {
    f.PhoneBuffer = card.Record();
    f.WritePhoneRecord(n);
  }
  f.ClosePhonebook();
}

}  // namespace

DataDir ReadDataDir(const ReadWhat& what) {
  DataDir dir;
  dir.style = StyleOf(screenkit::ReadSettingsFile("PWPLUS.CFG").PhonebookStyle);
  if (what.notes) ReadNotes(dir, what);
  if (what.reminders) ReadReminders(dir, what.read_only);
  if (what.alarms && !alarms::ReadAlarms(dir.alarms) && Exists(alarms::kAlarmFileName)) {
    Unreadable(alarms::kAlarmFileName);
  }
  if (what.card_index) ReadCardIndex(dir);
  return dir;
}

void ForEachCard(const std::function<void(int32_t, const PhoneRecord&)>& fn) {
  PhonebookFile f;
  if (!OpenCards(f)) return;
  ReadAllCards(
      f,
      [&](int32_t n, const PhoneRecord& card) {
        if (!card.IsBlank()) fn(n, card);
      },
      [](int32_t, int32_t) {});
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
  CheckCards(read.card_count, changes.cards, read.cards_read);

  if (changes.alarms) {
    alarms::AlarmTables now;
    if (alarms::ReadAlarms(now) && now != read.alarms) Changed(alarms::kAlarmFileName);
  }

  WriteNotes(notes::kAppointmentFile, changes.notes);
  WriteNotes(notes::kReminderFile, changes.reminders);
  WriteCards(changes.cards);
  if (changes.alarms) alarms::WriteAlarms(*changes.alarms);
}

}  // namespace pw::interchange
