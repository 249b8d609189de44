// Starting another program and waiting for it, as DOS finds and runs programs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/configuration.h"

namespace pw::platform {

// The file a DOS-style program name stands for. Blanks are dropped and "\" counts as "/".
// A name with a directory part is looked for there only, otherwise in the current directory,
// then in the folder of the running program (where the suite's programs are kept together) and
// then in each directory of PATH. In each directory a name without extension is tried as
// .COM, then .EXE, then .BAT; names match case-blind; and a name "X.EXE" or "X.COM" (or "X"
// tried as one of them) also finds an executable file plain "X". PATH is the configuration's;
// without one, as in a test's call, the environment's as it is now.
std::optional<std::string> FindProgram(const std::string& name,
                                       const Configuration& config = Configuration::Read());

// Splits a command tail on blanks into arguments; no shell sees it.
std::vector<std::string> SplitTail(const std::string& tail);

// Runs the program with the tail's arguments and waits for it. Its environment is the
// configuration's (Configuration::ChildEnvironment) with `env` set over it. A .BAT file runs
// through /bin/sh. Returns its exit code, or nullopt when it could not be found or started. A
// program holding the data folder hands its lock to the program for as long as it runs
// (platform/folder_lock.h).
std::optional<int> StartProgram(const std::string& name, const std::string& tail,
                                const Environment& env = {},
                                const Configuration& config = Configuration::Read());

// Runs an executable by path with arguments and waits; nullopt when it could not start. The
// data folder's lock is not handed on.
std::optional<int> RunAndWait(const std::string& path, const std::vector<std::string>& args,
                              const Environment& env = {},
                              const Configuration& config = Configuration::Read());

}  // namespace pw::platform
