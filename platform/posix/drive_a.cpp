#include "platform/drive_a.h"

#include "platform/configuration.h"
#include "platform/folders.h"

namespace pw::platform {

std::optional<std::string> DriveADirectory(const Configuration& config) {
  if (config.drive_a.empty()) return std::nullopt;
  // The copies on it are the user's alone, as the folder they come from.
  if (!MakeFolders(config.drive_a)) return std::nullopt;
  return config.drive_a;
}

}  // namespace pw::platform
