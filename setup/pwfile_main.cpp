// Pwfile: the data file set-up program, run by planwick at every start.
#include <string>

#include "platform/configuration.h"
#include "platform/dos_error.h"
#include "platform/folder_lock.h"
#include "platform/posix/terminal.h"
#include "platform/posix/text_log.h"
#include "setup/data_files.h"

int main() {
  const auto config = pw::platform::Configuration::Read();
  if (!pw::platform::HoldDataFolder(config)) return 1;
  pw::platform::StdioTerminal terminal;
  pw::platform::FileTextLog log(config.text_log);
  try {
    pw::setup::SetUpDataFiles(terminal, log);
  } catch (const pw::platform::RuntimeError& error) {
    terminal.Write("Runtime error " + std::to_string(error.code) + "\r\n");
    return error.code;
  }
  return 0;
}
