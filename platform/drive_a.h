// Drive A:, the backup disk: a directory, PLANWICK_DRIVE_A or by default
// ${XDG_DATA_HOME:-~/.local/share}/planwick/drive-a.
#pragma once

#include <optional>
#include <string>

namespace pw::platform {

// The directory, made when missing; nullopt when it cannot be had.
std::optional<std::string> DriveADirectory();

}  // namespace pw::platform
