// Pwfile: makes every missing data file of the suite in the current directory, with its
// first content, and the default settings file. Files that are there are left untouched.
#pragma once

#include "platform/platform.h"

namespace pw::setup {

// Checks the files in their fixed order and creates each missing one, writing the
// step's message (if it has one) at column 30, row 10 of the text screen. Throws
// platform::RuntimeError when a file cannot be made whole (it is then not made at all);
// the files made before stay.
void SetUpDataFiles(platform::Terminal& terminal, platform::TextLog& log);

}  // namespace pw::setup
