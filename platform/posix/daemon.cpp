#include "platform/daemon.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace pw::platform {
namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;

// Standard input and output go to /dev/null, every other descriptor but `keep` closes: the
// script a scripted starter reads from included.
void Detach(int keep) {
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    if (null > 2) close(null);
  }
  for (int fd = 3; fd < keep; ++fd) close(fd);
  close_range(static_cast<unsigned>(keep) + 1, ~0U, 0);
}

// The background process's answer, or 0 when it ended without one.
char AwaitAnswer(int fd, int wait_ms) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int n = poll(&p, 1, wait_ms);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    char answer = 0;
    const ssize_t got = read(fd, &answer, 1);
    if (got < 0 && errno == EINTR) continue;
    return got == 1 ? answer : 0;
  }
}

}  // namespace

void StarterLine::Tell(char what) {
  while (write(fd_.get(), &what, 1) < 0 && errno == EINTR) {
  }
}

void StarterLine::Started(char what) {
  dup2(0, 2);
  Tell(what);
  fd_.Reset();
}

int StartDaemon(const std::function<int(StarterLine&)>& background,
                const std::function<int(char answer)>& answered, int wait_ms) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return 1;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    close(ready[0]);
    // A session of its own, and a second fork so that it can never take a terminal again.
    setsid();
    const pid_t resident = fork();
    if (resident != 0) _exit(resident < 0 ? 1 : 0);
    Detach(ready[1]);
    StarterLine line(ready[1]);
    return background(line);
  }
  close(ready[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const char answer = AwaitAnswer(ready[0], wait_ms);
  close(ready[0]);
  return answered(answer);
}

Wakeups::Wakeups() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGHUP, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  stops_.Reset(signalfd(-1, &stop, SFD_CLOEXEC));
}

Wakeups::Wake Wakeups::WaitUntil(int64_t at_ns) {
  if (!timer_.IsOpen()) timer_.Reset(timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC));
  if (!timer_.IsOpen() || !stops_.IsOpen()) return Wake::kFailed;
  // A change of the clock cancels the timer, so that the waiter wakes and sets it anew.
  itimerspec spec{};
  spec.it_value.tv_sec = static_cast<time_t>(at_ns / kNsPerSecond);
  spec.it_value.tv_nsec = static_cast<long>(at_ns % kNsPerSecond);
  timerfd_settime(timer_.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
  for (;;) {
    pollfd fds[2] = {{timer_.get(), POLLIN, 0}, {stops_.get(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return Wake::kFailed;
    }
    if (fds[1].revents != 0) {
      signalfd_siginfo info{};
      if (read(stops_.get(), &info, sizeof info) == sizeof info &&
          (info.ssi_signo == SIGTERM || info.ssi_signo == SIGINT))
        return Wake::kStop;
    }
    if (fds[0].revents != 0) {
      uint64_t expirations = 0;
      // ECANCELED tells that the clock was set: a check is due all the same.
      (void)!read(timer_.get(), &expirations, sizeof expirations);
      return Wake::kTime;
    }
  }
}

}  // namespace pw::platform
