/*
 * Checks how name and value pairs from an environment become a Configuration, and how that becomes
 * the environment of a program started from it. The tests write out their own pairs and pass them
 * to FromVariables. A value that cannot be parsed leaves its field empty while its text stays
 * available, so a caller can still report it. The last test goes the other way: HandOn changes the
 * stored variables, and ChildEnvironment then lists them with the starter's own additions.
 */
#include "platform/configuration.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pw::platform {
namespace {

// Unset is not the same as bad: day_offset and scale hold 0 and kSharp here, so an empty one means
// a value that did not parse. An empty script_fd or clock can mean either.
TEST(Configuration, AnEmptyEnvironmentGivesTheDefaults) {
  const Configuration c = Configuration::FromVariables({});
  EXPECT_EQ(c.video, "");
  EXPECT_EQ(c.script, "");
  EXPECT_FALSE(c.script_fd);
  EXPECT_FALSE(c.clock);
  EXPECT_EQ(c.text_log, "");
  EXPECT_EQ(c.day_offset, 0);
  EXPECT_EQ(c.scale, sdl::ScaleMode::kSharp);
  EXPECT_FALSE(c.sdl_video_driver_chosen);
  EXPECT_EQ(c.printer, "");
  const std::array<std::string, 4> ports = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
  EXPECT_EQ(c.com, ports);
  EXPECT_EQ(c.drive_a, "");
  EXPECT_TRUE(c.media_roots.empty());
  EXPECT_FALSE(c.folder_lock);
  EXPECT_EQ(c.syslog, "");
  EXPECT_EQ(c.shell, "/bin/sh");
  EXPECT_EQ(c.path, "");
}

TEST(Configuration, ReadsEachVariable) {
  // The values differ from the defaults, so a variable left unread fails its check. The two empty
  // ones test whether being set counts.
  const Configuration c = Configuration::FromVariables({
      {"PLANWICK_VIDEO", "headless"},
      {"PLANWICK_SCRIPT", "/s/script.txt"},
      {"PLANWICK_SCRIPT_FD", "7"},
      {"PLANWICK_CLOCK", "2026-12-16T09:41:30"},
      {"PLANWICK_TEXTLOG", "/s/text.log"},
      {"PLANWICK_DAY_OFFSET", "-3"},
      {"PLANWICK_SCALE", "nearest"},
      {"SDL_VIDEODRIVER", ""},
      {"PLANWICK_PRINTER", "offline"},
      {"PLANWICK_COM2", "tel"},
      {"PLANWICK_COM3", ""},
      {"PLANWICK_FOLDER_LOCK", "4:100"},
      {"PLANWICK_SYSLOG", "/s/syslog"},
      {"SHELL", "/bin/zsh"},
      {"PATH", "/a:/b"},
      {"XDG_RUNTIME_DIR", "/run/user/1000"},
      {"XDG_STATE_HOME", "/s/state"},
  });
  EXPECT_EQ(c.video, "headless");
  EXPECT_EQ(c.script, "/s/script.txt");
  EXPECT_EQ(c.script_fd, 7);
  // Stops the test on an empty clock, which the next lines dereference.
  ASSERT_TRUE(c.clock);
  EXPECT_EQ(c.clock->year, 2026);
  EXPECT_EQ(c.clock->day, 16);
  EXPECT_EQ(c.clock->second, 30);
  EXPECT_EQ(c.text_log, "/s/text.log");
  EXPECT_EQ(c.day_offset, -3);
  EXPECT_EQ(c.scale, sdl::ScaleMode::kNearest);
  EXPECT_TRUE(c.sdl_video_driver_chosen);  // set, even to nothing
  EXPECT_EQ(c.printer, "offline");
  // The variable's number is one above the index: PLANWICK_COM2 fills com[1], and com[0] keeps its
  // default.
  EXPECT_EQ(c.com[0], "/dev/ttyS0");
  EXPECT_EQ(c.com[1], "tel");
  EXPECT_EQ(c.com[2], "/dev/ttyS2");  // empty is the default
  EXPECT_EQ(c.folder_lock, "4:100");
  EXPECT_EQ(c.syslog, "/s/syslog");
  EXPECT_EQ(c.shell, "/bin/zsh");
  EXPECT_EQ(c.path, "/a:/b");
  EXPECT_EQ(c.xdg_runtime_dir, "/run/user/1000");
  EXPECT_EQ(c.xdg_state_home, "/s/state");
}

TEST(Configuration, BadValuesAreKeptAsTextAndReadAsNothing) {
  struct Row {
    const char* name;
    const char* value;
  };
  // A day offset is digits with at most a minus before them; anything else spoils the whole value,
  // so "12abc" does not read as 12. 1000001 is one past the limit, and the twenty-digit number
  // would overflow 64 bits. 30 February has the right shape but is no date.
  const Row rows[] = {
      {"PLANWICK_DAY_OFFSET", "12abc"},
      {"PLANWICK_DAY_OFFSET", "+3"},
      {"PLANWICK_DAY_OFFSET", " 3"},
      {"PLANWICK_DAY_OFFSET", "1000001"},
      {"PLANWICK_DAY_OFFSET", "-1000001"},
      {"PLANWICK_DAY_OFFSET", "99999999999999999999"},
      {"PLANWICK_CLOCK", "2026-02-30T09:00:00"},
      {"PLANWICK_CLOCK", "9999-12-31T23:59:59"},
      {"PLANWICK_CLOCK", "tomorrow"},
      {"PLANWICK_SCALE", "big"},
      {"PLANWICK_SCRIPT_FD", "-1"},
      {"PLANWICK_SCRIPT_FD", "3x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + "=" + row.value);
    const Configuration c = Configuration::FromVariables({{row.name, row.value}});
    // As a std::string, so that == compares the text and not the pointers.
    const std::string name = row.name;
    if (name == "PLANWICK_DAY_OFFSET") {
      EXPECT_FALSE(c.day_offset);
      EXPECT_EQ(c.day_offset_text, row.value);
    } else if (name == "PLANWICK_CLOCK") {
      EXPECT_FALSE(c.clock);
      EXPECT_EQ(c.clock_text, row.value);
    } else if (name == "PLANWICK_SCALE") {
      EXPECT_FALSE(c.scale);
      EXPECT_EQ(c.scale_text, row.value);
    } else {
      // Meant for the PLANWICK_SCRIPT_FD rows; a row for another variable would also land here and
      // needs its own branch.
      EXPECT_FALSE(c.script_fd);
      EXPECT_EQ(c.Variable(name), row.value);  // still handed on as it came
    }
  }
  // The limits themselves are accepted, and empty text counts as 0.
  EXPECT_EQ(ParseDayOffset("1000000"), 1000000);
  EXPECT_EQ(ParseDayOffset("-1000000"), -1000000);
  EXPECT_EQ(ParseDayOffset(""), 0);
}

TEST(Configuration, DriveAIsTheVariableOrAMediumInTheUsersMediaRoots) {
  using Roots = std::vector<std::string>;
  struct Row {
    Environment variables;
    std::string drive_a;
    Roots media_roots;
  };
  // An empty USER falls back to LOGNAME, and HOME alone names nobody. A name of ".." or with a
  // slash gives no roots, since it would lead out of the media folder. PLANWICK_MEDIA_ROOTS
  // replaces the user's roots even when empty; of its parts only the absolute ones stay, as
  // written.
  const Row rows[] = {
      {{{"PLANWICK_DRIVE_A", "/d/a"}, {"USER", "ann"}}, "/d/a", {"/run/media/ann", "/media/ann"}},
      {{{"PLANWICK_DRIVE_A", ""}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}, {"USER", "ann"}},
       "",
       {"/run/media/ann", "/media/ann"}},
      {{{"USER", ""}, {"LOGNAME", "bob"}}, "", {"/run/media/bob", "/media/bob"}},
      {{{"HOME", "/h"}}, "", {}},
      {{{"USER", ".."}}, "", {}},
      {{{"USER", "a/b"}}, "", {}},
      {{{"PLANWICK_MEDIA_ROOTS", "/m:relative::/n/"}, {"USER", "ann"}}, "", {"/m", "/n/"}},
      {{{"PLANWICK_MEDIA_ROOTS", ""}, {"USER", "ann"}}, "", {}},
  };
  for (const Row& row : rows) {
    const Configuration c = Configuration::FromVariables(row.variables);
    EXPECT_EQ(c.drive_a, row.drive_a);
    EXPECT_EQ(c.media_roots, row.media_roots) << row.variables.front().first;
  }
}

TEST(Configuration, AStartedProgramGetsTheVariablesWithWhatTheStarterHandsDown) {
  Configuration c = Configuration::FromVariables({{"HOME", "/h"},
                                                  {"PLANWICK_FOLDER_LOCK", "4:100"},
                                                  {"PLANWICK_DAY_OFFSET", "2"},
                                                  {"PLANWICK_SCRIPT", "/s"}});
  // The folder lock this program was given is not passed on by itself.
  EXPECT_EQ(c.ChildEnvironment({}),
            (std::vector<std::string>{"HOME=/h", "PLANWICK_DAY_OFFSET=2", "PLANWICK_SCRIPT=/s"}));

  // The script's descriptor as this program opened it, and the day the calendar shows.
  c.HandOn("PLANWICK_SCRIPT_FD", "5");
  // A name already there keeps its place and takes the new value; a new name goes to the end.
  c.HandOn("PLANWICK_SCRIPT", "/t");
  // The starter's pairs win: the stored offset 2 disappears and -1 is listed after the stored
  // variables, so no name appears twice.
  EXPECT_EQ(c.ChildEnvironment({{"PLANWICK_DAY_OFFSET", "-1"}, {"PLANWICK_FOLDER_LOCK", "6:200"}}),
            (std::vector<std::string>{"HOME=/h", "PLANWICK_SCRIPT=/t", "PLANWICK_SCRIPT_FD=5",
                                      "PLANWICK_DAY_OFFSET=-1", "PLANWICK_FOLDER_LOCK=6:200"}));
}

}  // namespace
}  // namespace pw::platform
