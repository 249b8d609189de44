// File names as DOS treats them: the data files live in the current directory and their names
// are matched without regard to case.
#pragma once

#include <string>

namespace pw::platform {

// The path of the directory entry whose name equals `name` case-blind (an exact match wins);
// `name` itself when there is none, so that a new file gets the spelling the program uses.
// A name with a directory part is matched in that directory.
std::string FindFile(const std::string& name);

}  // namespace pw::platform
