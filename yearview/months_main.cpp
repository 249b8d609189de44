// months: the year view.
#include "platform/program_help.h"
#include "screenkit/screen.h"
#include "yearview/year_view.h"

namespace {

constexpr const char* kUsage =
    "Usage: months\n"
    "The year view of BUSINESS PLANWICK 6.0: the twelve months of a year, in a window. planwick\n"
    "starts it from its menus; it reads HELP.DAT and the settings of the current directory.\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  // Help and version requests are answered before any graphics start; a set answer becomes the
  // exit code.
  if (const auto answer = pw::platform::AnswerHelpOrVersion(argc, argv, "months", kUsage))
    return *answer;
  // The kit variant is passed in first, and the lambda gets the finished Kit to run the event loop
  // on.
  return pw::screenkit::RunGraphicalProgram(
      pw::yearview::YearViewKit(), [](pw::screenkit::Kit& kit) { pw::yearview::RunYearView(kit); });
}
