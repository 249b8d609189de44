// The note record files of planwick (day notes, the free note, the reminders) and the one
// record buffer through which every access to them passes. A screen operation opens a file,
// reads or writes one record or loops over them, and closes it again.
#pragma once

#include <cstdint>
#include <string>

#include "notes/note_record.h"
#include "platform/record_file.h"

namespace pw::notes {

// The names as the screens spell them; any spelling finds the file, as on DOS.
inline constexpr const char* kAppointmentFile = "HAPPOINT.DAT";
inline constexpr const char* kNoteFile = "Hnote.dat";
inline constexpr const char* kReminderFile = "HREMIND.DAT";

struct NoteFiles {
  // Every read fills it, every write stores it; it keeps its content between screens.
  NoteRecord NoteBuffer;
  // Records of the file counted last.
  int32_t NoteRecordCount = 0;

  // Opens an existing note file; never creates one. A failed open shows only in the
  // operations that follow. Throws platform::RuntimeError when the size of the opened file
  // cannot be had. With platform::Access::kRead the file is only read.
  void OpenNoteFile(const std::string& name,
                    platform::Access access = platform::Access::kReadWrite) {
    file.Open(name, access);
  }
  // Sets NoteRecordCount to the whole records in the file; on failure it keeps its value and
  // the failure is pending.
  void CountNoteRecords() { file.CountInto(NoteRecordCount); }
  // Reads record n into NoteBuffer; on failure NoteBuffer is unchanged and the failure is
  // pending.
  void ReadNoteRecord(int32_t n) { file.ReadInto(n, NoteBuffer); }
  // Writes NoteBuffer as record n (n equal to the count appends); throws
  // platform::RuntimeError on any failure.
  void WriteNoteRecord(int32_t n) { file.WriteFrom(n, NoteBuffer); }
  // Writes NoteBuffer as a new last record; a failure cuts the file back to its whole records
  // and ends the program with the run-time error, so that the user knows the note was not kept.
  void AppendNoteRecord() { file.AppendFrom(NoteBuffer); }
  void CloseNoteFile() { file.Close(); }
  // The first record from n on that may hold anything: the records a sparse file keeps as a
  // hole are all zero, so a search for a heading passes over them.
  int32_t NextDataRecord(int32_t n) { return file.NextDataRecord(n); }
  // The pending DOS error number of the last failed operation (0 = none); asking clears it.
  int IoResult() { return file.IoResult(); }

  platform::RecordFileOf<NoteRecord> file;
};

}  // namespace pw::notes
