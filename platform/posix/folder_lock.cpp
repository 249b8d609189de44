#include "platform/folder_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/file_io.h"

namespace pw::platform {
namespace {

// The lock belongs to the process as long as it runs, like its current folder.
int& LockDescriptor() {
  static int fd = -1;
  return fd;
}

bool IsCurrentFolder(int fd) {
  struct stat held {
  }, here{};
  return fstat(fd, &held) == 0 && stat(".", &here) == 0 && S_ISDIR(held.st_mode) &&
         held.st_dev == here.st_dev && held.st_ino == here.st_ino;
}

// The holder's descriptor handed down by the launcher: it is ours when it names this folder
// and its lock is the one held (taking it again on the same open descriptor succeeds).
int InheritedLock() {
  const char* text = std::getenv("PLANWICK_FOLDER_LOCK");
  if (text == nullptr) return -1;
  const std::string value = text;
  unsetenv("PLANWICK_FOLDER_LOCK");
  int fd = -1;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), fd);
  if (ec != std::errc{} || end != value.data() + value.size() || fd < 0 || fcntl(fd, F_GETFD) == -1)
    return -1;
  if (!IsCurrentFolder(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

// The files a writer that crashed left unfinished; nobody else writes here now.
void RemoveUnfinishedFiles() {
  DIR* dir = opendir(".");
  if (dir == nullptr) return;
  while (const dirent* e = readdir(dir)) {
    struct stat st {};
    if (IsUnfinishedNewFile(e->d_name) && lstat(e->d_name, &st) == 0 && S_ISREG(st.st_mode))
      unlink(e->d_name);
  }
  closedir(dir);
}

}  // namespace

std::string TakeDataFolder() {
  int& held = LockDescriptor();
  if (held >= 0) return {};
  held = InheritedLock();
  if (held >= 0) return {};
  const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    held = fd;
    RemoveUnfinishedFiles();
    return {};
  }
  const int err = errno;
  close(fd);
  if (err != EWOULDBLOCK) return {};
  char here[PATH_MAX];
  return std::string("Planwick is already open in this folder (") +
         (getcwd(here, sizeof here) != nullptr ? here : ".") + ").";
}

bool HoldDataFolder() {
  const std::string refusal = TakeDataFolder();
  if (refusal.empty()) return true;
  std::cerr << refusal << "\n";
  return false;
}

bool MayWriteFolderOf(const std::string& path, int& probe) {
  probe = -1;
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  struct stat want {
  }, held{};
  const int mine = LockDescriptor();
  if (mine >= 0 && fstat(fd, &want) == 0 && fstat(mine, &held) == 0 && want.st_dev == held.st_dev &&
      want.st_ino == held.st_ino) {
    close(fd);
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
    probe = fd;
    return true;
  }
  close(fd);
  return false;
}

void ReleaseFolderProbe(int probe) {
  if (probe >= 0) close(probe);
}

int HeldFolderDescriptor() {
  return LockDescriptor();
}

void RenewFolderLock() {
  int& held = LockDescriptor();
  if (held < 0) return;
  flock(held, LOCK_UN);
  close(held);
  held = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (held >= 0 && flock(held, LOCK_EX | LOCK_NB) != 0) {
    close(held);
    held = -1;
  }
}

}  // namespace pw::platform
