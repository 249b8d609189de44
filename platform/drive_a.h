// Drive A:, the backup disk: a directory, PLANWICK_DRIVE_A or by default
// ${XDG_DATA_HOME:-~/.local/share}/planwick/drive-a (the configuration's drive_a).
#pragma once

#include <optional>
#include <string>

namespace pw::platform {

struct Configuration;

// The directory, made when missing; nullopt when it cannot be had.
std::optional<std::string> DriveADirectory(const Configuration& config);

}  // namespace pw::platform
