#include "alarms/resident_alarm.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pw::alarms {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Sets the timer to the real moment of the next turn of the local minute. A change of the
// clock cancels it, so the alarm wakes and sets it anew.
void ArmForNextMinute(const AlarmClock& clock, int timer_fd) {
  const int64_t now = RealNowNs();
  const int64_t at =
      std::max<int64_t>(clock.RealAt(AlarmClock::NextMinute(clock.Local(now)), now), 1);
  itimerspec spec{};
  spec.it_value.tv_sec = static_cast<time_t>(at / kNsPerSecond);
  spec.it_value.tv_nsec = static_cast<long>(at % kNsPerSecond);
  timerfd_settime(timer_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
}

}  // namespace

void Ring(ResidentAlarm& alarm, const AlarmTables& tables, int index) {
  const std::string text = AlarmText(tables, index);
  alarm.log.Line("ALARM " + text);
  platform::DesktopNotice notice;
  notice.app_name = "Planwick alarm";
  notice.icon = "appointment-soon";
  notice.summary = "ALARM";
  notice.body = text;
  notice.critical = true;
  notice.sound_name = "alarm-clock-elapsed";
  if (const auto why = alarm.notices.Show(notice))
    alarm.log.Line("ALARM " + text + " not shown on the desktop: " + *why, true);
}

void CheckAlarms(ResidentAlarm& alarm, int64_t real_ns) {
  const int64_t now = AlarmClock::MinuteOf(alarm.clock.Local(real_ns));
  // A missing or unreadable file holds no alarms.
  AlarmTables tables;
  if (!ReadAlarms(tables)) tables = AlarmTables{};
  for (const int k : DueAlarms(tables, alarm.rung, alarm.checked_through, now)) {
    Ring(alarm, tables, k);
    alarm.rung[static_cast<size_t>(k)] = DueMinute(tables, k);
  }
  // After the clock was set back, the minutes from there on are checked again; the alarms that
  // rang at them do not ring twice.
  alarm.checked_through = now;
}

void RunResident(ResidentAlarm& alarm, int signal_fd) {
  Fd timer(timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC));
  if (timer.get() < 0) return;
  for (;;) {
    ArmForNextMinute(alarm.clock, timer.get());
    pollfd fds[2] = {{timer.get(), POLLIN, 0}, {signal_fd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) {
      signalfd_siginfo info{};
      if (read(signal_fd, &info, sizeof info) == sizeof info &&
          (info.ssi_signo == SIGTERM || info.ssi_signo == SIGINT))
        return;
    }
    if (fds[0].revents != 0) {
      uint64_t expirations = 0;
      // ECANCELED tells that the clock was set: a check is due all the same.
      (void)!read(timer.get(), &expirations, sizeof expirations);
      CheckAlarms(alarm, RealNowNs());
    }
  }
}

}  // namespace pw::alarms
