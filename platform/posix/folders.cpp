/*
 * Lists, makes, checks and removes folders and files through direct POSIX calls, reporting failure
 * by return value rather than by exception. MakeFolders builds a path by calling MakeFolder on
 * each leading part. The functions share only the process's current folder, which EnterFolder
 * changes and against which relative paths resolve.
 */
#include "platform/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace pw::platform {
namespace {

FileKind KindOf(unsigned char type) {
  switch (type) {
    case DT_REG:
      return FileKind::kRegular;
    case DT_DIR:
      return FileKind::kFolder;
    case DT_LNK:
      return FileKind::kLink;
    case DT_FIFO:
      return FileKind::kFifo;
    case DT_CHR:
      return FileKind::kCharDevice;
    case DT_BLK:
      return FileKind::kBlockDevice;
    // Some file systems do not fill in the type, so a caller that needs it must stat the entry.
    case DT_UNKNOWN:
      return FileKind::kUnknown;
    default:
      return FileKind::kOther;
  }
}

}  // namespace

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* e = readdir(dir)) {
    // The name lies in readdir's buffer, which the next call may overwrite, so the entry gets its
    // own copy.
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back(FolderEntry{std::string(name), KindOf(e->d_type)});
  }
  closedir(dir);
  return true;
}

bool MakeFolder(const std::string& path, unsigned mode) {
  // Anything already at the path counts as success and keeps its mode, even a plain file;
  // MakeFolders checks for that at the end.
  if (mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) return errno == EEXIST;
  // The umask may have taken from the mode: set it on the folder just made, never through a
  // link that took its place.
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_uid == geteuid()) fchmod(fd, static_cast<mode_t>(mode));
    close(fd);
  }
  return true;
}

bool MakeFolders(const std::string& path, unsigned mode) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    // For "a//b" the parts are "a", "a/" and "a//b"; the one ending in a slash is skipped, as its
    // folder was just made.
    if (!part.empty() && part.back() != '/' && !MakeFolder(part, mode)) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

bool IsPrivateFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Checking the open descriptor ties the answer to one folder, even if the name is changed
  // meanwhile.
  const bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
                  (st.st_mode & 077) == 0;
  close(fd);
  return ok;
}

bool RemoveFile(const std::string& path) {
  return unlink(path.c_str()) == 0;
}

std::optional<std::string> CurrentFolder() {
  char here[PATH_MAX];
  if (getcwd(here, sizeof here) == nullptr) return std::nullopt;
  return std::string(here);
}

bool EnterFolder(const std::string& path) {
  return chdir(path.c_str()) == 0;
}

std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  // readlink adds no terminating zero, so the length comes from its result.
  const std::string exe(path, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : exe.substr(0, slash);
}

}  // namespace pw::platform
