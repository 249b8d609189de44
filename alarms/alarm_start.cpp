#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "alarms/resident_alarm.h"
#include "alarms/resident_hooks.h"

namespace pw::alarms {

namespace {

// What the background process tells its starter through the pipe.
constexpr char kReady = 'R';
constexpr char kAlready = 'A';
constexpr char kRefused = 'F';
constexpr char kBusy = 'B';
constexpr int kReadyWaitMs = 10'000;

void Say(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

void Tell(int fd, char what) {
  while (write(fd, &what, 1) < 0 && errno == EINTR) {
  }
}

// Standard input, output and error go to /dev/null, every other descriptor but `keep` closes:
// the script a scripted starter reads from included.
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

// The background process; returns its exit code.
int RunInBackground(const AlarmClock& clock, int ready_fd, const platform::Configuration& config) {
  Detach(ready_fd);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGHUP, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  const int signal_fd = signalfd(-1, &stop, SFD_CLOEXEC);

  const std::optional<platform::ProcessIdentity> self = platform::IdentifyProcess(getpid());
  auto registry = platform::OpenHandlerRegistry(config);
  const platform::Hook hooks[] = {{kTickVector, kTickIdent}, {kInfoVector, kInfoIdent}};
  const platform::StayResidentResult result = self && signal_fd >= 0
                                                  ? registry->StayResident(*self, hooks)
                                                  : platform::StayResidentResult{};
  if (result.outcome != platform::StayResidentResult::kInstalled) {
    Tell(ready_fd, result.outcome == platform::StayResidentResult::kAlreadyResident ? kAlready
                   : result.outcome == platform::StayResidentResult::kBusy          ? kBusy
                                                                                    : kRefused);
    return 1;
  }
  auto notices = platform::OpenSessionNotices();
  auto log = platform::OpenEventLog("planwick-alarm", config);
  ResidentAlarm alarm{clock, *notices, *log};
  alarm.checked_through = AlarmClock::MinuteOf(clock.Local(RealNowNs()));
  // From here on nothing is left of the starter's terminal.
  dup2(0, 2);
  Tell(ready_fd, kReady);
  close(ready_fd);

  RunResident(alarm, signal_fd);
  registry->LeaveResident(*self);
  return 0;
}

// The background process's answer, or 0 when it ended without one.
char AwaitAnswer(int fd) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int n = poll(&p, 1, kReadyWaitMs);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    char answer = 0;
    const ssize_t got = read(fd, &answer, 1);
    if (got < 0 && errno == EINTR) continue;
    return got == 1 ? answer : 0;
  }
}

}  // namespace

int StartResidentAlarm(const platform::Configuration& config) {
  std::string error;
  const std::optional<AlarmClock> clock = AlarmClock::FromConfiguration(config, RealNowNs(), error);
  if (!clock) {
    Say((error + "\n").c_str());
    return 2;
  }
  if (platform::OpenHandlerRegistry(config)->DetectHandler(kTickVector, kTickIdent).found) {
    Say("The alarm is already installed.\n");
    return 1;
  }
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
    return RunInBackground(*clock, ready[1], config);
  }
  close(ready[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const char answer = AwaitAnswer(ready[0]);
  close(ready[0]);
  switch (answer) {
    case kReady:
      return 0;
    case kAlready:
      Say("The alarm is already installed.\n");
      return 1;
    case kRefused:
      Say(("The alarm cannot be registered in " + platform::HandlerRegistryFolder(config) +
           ": it must be a folder of your own that only you can open.\n")
              .c_str());
      return 1;
    case kBusy:
      Say(("The alarm cannot be registered in " + platform::HandlerRegistryFolder(config) +
           ": another program keeps it locked.\n")
              .c_str());
      return 1;
    default:
      Say("The alarm did not start.\n");
      return 1;
  }
}

}  // namespace pw::alarms
