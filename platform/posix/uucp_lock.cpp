#include "platform/posix/uucp_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace pw::platform {
namespace {

// The pid a lock file holds: ten characters and a newline as written today, or the four bytes
// of a binary int that old UUCP wrote.
std::optional<pid_t> ReadLockPid(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  char text[32];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return std::nullopt;
  text[n] = '\0';
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  if (end != text && (*end == '\0' || *end == '\n' || *end == ' ') && pid > 0 && pid <= INT_MAX)
    return static_cast<pid_t>(pid);
  if (n == 4) {
    int binary = 0;
    static_assert(sizeof binary == 4);
    std::memcpy(&binary, text, 4);
    if (binary > 0) return binary;
  }
  return std::nullopt;
}

bool ProcessAlive(pid_t pid) {
  return kill(pid, 0) == 0 || errno == EPERM;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string UucpLockName(const std::string& device) {
  std::string path = device;
  if (char* real = realpath(device.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  std::string name;
  if (path.rfind("/dev/", 0) == 0) {
    name = path.substr(5);
    for (char& c : name) {
      if (c == '/') c = '_';
    }
  } else {
    name = path.substr(path.find_last_of('/') + 1);
  }
  return "LCK.." + name;
}

bool UucpLock::Take(const std::string& device, const std::vector<std::string>& dirs) {
  Release();
  std::string dir;
  for (const std::string& d : dirs) {
    if (IsDirectory(d)) {
      dir = d;
      break;
    }
  }
  if (dir.empty()) return true;
  const std::string lock = dir + "/" + UucpLockName(device);
  const std::string temp = dir + "/LTMP." + std::to_string(getpid());

  // The lock is made whole beside its place and linked there, so that nobody ever reads a lock
  // file without its pid.
  unlink(temp.c_str());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return true;
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
  const bool written = write(fd, text, static_cast<size_t>(length)) == length;
  close(fd);
  if (!written) {
    unlink(temp.c_str());
    return true;
  }

  bool taken = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (link(temp.c_str(), lock.c_str()) == 0) {
      path_ = lock;
      taken = true;
      break;
    }
    if (errno != EEXIST) {  // a lock directory without links: the device goes unlocked
      taken = true;
      break;
    }
    const std::optional<pid_t> owner = ReadLockPid(lock);
    if (owner && *owner != getpid() && ProcessAlive(*owner)) break;
    unlink(lock.c_str());  // stale: its process is gone, or it holds no pid
  }
  unlink(temp.c_str());
  return taken;
}

void UucpLock::Release() {
  if (path_.empty()) return;
  const std::optional<pid_t> owner = ReadLockPid(path_);
  if (owner && *owner == getpid()) unlink(path_.c_str());
  path_.clear();
}

}  // namespace pw::platform
