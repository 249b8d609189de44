// Label files: a label design as a DOS text file of eight lines, each ending in CR LF, named
// as the user typed it with ".LBL" added, in the current directory. Names are matched
// without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "labeler/labeler.h"

namespace pw::labeler {

inline constexpr char kLabelExtension[] = ".LBL";
// Of each line of a label file this much is read; the rest of the line is passed over.
inline constexpr size_t kLabelTextMax = 255;
inline constexpr size_t kMaxListedLabels = 24;

// True when a typed name can name a label file: one in the current directory only. Empty
// names, ".", "..", and names holding "/" or a NUL name no label file.
bool IsLabelName(std::string_view typed);

// The label files of the current directory without their extension: regular files (or links
// the file layer follows to one) whose names end in ".LBL" in any case, in name order, at
// most 24.
std::vector<std::string> ListLabelFiles();

// The design in `file_name`; nothing when it cannot be opened as a regular file. Lines missing
// at the end read as empty texts. Throws platform::RuntimeError when a read fails or the file
// cannot be read whole (its lines do not end within platform::kPassOverMaxBytes of data).
std::optional<LabelDesign> ReadLabelFile(const std::string& file_name);

// Writes the design to `file_name`, beside the old file and then renamed over it (a new name
// appears only with the whole design in it); false when the file cannot be created or
// written over (nothing is written then). Throws platform::RuntimeError when the writing
// fails, the old file then staying as it was and a new name staying free.
bool WriteLabelFile(const std::string& file_name, const LabelDesign& design);

}  // namespace pw::labeler
