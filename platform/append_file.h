// Text files that grow by whole lines, such as a log: a line is added in one append, so that a
// crash or a full disk leaves the file with the whole line or without it, never half of it.
#pragma once

#include <string>
#include <string_view>

namespace pw::platform {

// Creates `name` (matched case-blind) holding `content` when there is no such file; a file that
// is there, readable or not, is left as it is. Throws RuntimeError.
void CreateTextFileIfMissing(const std::string& name, std::string_view content);

// Appends `text` to the regular file `name` (matched case-blind) and syncs it; when the disk
// takes only part, the file is cut back to its old end. Throws RuntimeError.
void AppendTextFile(const std::string& name, std::string_view text);

}  // namespace pw::platform
