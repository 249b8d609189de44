// A printer that is always ready and keeps every byte it is sent, for tests of what a print
// command writes.
#pragma once

#include <string>
#include <string_view>

#include "platform/printer.h"

namespace pw::testing {

class KeepingPrinter : public platform::Printer {
 public:
  explicit KeepingPrinter(std::string* received) : received_(received) {}
  bool Ready() override { return true; }
  void Write(std::string_view text) override { *received_ += text; }
  void Flush() override {}

 private:
  std::string* received_;
};

}  // namespace pw::testing
