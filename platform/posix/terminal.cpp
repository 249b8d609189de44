#include "platform/posix/terminal.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace pw::platform {

void StdioTerminal::Write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void StdioTerminal::GotoXY(int col, int row) {
  std::printf("\x1b[%d;%dH", row, col);
  std::fflush(stdout);
}

std::string StdioTerminal::ReadLine() {
  std::string line;
  if (!std::getline(std::cin, line)) return {};
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace pw::platform
