// What planwick keeps of its notes between screens: the note files with their one record
// buffer, the calendar's table of day keys and the day-note clipboard.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "notes/note_files.h"
#include "notes/note_record.h"

namespace pw::notes {

// How much of a heading the calendar keeps as a day key.
inline constexpr size_t kDayKeyLength = 10;

struct NotesState {
  NoteFiles files;  // files.NoteBuffer is the shared note record buffer
  // The first 10 characters of the heading of each record of HAPPOINT.DAT, by record number,
  // kept only for the records whose heading is not empty: a free record has no key, and so
  // the table costs memory for the notes alone, however large the file.
  std::map<int32_t, std::string> DayKeyTable;
  // The text cells a Cut took, for a Paste on another day; all 0 until the first Cut.
  std::array<uint8_t, NoteRecord::kBodyCells> NoteClipboard{};
};

}  // namespace pw::notes
