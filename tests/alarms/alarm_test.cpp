// The built resident alarm and unhook, run as the user runs them: on a private session bus with a
// stand-in notification service, with a registry in a runtime directory of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "alarms/resident_hooks.h"
#include "tests/alarms/private_bus.h"
#include "tests/support/run_program.h"

namespace pw::alarms {
namespace {

using testing::ReadFile;
using testing::WaitFor;

// Starts the built alarm and unhook in a temporary directory and judges them from outside, by exit
// codes, the handler registry, the log and the recorded notifications. The alarm stays in the
// background after Run returns, so the tests find its process through the registry's table and
// wait for what it does. StartBus has to come before Run, because the bus address reaches the
// program through its environment. The fixture unhooks whatever alarm a test leaves running.
const std::string kAlarm = std::string(PW_BUILD_DIR) + "/bin/alarm";
const std::string kUnhook = std::string(PW_BUILD_DIR) + "/bin/unhook";

// alarm.dat with the given lines (1 to 60) set and every other line as a new file has it.
std::string AlarmFile(const std::map<int, std::string>& lines) {
  std::string text;
  for (int n = 1; n <= 60; ++n) {
    const auto set = lines.find(n);
    text += (set != lines.end() ? set->second : n <= 50 ? "0" : "") + "\r\n";
  }
  return text;
}

// Alarm k's lines: Hour, Minutes, Month, Day, Year and the note.
std::map<int, std::string> Alarm(int k, int month, int day, int year, int hour, int minutes,
                                 const std::string& note) {
  return {{2 * k - 1, std::to_string(hour)},   {2 * k, std::to_string(minutes)},
          {18 + 3 * k, std::to_string(month)}, {19 + 3 * k, std::to_string(day)},
          {20 + 3 * k, std::to_string(year)},  {50 + k, note}};
}

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ResidentAlarmTest : public ::testing::Test {
 protected:
  ResidentAlarmTest() {
    mkdir(runtime_.c_str(), 0700);
    mkdir(bus_dir_.c_str(), 0700);
  }
  // Runs before the members are destroyed, so the registry folder and the bus still exist while
  // the alarm is taken out.
  ~ResidentAlarmTest() override { Unhook(*Registry()); }

  std::unique_ptr<platform::HandlerRegistry> Registry() const {
    return platform::OpenHandlerRegistryAt(runtime_ + "/planwick");
  }
  // Opens the registry afresh on each call, because other processes change it between two
  // questions.
  bool Installed() const { return Registry()->DetectHandler(kTickVector, kTickIdent).found; }
  // The process id the registry holds for the resident alarm.
  pid_t ResidentPid() const {
    std::istringstream in(ReadFile(runtime_ + "/planwick/table"));
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      std::string kind, segment;
      pid_t pid = 0;
      // A table line starts with its kind, a segment and a number. Lines of other kinds are passed
      // over, and 0 means that no process is registered.
      if (fields >> kind >> segment >> pid && kind == "process") return pid;
    }
    return 0;
  }

  testing::ProgramRun Run(const std::string& program, const std::string& clock = "") {
    return testing::RunIn(dir_.path(), program,
                          {{"XDG_RUNTIME_DIR", runtime_},
                           {"DBUS_SESSION_BUS_ADDRESS", bus_ ? bus_->address() : ""},
                           {"PLANWICK_SYSLOG", log_},
                           {"PLANWICK_CLOCK", clock}});
  }

  void StartBus() {
    bus_ = std::make_unique<testing::PrivateBus>(bus_dir_);
    ASSERT_FALSE(bus_->address().empty());
  }

  // Comes first because the paths below are built from it in this order. The bus comes last and so
  // is stopped before the directory goes.
  testing::TempDir dir_;
  const std::string runtime_ = dir_.File("run");
  const std::string bus_dir_ = dir_.File("bus");
  const std::string log_ = dir_.File("syslog.txt");
  const std::string record_ = dir_.File("notifications.txt");
  std::unique_ptr<testing::PrivateBus> bus_;
};

TEST_F(ResidentAlarmTest, AnAlarmTwoSecondsAheadRingsOnceWithItsNoteAndNoOtherRings) {
  StartBus();
  testing::NotificationService service(*bus_, record_);
  // The service must be ready before the alarm starts, since the alarm rings two seconds later.
  ASSERT_TRUE(service.ready());
  std::map<int, std::string> lines = Alarm(3, 12, 16, 26, 9, 30, "CALL BANK \x82 & <5>");
  // Four alarms that must stay silent: a month and a day that do not exist, the minute the program
  // is started in, and a year of four digits. The merges add lines without replacing any.
  lines.merge(Alarm(2, 13, 16, 26, 9, 30, "MONTH 13"));
  lines.merge(Alarm(4, 11, 31, 26, 9, 30, "NOVEMBER 31"));
  lines.merge(Alarm(5, 12, 16, 26, 9, 29, "A MINUTE AGO"));
  lines.merge(Alarm(6, 12, 16, 2026, 9, 30, "FOUR DIGITS"));
  testing::WriteFile(dir_.File("alarm.dat"), AlarmFile(lines));  // alarm 1 is all zero

  const testing::ProgramRun started = Run(kAlarm, "2026-12-16T09:29:58");
  EXPECT_EQ(started.exit_code, 0);
  EXPECT_EQ(started.err, "");
  EXPECT_TRUE(Installed());

  ASSERT_TRUE(WaitFor([&] { return !Lines(record_).empty(); }));
  // One more second gives a second ring or one of the silent alarms the time to show up in the
  // record.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // The notification text is escaped as markup, while the log line below keeps & and <5> as they
  // are. Both turn the byte 82 into é.
  EXPECT_EQ(Lines(record_),
            std::vector<std::string>{"Planwick alarm|appointment-soon|ALARM|12/16/26 09:30 CALL "
                                     "BANK é &amp; &lt;5&gt;|2|alarm-clock-elapsed|0"});
  EXPECT_EQ(Lines(log_), std::vector<std::string>{"ALARM 12/16/26 09:30 CALL BANK é & <5>"});
  EXPECT_TRUE(Installed());
}

TEST_F(ResidentAlarmTest, WithoutANotificationServiceTheLogLineIsWrittenAndItRunsOn) {
  StartBus();
  std::map<int, std::string> lines = Alarm(3, 12, 16, 26, 9, 30, "CALL BANK");
  lines.merge(Alarm(5, 99, 16, 26, 9, 30, ""));
  lines[18 + 3 * 5] = "99999999999";
  lines.merge(Alarm(6, 12, 16, 26, 9, 30, ""));
  lines[20 + 3 * 6] = "-5";
  // The other lines of alarm 10 are zero, so it does not ring, but the reader still has to get
  // through its note.
  lines[60] = std::string(10 << 20, '\xdb');  // alarm 10's note: a 10 MB line
  testing::WriteFile(dir_.File("alarm.dat"), AlarmFile(lines));

  ASSERT_EQ(Run(kAlarm, "2026-12-16T09:29:58").exit_code, 0);
  // Two lines are due: the alarm itself, then the same text with the reason why it was not shown.
  ASSERT_TRUE(WaitFor([&] { return Lines(log_).size() >= 2; }));
  const std::vector<std::string> logged = Lines(log_);
  EXPECT_EQ(logged[0], "ALARM 12/16/26 09:30 CALL BANK");
  // A search from the end that may match at position 0 alone tests how the line begins. The reason
  // after the colon is left open.
  EXPECT_EQ(logged[1].rfind("ALARM 12/16/26 09:30 CALL BANK not shown on the desktop: ", 0), 0u)
      << logged[1];
  EXPECT_TRUE(Installed());

  // SIGTERM ends it, and it takes its handlers out on the way.
  const pid_t pid = ResidentPid();
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  EXPECT_TRUE(WaitFor([&] { return !platform::IdentifyProcess(pid); }));
  EXPECT_FALSE(Installed());
  // An empty table shows that the process entry went along with the handlers.
  EXPECT_EQ(ReadFile(runtime_ + "/planwick/table"), "");
}

TEST_F(ResidentAlarmTest, ASecondCopyIsRefusedAndUnhookTakesTheFirstOut) {
  testing::WriteFile(dir_.File("alarm.dat"), AlarmFile({}));
  const testing::ProgramRun first = Run(kAlarm);
  EXPECT_EQ(first.exit_code, 0);
  ASSERT_TRUE(Installed());
  const pid_t pid = ResidentPid();

  const testing::ProgramRun second = Run(kAlarm);
  // The refused copy must fail without taking over the entry, so the registered process stays the
  // first one.
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_EQ(second.err, "The alarm is already installed.\n");
  EXPECT_EQ(ResidentPid(), pid);

  // The second run finds nothing to take out and must still succeed without a word.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("unhook run " + std::to_string(run));
    const testing::ProgramRun unhook = Run(kUnhook);
    EXPECT_EQ(unhook.exit_code, 0);
    EXPECT_EQ(unhook.out + unhook.err, "");
    EXPECT_FALSE(Installed());
    // There is no waiting here, so unhook may not return before the resident process has ended.
    EXPECT_FALSE(platform::IdentifyProcess(pid));
  }

  // Started again, the new copy is the one found.
  EXPECT_EQ(Run(kAlarm).exit_code, 0);
  EXPECT_TRUE(Installed());
  EXPECT_NE(ResidentPid(), pid);
}

TEST_F(ResidentAlarmTest, ARegistryFolderOpenToOthersIsRefused) {
  mkdir((runtime_ + "/planwick").c_str(), 0700);
  // The mode given to mkdir is narrowed by the process's umask and the one given to chmod is not,
  // so the folder is surely open to others.
  chmod((runtime_ + "/planwick").c_str(), 0755);
  const testing::ProgramRun run = Run(kAlarm);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("cannot be registered in " + runtime_ + "/planwick"), std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFile(runtime_ + "/planwick/table"), "");
}

}  // namespace
}  // namespace pw::alarms
