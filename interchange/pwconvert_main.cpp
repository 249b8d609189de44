// pwconvert: the suite's data in and out as iCalendar, vCard and CSV. The agenda runs here;
// export, import, sync and merge run in the interchange module, opened from the program's own
// folder only when one of them is asked for, so that the agenda never loads libical.
#include <iostream>
#include <memory>
#include <string>

#include "interchange/pwconvert.h"
#include "platform/folders.h"
#include "platform/posix/shared_library.h"

namespace {

struct ConversionsApi {
  PW_CONVERSIONS_FUNCTIONS(PW_LIBRARY_ENTRY)
};

// What the shell answers for a program it cannot run, and the dynamic loader for a library
// missing at the start: the installation is not whole.
constexpr int kMissingPart = 127;

std::unique_ptr<ConversionsApi> OpenConversions(std::string& why) {
  const std::string module =
      pw::platform::ProgramFolder() + "/" + pw::interchange::kConversionsModule;
  return pw::platform::LoadLibraryApi<ConversionsApi>(
      module.c_str(), why,
      [](const pw::platform::SharedLibrary& library, ConversionsApi& api, std::string& missing) {
        return PW_CONVERSIONS_FUNCTIONS(PW_LIBRARY_FIND) true;
      });
}

}  // namespace

int main(int argc, char** argv) {
  return pw::interchange::RunPwconvert(
      argc, argv, std::cout, std::cerr,
      [&](pw::interchange::Pwconvert& p, const pw::platform::Configuration&, std::ostream& out,
          std::ostream& err) {
        std::string why;
        const std::unique_ptr<ConversionsApi> conversions = OpenConversions(why);
        if (conversions == nullptr) {
          err << why << "\npwconvert: " << p.command
              << " cannot be done without it (the agenda can); reinstall planwick\n";
          return kMissingPart;
        }
        out.flush();
        return conversions->pw_pwconvert_main(argc, argv);
      });
}
