// Where an export goes: a file replaced whole (written beside the old one and renamed over
// it), standard output for "-", or a vdir, a folder of one file per item named by its UID.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pw::interchange {

struct OutputError {
  std::string path;
  std::string message;
};

// Makes the folder and every folder above it that is missing, as mkdir -p does. Throws
// OutputError with a sentence that says which folder could not be made and why.
void MakeFolders(const std::string& path);

// Replaces the file, making its folder first when missing. Throws OutputError.
void WriteOutput(const std::string& path, std::string_view text);

struct VdirItem {
  std::string uid;
  std::string text;
};

struct VdirCounts {
  int written = 0, removed = 0, unchanged = 0, foreign = 0;
};

// Brings the folder (made when missing) in step with the items: a file whose content changed
// is rewritten (for iCalendar the DTSTAMP lines do not count as content), one that did not is
// left alone, and our own files (named by a UID of pwconvert's) of items that are gone are
// removed. Files of other programs are left as they are and counted. Throws OutputError.
VdirCounts SyncVdir(const std::string& folder, std::string_view extension,
                    const std::vector<VdirItem>& items);

}  // namespace pw::interchange
