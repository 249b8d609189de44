/*
 * Writes Temp.dat with its two fixed tails and reads one back by line number.
 */
#include "shell/temp_file.h"

#include "platform/text_file.h"

namespace pw::shell {

void WriteTempFile() {
  platform::ReplaceTextFile(kTempFileName, "INFO.INF 4\r\nTODO.LST\r\n");
}

std::string ReadTempLine(int line) {
  const std::string text = platform::ReadTextFile(kTempFileName);
  size_t start = 0;
  for (int n = 1; n < line && start != std::string::npos; ++n) {
    start = text.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos || start >= text.size()) return {};
  size_t end = text.find_first_of("\r\n\x1a", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace pw::shell
