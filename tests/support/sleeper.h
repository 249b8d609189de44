// A process of the test's own that stands for a resident program: `sleep 60`, killed and reaped
// when the test is done.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/handler_registry.h"

extern char** environ;

namespace pw::testing {

class Sleeper {
 public:
  Sleeper() {
    char sleep[] = "sleep";
    char seconds[] = "60";
    char* argv[] = {sleep, seconds, nullptr};
    posix_spawnp(&pid_, "sleep", nullptr, nullptr, argv, environ);
    // The identity is read once the child runs sleep itself.
    for (int i = 0; i < 200; ++i) {
      std::error_code ec;
      const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid_) + "/exe", ec);
      if (exe.filename() == "sleep") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  Sleeper(const Sleeper&) = delete;
  Sleeper& operator=(const Sleeper&) = delete;
  ~Sleeper() {
    kill(pid_, SIGKILL);
    Reap();
  }
  platform::ProcessIdentity Identity() const { return *platform::IdentifyProcess(pid_); }
  pid_t pid() const { return pid_; }
  // The signal that ended it, or 0 while it runs.
  int EndedBy() {
    if (status_ < 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) != pid_) return 0;
      status_ = status;
    }
    return WIFSIGNALED(status_) ? WTERMSIG(status_) : -1;
  }
  void Reap() {
    if (status_ < 0) waitpid(pid_, &status_, 0);
  }

 private:
  pid_t pid_ = 0;
  int status_ = -1;
};

}  // namespace pw::testing
