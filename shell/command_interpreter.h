// The command interpreter planwick hands its commands to: "copy PATTERN A:\" is done here,
// with the messages a DOS user knows, written as console text; anything else goes to
// /bin/sh -c.
#pragma once

#include <string>

#include "screenkit/kit.h"

namespace pw::shell {

void RunCommand(screenkit::Kit& kit, const std::string& command_line);

// Whether a file name matches a DOS wildcard pattern ("*.DAT", "H?NOTE.*"), case-blind.
bool MatchesPattern(const std::string& name, const std::string& pattern);

}  // namespace pw::shell
