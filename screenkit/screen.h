// Entering and leaving graphics, the settings load, and the outer frame of every graphical
// program that makes sure the display is back in text mode however the program ends.
#pragma once

#include <functional>
#include <string_view>

#include "screenkit/kit.h"

namespace pw::screenkit {

// Enters graphics; returns only on success, otherwise reports and ends with exit code 1.
void OpenScreen(Kit& kit);
// Back to text mode; harmless when graphics are already closed.
void CloseScreen(Kit& kit);
// "WHAT: <graphics message>" on the console, then the end of the program with exit code 1.
[[noreturn]] void FatalError(Kit& kit, std::string_view what);

// Reads the settings file into kit.settings and takes the background pattern byte.
void LoadSettings(Kit& kit);

// The exit code of a program stopped by a fault of its own (the BSD "internal software error").
inline constexpr int kInternalErrorExit = 70;

// Runs a graphical program's body with a fresh platform and kit, which carry `config`. Returns
// the exit code: 0 at the normal end, the code of a Halt, N after "Runtime error N" for a
// run-time error, or kInternalErrorExit for an unexpected exception.
int RunGraphicalProgram(const platform::Configuration& config, const KitVariant& variant,
                        const std::function<void(Kit&)>& body);
// The same with the configuration of the environment as the run starts.
int RunGraphicalProgram(const KitVariant& variant, const std::function<void(Kit&)>& body);

}  // namespace pw::screenkit
