// labeler: composes, stores and prints address labels.
#include "labeler/labeler.h"
#include "platform/configuration.h"
#include "platform/folder_lock.h"
#include "platform/program_help.h"
#include "screenkit/screen.h"

namespace {

constexpr const char* kUsage =
    "Usage: labeler\n"
    "The label printer of BUSINESS PLANWICK 6.0: composes, stores (NAME.LBL in the current\n"
    "directory) and prints address labels, in a window.\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  // A help or version request is answered here, before the configuration is read and the data
  // folder held, and the answer is the exit status.
  if (const auto answer = pw::platform::AnswerHelpOrVersion(argc, argv, "labeler", kUsage))
    return *answer;
  const auto config = pw::platform::Configuration::Read();
  // A data folder that cannot be held ends the program with status 1, and RunLabeler is not
  // started.
  if (!pw::platform::HoldDataFolder(config)) return 1;
  return pw::screenkit::RunGraphicalProgram(config, pw::labeler::LabelerKit(),
                                            pw::labeler::RunLabeler);
}
