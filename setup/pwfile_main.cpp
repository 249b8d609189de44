// Pwfile: the data file set-up program, run by planwick at every start.
#include <string>

#include "platform/configuration.h"
#include "platform/dos_error.h"
#include "platform/folder_lock.h"
#include "platform/posix/terminal.h"
#include "platform/posix/text_log.h"
#include "platform/program_help.h"
#include "setup/data_files.h"

namespace {

constexpr const char* kUsage =
    "Usage: Pwfile\n"
    "Makes every data file of BUSINESS PLANWICK 6.0 that is missing in the current directory;\n"
    "planwick runs it at each start.\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before the configuration is read and the folder held, so help and version do not
  // depend on the data folder.
  if (const auto answer = pw::platform::AnswerHelpOrVersion(argc, argv, "Pwfile", kUsage))
    return *answer;
  const auto config = pw::platform::Configuration::Read();
  // The folder is held before the first file is checked, so when this fails no data file is tested
  // or created.
  if (!pw::platform::HoldDataFolder(config)) return 1;
  pw::platform::StdioTerminal terminal;
  pw::platform::FileTextLog log(config.text_log);
  try {
    pw::setup::SetUpDataFiles(terminal, log);
  } catch (const pw::platform::RuntimeError& error) {
    // The error number is both shown and returned: error 5 prints "Runtime error 5" and gives 5 as
    // the result of main.
    terminal.Write("Runtime error " + std::to_string(error.code) + "\r\n");
    return error.code;
  }
  return 0;
}
