// Whole text files rewritten safely: the new text goes beside the old file and is renamed over
// it, so a crash or a full disk never leaves a half-written file.
#pragma once

#include <string>
#include <string_view>

namespace pw::platform {

// Writes `content` to `name` (matched case-blind in its directory); throws RuntimeError.
void ReplaceTextFile(const std::string& name, std::string_view content);

// Reads a whole file (matched case-blind); throws RuntimeError when it cannot be read.
std::string ReadTextFile(const std::string& name);

}  // namespace pw::platform
