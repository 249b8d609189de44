#include "platform/posix/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

namespace pw::platform {

void StdioTerminal::Write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void StdioTerminal::GotoXY(int col, int row) {
  std::printf("\x1b[%d;%dH", row, col);
  std::fflush(stdout);
}

// Standard input is read here unbuffered by stdio, so that what is waiting can be asked of
// the descriptor itself.
bool StdioTerminal::Fill() {
  if (ended_) return false;
  char block[4096];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;  // the end of input, or input that cannot be read (a closed descriptor)
      return false;
    }
    pending_.append(block, static_cast<size_t>(n));
    return true;
  }
}

std::string StdioTerminal::ReadLine() {
  size_t end;
  while ((end = pending_.find('\n')) == std::string::npos && Fill()) {
  }
  std::string line;
  if (end == std::string::npos) {
    line.swap(pending_);  // a last line without its line end
  } else {
    line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool StdioTerminal::InputReady(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (ended_ || pending_.find('\n') != std::string::npos) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&in, 1, static_cast<int>(left > 0 ? left : 0));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (ready > 0 && (in.revents & POLLNVAL) != 0)) {
      ended_ = true;  // no standard input at all
      return true;
    }
    if (ready == 0) return false;
    Fill();
  }
}

}  // namespace pw::platform
