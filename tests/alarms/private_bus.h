// A private D-Bus session bus started by the test, and the stand-in notification service on it
// (notify_recorder), which writes each notification it receives as a line of a file.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/headless_kit.h"

extern char** environ;

namespace pw::testing {

// A child process whose first line of output is awaited; ended with SIGTERM.
class Daemon {
 public:
  Daemon(std::vector<std::string> args, const std::vector<std::string>& extra_env) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    // The first line, within ten seconds.
    pollfd p{out[0], POLLIN, 0};
    char c = 0;
    while (pid_ != 0 && poll(&p, 1, 10'000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
      first_line_ += c;
    close(out[0]);
  }
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;
  ~Daemon() {
    if (pid_ == 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& first_line() const { return first_line_; }

 private:
  pid_t pid_ = 0;
  std::string first_line_;
};

// dbus-daemon on a socket in `dir`, with a policy of its own and no services to start.
class PrivateBus {
 public:
  explicit PrivateBus(const std::string& dir)
      : config_(Config(dir)),
        daemon_({"/usr/bin/dbus-daemon", "--config-file=" + config_, "--nofork", "--nopidfile",
                 "--print-address=1"},
                {}) {}
  // The value for DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return daemon_.first_line(); }

 private:
  static std::string Config(const std::string& dir) {
    const std::string path = dir + "/bus.conf";
    WriteFile(path,
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig>\n"
              "  <type>session</type>\n"
              "  <listen>unix:dir=" +
                  dir +
                  "</listen>\n"
                  "  <policy context=\"default\">\n"
                  "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                  "    <allow eavesdrop=\"true\"/>\n"
                  "    <allow own=\"*\"/>\n"
                  "  </policy>\n"
                  "</busconfig>\n");
    return path;
  }

  std::string config_;
  Daemon daemon_;
};

// The stand-in notification service on `bus`, recording into `record`.
class NotificationService {
 public:
  NotificationService(const PrivateBus& bus, const std::string& record)
      : daemon_({NOTIFY_RECORDER, record}, {"DBUS_SESSION_BUS_ADDRESS=" + bus.address()}) {}
  bool ready() const { return daemon_.first_line() == "ready"; }

 private:
  Daemon daemon_;
};

// Waits up to `seconds` for `done` to hold.
template <typename Fn>
bool WaitFor(Fn done, double seconds = 10) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace pw::testing
