// Where an export goes: a file replaced whole (written beside the old one and renamed over
// it), standard output for "-", a FIFO or a device, or a vdir, a folder of one file per item
// named by its UID.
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

// Writes `text` to the output name: "-" is standard output; a FIFO or a character device is
// written as it stands; a regular file or a new name is made anew (written beside it under a
// fresh name, synced and renamed into place, keeping the old file's permissions); a symbolic
// link is followed and the file it leads to is made anew in that file's own folder. A folder
// or any other kind of file is refused. A folder of the name that is missing is made first.
// Throws OutputError.
void WriteOutput(const std::string& path, std::string_view text);

struct VdirItem {
  std::string uid;
  std::string text;
};

struct VdirCounts {
  int written = 0, removed = 0, unchanged = 0, foreign = 0;
};

// Brings the folder (made when missing) in step with the items: a file whose content changed
// is rewritten as WriteOutput makes a file (for iCalendar the DTSTAMP lines do not count as
// content), one that did not is left alone, and our own files (named by a UID of pwconvert's)
// of items that are gone are removed. A FIFO, a device or a folder at an item's name is
// refused. Files of other programs are left as they are and counted. Throws OutputError.
VdirCounts SyncVdir(const std::string& folder, std::string_view extension,
                    const std::vector<VdirItem>& items);

}  // namespace pw::interchange
