// alarmctl with the real resident alarm: the built programs, alarmctl headless from a script, the
// alarm in the background on a private session bus, and a registry folder of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "alarms/resident_hooks.h"
#include "tests/alarms/private_bus.h"
#include "tests/support/run_program.h"
#include "tests/support/settings_file.h"

namespace pw::alarms {
namespace {

using testing::ReadFile;
using testing::WaitFor;
using testing::WriteFile;

// Runs alarmctl from a script next to the real resident alarm and checks that its screens and the
// background process agree. Each run writes a text log of what was drawn and which programs were
// started, and the tests compare positions in that log to prove the order. The registry shows
// whether an alarm is installed and under which process id, so a restart is seen as a new id. One
// test adds a bus and a notification service and follows an alarm from the keys typed to its ring.
const std::string kBin = std::string(PW_BUILD_DIR) + "/bin";
// Both the number after "text" and the wording differ between these two lines, so neither can be
// found inside the other.
const std::string kInstalled = "text 440 23 0 TSR ALARM INSTALLED\n";
const std::string kNotInstalled = "text 420 23 0 TSR ALARM NOT INSTALLED\n";

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class AlarmctlResidentTest : public ::testing::Test {
 protected:
  AlarmctlResidentTest() {
    // The programs run in the temporary directory, so the help file and the settings have to be
    // put there first.
    std::filesystem::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT",
                               dir_.File("HELP.DAT"));
    WriteFile(dir_.File("PWPLUS.CFG"), testing::SettingsText());
    mkdir(runtime_.c_str(), 0700);
    mkdir(bus_dir_.c_str(), 0700);
  }
  // Takes out the alarm a test leaves behind, while the directory and the bus still exist.
  ~AlarmctlResidentTest() override { Unhook(*Registry()); }

  std::unique_ptr<platform::HandlerRegistry> Registry() const {
    return platform::OpenHandlerRegistryAt(runtime_ + "/planwick");
  }
  bool Installed() const { return Registry()->DetectHandler(kTickVector, kTickIdent).found; }
  pid_t ResidentPid() const {
    std::istringstream in(ReadFile(runtime_ + "/planwick/table"));
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      std::string kind, segment;
      pid_t pid = 0;
      // The first process line gives the id, and 0 stands for none, so callers can compare ids
      // before and after a restart.
      if (fields >> kind >> segment >> pid && kind == "process") return pid;
    }
    return 0;
  }

  // The program with the platform as the user has it, alarmctl headless from `script`.
  testing::ProgramRun Run(const std::string& program, const std::string& script = "",
                          const std::string& clock = "2026-12-16T09:41:30") {
    WriteFile(dir_.File("script.txt"), script);
    // The old log is removed so that what a test reads comes from the latest run alone.
    std::filesystem::remove(dir_.File("text.log"));
    // The build directory leads the PATH, so that the alarm and unhook started by alarmctl are the
    // built ones.
    return testing::RunIn(dir_.path(), kBin + "/" + program,
                          {{"PLANWICK_VIDEO", "headless"},
                           {"PLANWICK_SCRIPT", "script.txt"},
                           {"PLANWICK_CLOCK", clock},
                           {"PLANWICK_TEXTLOG", "text.log"},
                           {"PLANWICK_SYSLOG", log_},
                           {"XDG_RUNTIME_DIR", runtime_},
                           {"DBUS_SESSION_BUS_ADDRESS", bus_ ? bus_->address() : ""},
                           {"PATH", kBin + ":" + std::getenv("PATH")}});
  }
  std::string TextLog() const { return ReadFile(dir_.File("text.log")); }

  testing::TempDir dir_;
  const std::string runtime_ = dir_.File("run");
  const std::string bus_dir_ = dir_.File("bus");
  const std::string log_ = dir_.File("syslog.txt");
  std::unique_ptr<testing::PrivateBus> bus_;
};

TEST_F(AlarmctlResidentTest, TheStatusBoxFollowsTheResidentAlarmAndRemoveAlarmEndsIt) {
  ASSERT_EQ(Run("alarmctl", "key Esc\n").exit_code, 0);
  EXPECT_NE(TextLog().find(kNotInstalled), std::string::npos);
  EXPECT_EQ(TextLog().find(kInstalled), std::string::npos);

  ASSERT_EQ(Run("alarm").exit_code, 0);
  const pid_t pid = ResidentPid();
  const testing::ProgramRun removed = Run("alarmctl", "key r\nkey Esc\n");
  EXPECT_EQ(removed.exit_code, 0) << removed.err;
  const std::string log = TextLog();
  // Three positions in one log show the order: the box says installed, unhook runs, and then the
  // box says not installed.
  const size_t before = log.find(kInstalled);
  const size_t unhook = log.find("run unhook.exe \n");
  const size_t after = log.find(kNotInstalled);
  ASSERT_NE(before, std::string::npos) << log;
  EXPECT_LT(before, unhook);
  EXPECT_LT(unhook, after);
  // The first and the last match are the same, so the box does not say "not installed" a second
  // time.
  EXPECT_EQ(log.find(kNotInstalled), log.rfind(kNotInstalled));
  EXPECT_FALSE(Installed());
  // The process itself must be gone, not just its entry in the registry.
  EXPECT_FALSE(platform::IdentifyProcess(pid));
}

TEST_F(AlarmctlResidentTest, LeavingTheListRestartsTheResidentAlarmEvenWithoutAnEdit) {
  ASSERT_EQ(Run("alarm").exit_code, 0);
  const pid_t first = ResidentPid();
  // The keys open the list, move down without editing, leave the list and leave the program.
  const testing::ProgramRun run = Run("alarmctl", "key s\nkey Down\nkey Esc\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = TextLog();
  const size_t unhook = log.find("run unhook.exe \n");
  const size_t alarm = log.find("run alarm.exe \n");
  ASSERT_NE(unhook, std::string::npos) << log;
  EXPECT_LT(unhook, alarm);
  // The search starts at the restart, so an installed box drawn earlier does not count.
  EXPECT_NE(log.find(kInstalled, alarm), std::string::npos);
  // This is the start of the notice shown on leaving the list when no alarm is installed, so it
  // must be absent here.
  EXPECT_EQ(log.find("PLEASE NOTE"), std::string::npos);
  EXPECT_TRUE(Installed());
  EXPECT_NE(ResidentPid(), first);
  EXPECT_FALSE(platform::IdentifyProcess(first));
}

TEST_F(AlarmctlResidentTest, AnAlarmSetTwoSecondsAheadThroughTheScreensRingsOnce) {
  bus_ = std::make_unique<testing::PrivateBus>(bus_dir_);
  ASSERT_FALSE(bus_->address().empty());
  testing::NotificationService service(*bus_, dir_.File("notifications.txt"));
  ASSERT_TRUE(service.ready());
  // This copy starts at 09:41:30, after the alarm's minute, so the ring below has to come from the
  // copy that alarmctl starts.
  ASSERT_EQ(Run("alarm").exit_code, 0);

  // Alarm 1 is set to today at 9:30 with a note, two seconds before the clock gets there; the
  // list is left, so alarmctl starts the alarm again, at the moment it shows.
  const std::string field = "key Backspace\nkey Backspace\ntype ";
  // The fields follow as month, day, year, hour, minutes and note, each closed with Enter. Alarm 1
  // is selected when the list opens, so no Down is needed. The first Esc leaves the list and the
  // second the program.
  const testing::ProgramRun run =
      Run("alarmctl",
          "key s\nkey Enter\n" + field + "12\nkey Enter\n" + field + "16\nkey Enter\n" + field +
              "26\nkey Enter\n" + field + "9\nkey Enter\n" + field +
              "30\nkey Enter\ntype CALL BANK\nkey Enter\nkey Esc\nkey Esc\n",
          "2026-12-16T09:29:58");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ASSERT_TRUE(Installed());

  ASSERT_TRUE(WaitFor([&] { return !Lines(dir_.File("notifications.txt")).empty(); }));
  // Leaves time for an unwanted second ring, so that the single record line proves one ring.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(
      Lines(dir_.File("notifications.txt")),
      std::vector<std::string>{"Planwick alarm|appointment-soon|ALARM|12/16/26 09:30 CALL BANK|2|"
                               "alarm-clock-elapsed|0"});
  // The log holds the same single ring, without a line about a failed notification.
  EXPECT_EQ(Lines(log_), std::vector<std::string>{"ALARM 12/16/26 09:30 CALL BANK"});
}

}  // namespace
}  // namespace pw::alarms
