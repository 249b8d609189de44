// Temp.dat, whose two lines are the command tails of the information bank and the lists.
#include <string_view>

#include "fuzz/fuzz_kit.h"
#include "fuzz/fuzz_target.h"
#include "platform/dos_error.h"
#include "shell/temp_file.h"

PW_FUZZ_TARGET(temp_file) {
  pw::fuzz::EnterWorkFolder();
  pw::fuzz::PutFile(pw::shell::kTempFileName,
                    std::string_view(reinterpret_cast<const char*>(data), size));
  for (const int line : {1, 2}) {
    const std::string tail = pw::shell::ReadTempLine(line);
    if (tail.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  }
  return 0;
}
