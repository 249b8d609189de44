#include <cstdlib>
#include <filesystem>

#include "platform/drive_a.h"

namespace pw::platform {

std::optional<std::string> DriveADirectory() {
  std::filesystem::path dir;
  if (const char* set = std::getenv("PLANWICK_DRIVE_A"); set != nullptr && *set != '\0') {
    dir = set;
  } else if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
    dir = std::filesystem::path(data) / "planwick" / "drive-a";
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    dir = std::filesystem::path(home) / ".local" / "share" / "planwick" / "drive-a";
  } else {
    return std::nullopt;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) return std::nullopt;
  return dir.string();
}

}  // namespace pw::platform
