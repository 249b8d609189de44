/*
 * Starts the resident alarm in two halves. The starter checks the clock setting and looks for a
 * running alarm, then hands over to StartDaemon; the background half registers its hooks, prepares
 * the alarm and sends back a one-letter answer, which the starter turns into a message and an exit
 * code. The background half then stays in RunResident and gives up its registration when that
 * returns.
 */
#include <cstdio>

#include "alarms/resident_alarm.h"
#include "alarms/resident_hooks.h"
#include "platform/daemon.h"

namespace pw::alarms {

namespace {

// What the background process tells its starter.
constexpr char kReady = 'R';
constexpr char kAlready = 'A';
constexpr char kRefused = 'F';
constexpr char kBusy = 'B';
constexpr int kReadyWaitMs = 10'000;

void Say(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

// The background process; returns its exit code.
int RunInBackground(const AlarmClock& clock, platform::StarterLine& starter,
                    const platform::Configuration& config) {
  platform::Wakeups wakeups;
  const std::optional<platform::ProcessIdentity> self = platform::IdentifyThisProcess();
  auto registry = platform::OpenHandlerRegistry(config);
  const platform::Hook hooks[] = {{kTickVector, kTickIdent}, {kInfoVector, kInfoIdent}};
  // Registration is tried only when this process could be identified and its wakeups work, so an
  // alarm that could not run its loop does not take the hooks.
  const platform::StayResidentResult result =
      self && wakeups.ok() ? registry->StayResident(*self, hooks) : platform::StayResidentResult{};
  // Of two alarms started together, both may pass the starter's check; the one that does not get
  // the hooks ends here.
  if (result.outcome != platform::StayResidentResult::kInstalled) {
    starter.Tell(result.outcome == platform::StayResidentResult::kAlreadyResident ? kAlready
                 : result.outcome == platform::StayResidentResult::kBusy          ? kBusy
                                                                                  : kRefused);
    return 1;
  }
  auto notices = platform::OpenSessionNotices();
  auto log = platform::OpenEventLog("planwick-alarm", config);
  ResidentAlarm alarm{clock, *notices, *log};
  // The current minute counts as checked: started at 10:30:20, the first minute DueAlarms can
  // accept is 10:31.
  alarm.checked_through = AlarmClock::MinuteOf(clock.Local(RealNowNs()));
  // Sent only after registration and set-up, so exit code 0 from the starter means the hooks are
  // in place.
  starter.Started(kReady);

  RunResident(alarm, wakeups);
  registry->LeaveResident(*self);
  return 0;
}

// What the starter says of the background's answer; its exit code.
int Answered(char answer, const platform::Configuration& config) {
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

}  // namespace

int StartResidentAlarm(const platform::Configuration& config) {
  std::string error;
  // Checked before the background process exists, so a malformed setting is reported by the
  // starter itself with its own exit code.
  const std::optional<AlarmClock> clock = AlarmClock::FromConfiguration(config, RealNowNs(), error);
  if (!clock) {
    Say((error + "\n").c_str());
    return 2;
  }
  // An early answer for the usual case; StayResident decides again when the hooks are taken.
  if (platform::OpenHandlerRegistry(config)->DetectHandler(kTickVector, kTickIdent).found) {
    Say("The alarm is already installed.\n");
    return 1;
  }
  // The callbacks refer to the local clock and the caller's config, so they must not be kept
  // beyond this call.
  return platform::StartDaemon(
      [&clock, &config](platform::StarterLine& starter) {
        return RunInBackground(*clock, starter, config);
      },
      [&config](char answer) { return Answered(answer, config); }, kReadyWaitMs);
}

}  // namespace pw::alarms
