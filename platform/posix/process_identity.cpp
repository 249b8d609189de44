#include "platform/posix/process_identity.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/file_descriptor.h"

namespace pw::platform {

namespace {

std::string BootId() {
  static const std::string id = [] {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string text;
    std::getline(in, text);
    return text;
  }();
  return id;
}

// Through the system calls themselves: glibc 2.36 declares its wrappers for C only.
int PidfdOpen(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}
int PidfdSendSignal(int pidfd, int signal) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

bool OwnedByUs(pid_t pid) {
  struct stat st {};
  const std::string path = "/proc/" + std::to_string(pid);
  return stat(path.c_str(), &st) == 0 && st.st_uid == geteuid();
}

}  // namespace

std::optional<ProcessIdentity> IdentifyProcess(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  // The command name in brackets may hold blanks and brackets itself: fields are counted from
  // the last closing bracket, which ends field 2.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 1));
  std::string state;
  fields >> state;  // field 3
  if (state.empty() || state == "Z" || state == "X" || state == "x") return std::nullopt;
  std::string skip;
  for (int field = 4; field < 22; ++field) fields >> skip;
  uint64_t start_time = 0;
  if (!(fields >> start_time)) return std::nullopt;
  return ProcessIdentity{pid, start_time, BootId()};
}

std::optional<ProcessIdentity> IdentifyThisProcess() {
  return IdentifyProcess(getpid());
}

bool IsRunning(const ProcessIdentity& who) {
  const std::optional<ProcessIdentity> now = IdentifyProcess(who.pid);
  return now && *now == who;
}

bool EndProcess(const ProcessIdentity& who, int wait_ms) {
  // The descriptor names the process that has the id now; once it is checked to be `who`,
  // the signal cannot reach a newer process that takes the id over.
  const FileDescriptor pidfd(PidfdOpen(who.pid));
  if (pidfd.get() < 0 && errno == ESRCH) return true;
  if (!IsRunning(who) || !OwnedByUs(who.pid)) return !IsRunning(who);
  if (pidfd.get() >= 0) {
    if (PidfdSendSignal(pidfd.get(), SIGTERM) != 0) return errno == ESRCH;
    pollfd p{pidfd.get(), POLLIN, 0};
    while (true) {
      const int n = poll(&p, 1, wait_ms);
      if (n < 0 && errno == EINTR) continue;
      return n > 0;
    }
  }
  // Without process descriptors (an old kernel): the check and the signal are a moment apart.
  if (kill(who.pid, SIGTERM) != 0) return errno == ESRCH;
  for (int waited = 0; waited < wait_ms; waited += 10) {
    if (!IsRunning(who)) return true;
    usleep(10'000);
  }
  return !IsRunning(who);
}

}  // namespace pw::platform
