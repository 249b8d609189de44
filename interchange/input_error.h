// Input that cannot be taken: the reader names the line, the caller the file.
#pragma once

#include <string>

namespace pw::interchange {

struct InputError {
  int line = 0;  // from 1; 0 when the fault is the file's as a whole
  std::string message;
};

// The longest text a property or field may carry. Nothing the suite keeps is longer than a
// note's 1500 cells, so a longer text is taken for a damaged file, not cut.
inline constexpr size_t kMaxTextLength = 4096;

}  // namespace pw::interchange
