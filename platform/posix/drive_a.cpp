#include "platform/drive_a.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/configuration.h"
#include "platform/folders.h"

namespace pw::platform {
namespace {

// The folder on a removable medium that the copies go into.
constexpr const char* kBackupFolderName = "planwick-backup";

// The media mounted in the roots: the folders in them the user may write into, as the desktop
// makes one for each medium it mounts for the user. A file, a link, or a folder the user cannot
// write into (another user's medium, one mounted read-only) is no medium; a folder reached
// through two roots (one root a link to the other) counts once.
std::vector<std::string> MountedMedia(const std::vector<std::string>& roots) {
  std::vector<std::string> media;
  std::vector<std::pair<dev_t, ino_t>> seen;
  for (const std::string& root : roots) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(root, entries)) continue;
    for (const FolderEntry& entry : entries) {
      const std::string path = root + "/" + entry.name;
      struct stat st {};
      if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
      if (access(path.c_str(), W_OK | X_OK) != 0) continue;
      const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
      if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
      seen.push_back(id);
      media.push_back(path);
    }
  }
  return media;
}

// The backup folder on the one medium mounted, made for the user alone when missing.
std::optional<std::string> MediumFolder(const std::vector<std::string>& roots) {
  const std::vector<std::string> media = MountedMedia(roots);
  if (media.size() != 1) return std::nullopt;
  const std::string dir = media.front() + "/" + kBackupFolderName;
  // Made for the user alone, the umask notwithstanding; a file system without modes keeps its
  // own.
  if (!MakeFolders(dir)) return std::nullopt;
  return dir;
}

}  // namespace

std::optional<std::string> DriveADirectory(const Configuration& config) {
  if (config.drive_a.empty()) return MediumFolder(config.media_roots);
  // The copies on it are the user's alone, as the folder they come from.
  if (!MakeFolders(config.drive_a)) return std::nullopt;
  return config.drive_a;
}

}  // namespace pw::platform
