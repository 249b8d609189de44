// Drive A:, the backup disk. PLANWICK_DRIVE_A names a folder for it (the configuration's
// drive_a). Without it drive A: is the removable medium the desktop has mounted for the user, a
// folder in one of the configuration's media_roots, and the copies go into the folder
// planwick-backup on it. No medium mounted, or more than one, is a drive without a disk.
#pragma once

#include <optional>
#include <string>

namespace pw::platform {

struct Configuration;

// The directory, made when missing (on a medium only the user may enter it); nullopt when there
// is no disk in the drive or the directory cannot be had.
std::optional<std::string> DriveADirectory(const Configuration& config);

}  // namespace pw::platform
