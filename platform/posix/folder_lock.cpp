#include "platform/folder_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/configuration.h"
#include "platform/file_io.h"

namespace pw::platform {
namespace {

// The lock belongs to the process as long as it runs, like its current folder.
int& LockDescriptor() {
  static int fd = -1;
  return fd;
}

// Whether the lock held was lent by the program that started this one.
bool& LockLent() {
  static bool lent = false;
  return lent;
}

// Whether `fd` is open on the current folder, judged by what it is open on alone.
bool IsCurrentFolder(int fd) {
  struct stat held {
  }, here{};
  return fstat(fd, &held) == 0 && stat(".", &here) == 0 && S_ISDIR(held.st_mode) &&
         held.st_dev == here.st_dev && held.st_ino == here.st_ino;
}

// The parent of process `pid` as /proc tells it; 0 when it cannot be told.
pid_t ParentOf(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  std::FILE* f = std::fopen(path, "re");
  if (f == nullptr) return 0;
  char text[1024];
  const size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = '\0';
  // "PID (NAME) STATE PPID ...": the name may hold anything, so look after its last ')'.
  const char* close_paren = std::strrchr(text, ')');
  char state = 0;
  int parent = 0;
  if (close_paren == nullptr || std::sscanf(close_paren + 1, " %c %d", &state, &parent) != 2)
    return 0;
  return parent;
}

// The hand-over holds only while the holder waits for the program it started: this process
// is that program, or a program a .BAT run by the holder started. From here on this process
// ends when its parent does, so that it never outlives the wait that lent it the folder.
bool StartedByWaitingHolder(pid_t holder) {
  const pid_t parent = getppid();
  if (holder <= 1 || (parent != holder && ParentOf(parent) != holder)) return false;
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) return false;
  return getppid() == parent;  // the parent did not end before the watch began
}

// The holder's descriptor handed down by the launcher ("FD:HOLDER"): it is ours when it is open
// on this folder, the holder waits for us, and its lock is the one held (taking it again on the
// same open descriptor succeeds). A descriptor that is anything else is left as it is.
int InheritedLock(const Configuration& config) {
  if (!config.folder_lock) return -1;
  const std::string& value = *config.folder_lock;
  const char* const first = value.data();
  const char* const last = first + value.size();
  int fd = -1;
  int holder = 0;
  const auto [colon, ec] = std::from_chars(first, last, fd);
  if (ec != std::errc{} || colon == last || *colon != ':' || fd < 0) return -1;
  const auto [end, ec2] = std::from_chars(colon + 1, last, holder);
  if (ec2 != std::errc{} || end != last) return -1;
  if (!IsCurrentFolder(fd) || !StartedByWaitingHolder(holder) || flock(fd, LOCK_EX | LOCK_NB) != 0)
    return -1;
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

std::string TakeDataFolder(const Configuration& config) {
  int& held = LockDescriptor();
  if (held >= 0) return {};
  held = InheritedLock(config);
  if (held >= 0) {
    LockLent() = true;
    return {};
  }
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

bool HoldDataFolder(const Configuration& config) {
  const std::string refusal = TakeDataFolder(config);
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

bool HoldsDataFolderAsOwner() {
  return LockDescriptor() >= 0 && !LockLent();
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
