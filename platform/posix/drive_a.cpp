#include "platform/drive_a.h"

#include <filesystem>

#include "platform/configuration.h"

namespace pw::platform {

std::optional<std::string> DriveADirectory(const Configuration& config) {
  if (config.drive_a.empty()) return std::nullopt;
  const std::filesystem::path dir = config.drive_a;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) return std::nullopt;
  return dir.string();
}

}  // namespace pw::platform
