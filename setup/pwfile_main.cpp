// Pwfile: the data file set-up program, run by planwick at every start.
#include <cstdlib>
#include <string>

#include "platform/dos_error.h"
#include "platform/folder_lock.h"
#include "platform/posix/terminal.h"
#include "platform/posix/text_log.h"
#include "setup/data_files.h"

int main() {
  if (!pw::platform::HoldDataFolder()) return 1;
  pw::platform::StdioTerminal terminal;
  const char* log_path = std::getenv("PLANWICK_TEXTLOG");
  pw::platform::FileTextLog log(log_path != nullptr ? log_path : "");
  try {
    pw::setup::SetUpDataFiles(terminal, log);
  } catch (const pw::platform::RuntimeError& error) {
    terminal.Write("Runtime error " + std::to_string(error.code) + "\r\n");
    return error.code;
  }
  return 0;
}
