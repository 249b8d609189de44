// A vdir as the sync sees it: its .ics or .vcf files by name, read whole, and the files it
// writes, each made under a fresh name beside its place, synced and renamed into place.
// Properties of a file are changed in place: the lines of the one component that are
// rewritten change, every other byte of the file stays.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "interchange/content_lines.h"

namespace pw::interchange {

struct VdirFile {
  std::string text;
  uint64_t hash = 0;
};

// The files of the folder whose names end in `extension` and do not begin with ".", by name.
// A folder that is not there yet is made. Throws OutputError.
std::map<std::string, VdirFile> ReadVdirFolder(const std::string& folder,
                                               std::string_view extension);

// Puts `text` in the place of the file `name` of the folder; removes it. Throw
// platform::RuntimeError.
void PutVdirFile(const std::string& folder, const std::string& name, std::string_view text);
void RemoveVdirFile(const std::string& folder, const std::string& name);

// What becomes of one property line of the component being edited.
struct LineEdit {
  bool keep = true;         // its bytes stay
  std::string replacement;  // else these folded lines take its place (may be empty)
};

// Edits the first component named `component` (BEGIN:component, any case) that is not inside
// another of that name: `edit` sees each of its own property lines (not those of components
// inside it); `append` adds folded lines before its END. Lines outside it stay as they are.
std::string EditComponent(std::string_view text, std::string_view component,
                          const std::function<LineEdit(const ContentLine&)>& edit,
                          const std::function<void(std::string&)>& append);

// The UID of the first component with one, "" when none.
std::string FirstUid(std::string_view text);

}  // namespace pw::interchange
