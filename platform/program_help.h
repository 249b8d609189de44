// What every program of the suite answers to `--help` and `--version` given as its only
// argument: the usage or its name and version on standard output, exit code 0, before it reads
// a setting, takes its folder or opens a window. Any other command tail is the program's own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pw::platform {

// The suite's version, as its package names it.
inline constexpr std::string_view kSuiteVersion = "6.0.0";

// "NAME (BUSINESS PLANWICK 6.0 for Linux) VERSION" and a line end.
std::string VersionLine(std::string_view name);

// When the command line is NAME --help or NAME --version, prints the usage or the version
// line and returns the exit code (0, or 1 when standard output could not take it); otherwise
// nullopt, and the program goes on with its tail as before.
std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv, std::string_view name,
                                       std::string_view usage);

}  // namespace pw::platform
