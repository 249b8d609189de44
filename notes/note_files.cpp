/*
 * Moves single records between NoteBuffer and the open file, converting to and from
 * NoteRecord::kSize bytes on the way.
 */
#include "notes/note_files.h"

#include <array>

namespace pw::notes {

void NoteFiles::OpenNoteFile(const std::string& name) {
  file.Open(name);
}

void NoteFiles::CountNoteRecords() {
  if (const auto count = file.Count()) NoteRecordCount = *count;
}

void NoteFiles::ReadNoteRecord(int32_t n) {
  std::array<uint8_t, NoteRecord::kSize> bytes;
  // After a failed read the buffer still holds its earlier record, so callers check IoResult
  // first.
  if (file.Read(n, bytes)) NoteBuffer.FromBytes(bytes);
}

void NoteFiles::WriteNoteRecord(int32_t n) {
  std::array<uint8_t, NoteRecord::kSize> bytes;
  NoteBuffer.ToBytes(bytes);
  file.Write(n, bytes);
}

void NoteFiles::AppendNoteRecord() {
  std::array<uint8_t, NoteRecord::kSize> bytes;
  NoteBuffer.ToBytes(bytes);
  file.Append(bytes);
}

void NoteFiles::CloseNoteFile() {
  file.Close();
}

}  // namespace pw::notes
