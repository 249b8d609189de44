// The terminal the program was started from: standard output and input.
#pragma once

#include <string>

#include "platform/platform.h"

namespace pw::platform {

class StdioTerminal : public Terminal {
 public:
  void Write(std::string_view text) override;
  void GotoXY(int col, int row) override;
  std::string ReadLine() override;
  bool InputReady(int timeout_ms) override;
  bool InputEnded() const override { return ended_ && pending_.empty(); }

 private:
  // Reads what standard input has; false once it has ended.
  bool Fill();

  std::string pending_;  // read from standard input, not yet taken as lines
  bool ended_ = false;
};

}  // namespace pw::platform
