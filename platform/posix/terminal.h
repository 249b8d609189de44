// The terminal the program was started from: standard output and input.
#pragma once

#include "platform/platform.h"

namespace pw::platform {

class StdioTerminal : public Terminal {
 public:
  void Write(std::string_view text) override;
  void GotoXY(int col, int row) override;
  std::string ReadLine() override;
};

}  // namespace pw::platform
