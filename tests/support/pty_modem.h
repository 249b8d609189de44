// A pseudo-terminal standing in for a Hayes modem: the program under test opens the slave as its
// serial port, and the test reads on the master what a modem would receive. When `answer` is on,
// a thread answers each command line ending in a carriage return with "OK", as a modem does, and
// keeps the slave's line settings of that moment.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace pw::testing {

class PtyModem {
 public:
  PtyModem() {
    char name[128] = {};
    openpty(&master_, &slave_, name, nullptr, nullptr);
    slave_path_ = name;
    fcntl(master_, F_SETFL, O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
  }
  ~PtyModem() {
    Stop();
    close(master_);
    close(slave_);
  }

  // Starts answering commands on the master.
  void Answer() {
    running_ = true;
    thread_ = std::thread([this] { Run(); });
  }
  void Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }

  const std::string& slave_path() const { return slave_path_; }
  // The test's own descriptor of the slave: it keeps the terminal and its settings alive
  // between the program's opens.
  int slave() const { return slave_; }

  // Everything the modem received so far (when answering), or what is waiting on the master.
  std::string Received() {
    if (!running_) Drain();
    std::lock_guard<std::mutex> hold(mutex_);
    return received_;
  }
  // Waits up to two seconds for the first command to be answered.
  bool WaitForCommand() {
    for (int i = 0; i < 200; ++i) {
      if (LineAtCommand()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // The slave's line settings when the first command arrived.
  std::optional<termios> LineAtCommand() {
    std::lock_guard<std::mutex> hold(mutex_);
    return line_at_command_;
  }

  // Writes to the master, as the modem sending to the port.
  void Send(const std::string& text) { (void)!write(master_, text.data(), text.size()); }

  // Fills the slave-to-master direction until the terminal takes no more, as a modem that
  // never reads leaves it.
  void FillUnread() {
    const int flags = fcntl(slave_, F_GETFL);
    fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    // The terminal moves what it holds into the reader's buffer in the background: fill until
    // a whole round finds no room.
    const std::string block(4096, 'x');
    for (bool room = true; room;) {
      room = false;
      while (write(slave_, block.data(), block.size()) > 0) room = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    fcntl(slave_, F_SETFL, flags);
  }

 private:
  void Drain() {
    char buf[512];
    ssize_t n = 0;
    while ((n = read(master_, buf, sizeof buf)) > 0) {
      std::lock_guard<std::mutex> hold(mutex_);
      received_.append(buf, static_cast<size_t>(n));
    }
  }

  void Run() {
    size_t answered = 0;
    while (running_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      Drain();
      std::lock_guard<std::mutex> hold(mutex_);
      const size_t cr = received_.find('\r', answered);
      if (cr == std::string::npos) continue;
      answered = cr + 1;
      if (!line_at_command_) {
        termios tio{};
        tcgetattr(slave_, &tio);
        line_at_command_ = tio;
      }
      (void)!write(master_, "\r\nOK\r\n", 6);
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
  std::atomic<bool> running_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::string received_;
  std::optional<termios> line_at_command_;
};

}  // namespace pw::testing
