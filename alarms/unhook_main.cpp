// unhook: takes the resident alarm out of memory. It prints nothing and always ends with 0.
#include "alarms/resident_hooks.h"
#include "platform/configuration.h"
#include "platform/program_help.h"

namespace {

constexpr const char* kUsage =
    "Usage: unhook\n"
    "Takes the resident alarm of BUSINESS PLANWICK 6.0 out of memory: the running alarm ends. It\n"
    "prints nothing and ends with exit code 0.\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  if (const auto answer = pw::platform::AnswerHelpOrVersion(argc, argv, "unhook", kUsage))
    return *answer;
  try {
    pw::alarms::Unhook(*pw::platform::OpenHandlerRegistry(pw::platform::Configuration::Read()));
  } catch (...) {
  }
  return 0;
}
