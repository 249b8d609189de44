// Every program of the suite answers --help and --version as its only argument without
// touching anything: in an empty folder, with no display, nothing is made there, in the home
// folder or in the registry of resident programs. Any other tail is read as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"

namespace pw::testing {
namespace {

namespace fs = std::filesystem;

const char* const kPrograms[] = {"planwick", "alarmctl", "unhook", "labeler",
                                 "months",   "Pwfile",   "alarm",  "pwconvert"};

std::string Program(const std::string& name) {
  return std::string(PW_BUILD_DIR) + "/bin/" + name;
}

// What is in a folder, but for the files the run's output went to.
std::vector<std::string> Made(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != ".stdout" && name != ".stderr") names.push_back(entry.path().string());
  }
  return names;
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/planwick-cmdline-XXXXXX";
    root_ = mkdtemp(tmpl);
    for (const char* sub : {"data", "home", "runtime"}) fs::create_directories(root_ / sub);
    fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  }
  void TearDown() override { fs::remove_all(root_); }

  ProgramRun Run(const std::string& name, const std::vector<std::string>& args) {
    return RunIn((root_ / "data").string(), Program(name),
                 {{"HOME", (root_ / "home").string()},
                  {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
                  {"XDG_DATA_HOME", ""},
                  {"XDG_STATE_HOME", ""},
                  {"DISPLAY", ""},
                  {"WAYLAND_DISPLAY", ""}},
                 args);
  }

  void ExpectNothingMade(const std::string& name) {
    for (const char* sub : {"data", "home", "runtime"})
      EXPECT_EQ(Made(root_ / sub), std::vector<std::string>{}) << name << " made files in " << sub;
  }

  fs::path root_;
};

TEST_F(CommandLine, HelpPrintsTheUsageAndTouchesNothing) {
  for (const std::string name : kPrograms) {
    const ProgramRun run = Run(name, {"--help"});
    EXPECT_EQ(run.exit_code, 0) << name << ": " << run.err;
    EXPECT_EQ(run.out.rfind("Usage: " + name, 0), 0u) << name << " printed: " << run.out;
    EXPECT_NE(run.out.find("--version"), std::string::npos) << name;
    EXPECT_EQ(run.err, "") << name;
    ExpectNothingMade(name);
  }
}

TEST_F(CommandLine, VersionNamesTheProgramAndTouchesNothing) {
  for (const std::string name : kPrograms) {
    const ProgramRun run = Run(name, {"--version"});
    EXPECT_EQ(run.exit_code, 0) << name << ": " << run.err;
    EXPECT_EQ(run.out, name + " (BUSINESS PLANWICK 6.0 for Linux) 6.0.0\n");
    EXPECT_EQ(run.err, "") << name;
    ExpectNothingMade(name);
  }
}

// Only the one argument is an answer: with more, the tail is the program's as before, so
// Pwfile makes the data files and a window program without a display says so.
TEST_F(CommandLine, AnyOtherTailIsReadAsBefore) {
  const ProgramRun pwfile = Run("Pwfile", {"--help", "me"});
  EXPECT_EQ(pwfile.exit_code, 0) << pwfile.err;
  EXPECT_TRUE(fs::exists(root_ / "data" / "HAPPOINT.DAT") ||
              fs::exists(root_ / "data" / "HAPPOINT.dat"));
  const ProgramRun months = Run("months", {"--helpme"});
  EXPECT_EQ(months.exit_code, 1);
  EXPECT_NE(months.out.find("Graphics error"), std::string::npos) << months.out;
}

// Without HELP.DAT a window program says so in text mode and waits for a key; with standard
// input at its end (started from a desktop menu, say) it goes on instead of waiting for ever.
TEST_F(CommandLine, WithoutHelpATextModeWaitGoesOnAtTheEndOfInput) {
  for (const std::string name : {"months", "alarmctl", "labeler"}) {
    const ProgramRun run = Run(name, {});
    const size_t asked = run.out.find("PRESS ANY KEY TO CONTINUE");
    EXPECT_NE(asked, std::string::npos) << name << " printed: " << run.out;
    EXPECT_NE(run.out.find("Graphics error", asked), std::string::npos) << name << ": " << run.out;
    EXPECT_EQ(run.exit_code, 1) << name;
  }
}

}  // namespace
}  // namespace pw::testing
