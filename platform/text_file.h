// Whole text files rewritten safely: the new text goes beside the old file under a fresh name
// and is renamed over it, so a crash or a full disk never leaves a half-written file, and
// nothing planted at the new name is followed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pw::platform {

// What ReadTextFile reads at most; the rest of a longer file is not looked at.
inline constexpr size_t kTextFileMaxBytes = 16 * 1024 * 1024;

// Writes `content` to `name` (matched case-blind in its directory); throws RuntimeError.
void ReplaceTextFile(const std::string& name, std::string_view content);

// Reads a whole file (matched case-blind), at most kTextFileMaxBytes of it; throws
// RuntimeError when it cannot be read. Only a regular file is read: a FIFO, a device or a
// folder of that name gives "access denied".
std::string ReadTextFile(const std::string& name);
// The same with a bound of one's own.
std::string ReadTextFile(const std::string& name, size_t max_bytes);

}  // namespace pw::platform
