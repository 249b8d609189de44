// pwconvert: the suite's data in and out as iCalendar, vCard and CSV, from the command line.
#pragma once

#include <ostream>

namespace pw::interchange {

// Runs the command line; returns the exit code: 0 done, 1 bad input or a file that could not
// be read or written (an import then writes nothing), 2 bad usage.
int RunPwconvert(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace pw::interchange
