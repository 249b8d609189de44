// pwconvert: the suite's data in and out as iCalendar, vCard and CSV, from the command line.
//
// The command line and the agenda are the program's own; the commands that read or write
// calendars and cards (export, import, sync, merge) need libical and are run through a
// Conversions, so that the program itself is linked without it and an agenda starts without
// loading it (pwconvert_main.cpp finds them in the interchange module in the program's folder).
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "interchange/dates.h"
#include "interchange/export.h"
#include "platform/configuration.h"

namespace pw::interchange {

// The options and arguments of one run.
struct Pwconvert {
  std::string command;
  std::string dir;  // empty: the suite's default data folder
  bool dir_given = false;
  std::optional<Date> from;
  std::optional<int> days;
  ExportTargets targets;
  std::vector<std::string> inputs;
  bool dry_run = false;
  bool help = false, version = false;
};

// Runs export, import, sync or merge from a command line found good; returns the exit code,
// or throws the errors RunPwconvert reports.
using Conversions = std::function<int(Pwconvert& p, const platform::Configuration& config,
                                      std::ostream& out, std::ostream& err)>;

// Runs the command line; returns the exit code: 0 done, 1 bad input or a file that could not
// be read or written (an import then writes nothing), 2 bad usage, 75 the data folder is
// taken. The usage, --help, --version and the agenda are answered here, the other commands
// through `conversions`.
int RunPwconvert(int argc, char** argv, std::ostream& out, std::ostream& err,
                 const Conversions& conversions);

// export, import, sync and merge, in this process (interchange/conversions.cpp).
int RunConversions(Pwconvert& p, const platform::Configuration& config, std::ostream& out,
                   std::ostream& err);

// The interchange module: a shared object holding RunConversions, in a folder of its own under
// the program's (a shared object right in lib/planwick would have the package run ldconfig),
// which pwconvert opens when a command needs it. Its one entry runs a whole command line in it.
inline constexpr const char* kConversionsModule = "modules/pwconvert-conversions.so";
#define PW_CONVERSIONS_FUNCTIONS(X) X(pw_pwconvert_main)

// Makes the paths of `p` absolute from the folder pwconvert was started in, makes the folders
// that an import or a sync writes, and enters the data folder. Throws DataError.
void EnterDataDirectory(Pwconvert& p, const platform::Configuration& config);

}  // namespace pw::interchange

// The module's entry: RunPwconvert with RunConversions on the standard streams.
extern "C" int pw_pwconvert_main(int argc, char** argv);
