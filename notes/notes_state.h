// What planwick keeps of its notes between screens: the note files with their one record
// buffer, the calendar's table of day keys and the day-note clipboard.
#pragma once

#include "notes/note_files.h"

namespace pw::notes {

struct NotesState {
  NoteFiles files;  // files.NoteBuffer is the shared note record buffer
};

}  // namespace pw::notes
