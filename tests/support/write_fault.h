// The file layer's fault seam armed for the test program itself: while a WriteFault lives, the
// Nth writing call (open for writing, write, fsync, rename, close) of this process fails with
// the error named.
#pragma once

#include <errno.h>
#include <stdlib.h>

#include <string>

#include "platform/file_io.h"

namespace pw::testing {

class WriteFault {
 public:
  WriteFault(int n, const std::string& error) {
    const std::string text =
        std::string(program_invocation_short_name) + ":" + std::to_string(n) + ":" + error;
    setenv("PLANWICK_FAULT", text.c_str(), 1);
    platform::ResetFaultCount();
  }
  ~WriteFault() { unsetenv("PLANWICK_FAULT"); }
  WriteFault(const WriteFault&) = delete;
  WriteFault& operator=(const WriteFault&) = delete;
};

}  // namespace pw::testing
