// Starting another program and waiting for it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pw::platform {

// The file a DOS-style program name stands for: a name with a directory part is looked for
// there only, otherwise in the current directory and then in each directory of PATH; names
// match case-blind, and "X.EXE" or "X.COM" also finds an executable file "X".
std::optional<std::string> FindProgram(const std::string& name);

// Splits a command tail on blanks into arguments; no shell sees it.
std::vector<std::string> SplitTail(const std::string& tail);

// Runs the program with the tail's arguments and the extra environment, and waits for it.
// Returns its exit code, or nullopt when it could not be found or started.
std::optional<int> StartProgram(const std::string& name, const std::string& tail,
                                const std::vector<std::pair<std::string, std::string>>& env = {});

}  // namespace pw::platform
