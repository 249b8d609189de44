// Pwfile as planwick runs it: the built program in a directory, the files it leaves byte for
// byte, what it shows, and its exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "tests/support/run_program.h"

namespace pw::setup {
namespace {

using testing::ReadFile;
using testing::WriteFile;

const std::string kBin = std::string(PW_BUILD_DIR) + "/bin";
const std::string kPwfile = kBin + "/Pwfile";

std::string Zeros(size_t n) {
  return std::string(n, '\0');
}

// Two records of 18 texts of 81 bytes, the first text "XXX".
std::string Daily() {
  std::string record = Zeros(1458);
  record.replace(0, 4, "\x03XXX");
  return record + record;
}

// The eleven files of a new data directory, by the name each is created under.
const std::map<std::string, std::string>& Fixtures() {
  static const std::map<std::string, std::string> files = {
      {"Hnote.dat", Zeros(1582)},
      {"HFACTS.DAT", Zeros(16 * 1582)},
      {"PWPLUS.cfg",
       "1\r\n0\r\n\r\n \r\n0\r\n\r\n11\r\n2\r\n0\r\n7\r\n0\r\n7\r\n8\r\n0\r\n4\r\n1\r\n6\r\n0\r\n"
       "17\r\n"},
      {"HBPHONE.dat", Zeros(1196)},
      {"JOURNAL.inf", Zeros(2 * 1582)},
      {"INFO.inf", Zeros(2 * 1582)},
      {"HPHNOTE.DAT", Zeros(1582)},
      {"HAPPOINT.dat", Zeros(2 * 1582)},
      {"HREMIND.DAT", Zeros(16 * 1582)},
      {"HDAILY.dat", Daily()},
      {"TODO.LST", Zeros(16 * 1582)},
  };
  return files;
}

std::string Message(const std::string& text) {
  return "\x1b[10;30H" + text;
}

class PwfileTest : public ::testing::Test {
 protected:
  testing::ProgramRun Run() {
    return testing::RunIn(dir.path().string(), kPwfile, {{"PLANWICK_TEXTLOG", "text.log"}});
  }
  std::string Log() { return ReadFile(dir.File("text.log")); }
  // The data files in the directory with their content.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name == "text.log" || name[0] == '.') continue;
      files[name] = entry.is_regular_file() ? ReadFile(entry.path().string()) : "<dir>";
    }
    return files;
  }

  testing::TempDir dir;
};

TEST_F(PwfileTest, AnEmptyDirectoryGetsElevenFilesAndTheLastMessageShows) {
  const testing::ProgramRun run = Run();
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(Files(), Fixtures());
  EXPECT_EQ(run.out, Message(" CREATING DATABASES ") + Message(" CREATING DATABASE ") +
                         Message(" CREATING DATABASE ") + Message(" CREATING DATABASES ") +
                         Message(" CREATING DATABASES "));
  EXPECT_EQ(Log(),
            "console 10 30  CREATING DATABASES \n"
            "console 10 30  CREATING DATABASE \n"
            "console 10 30  CREATING DATABASE \n"
            "console 10 30  CREATING DATABASES \n"
            "console 10 30  CREATING DATABASES \n");
  EXPECT_EQ(run.err, "");

  // Run again: every file is there, nothing changes and nothing is shown.
  const std::string log = Log();
  const testing::ProgramRun again = Run();
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(Files(), Fixtures());
  EXPECT_EQ(Log(), log);
}

TEST_F(PwfileTest, OnlyMissingFilesAreMadeWhateverTheCaseOfThoseThere) {
  struct Case {
    const char* missing;  // the one file left out; nullptr: none
    const char* shown;    // what the screen shows then
    bool other_case;      // the files there are spelt otherwise
  };
  const Case cases[] = {
      {"HREMIND.DAT", " CREATING DATABASES ", false},
      {"Hnote.dat", "", false},
      {"PWPLUS.cfg", "", true},
      {"HBPHONE.dat", " CREATING DATABASE ", true},
      {nullptr, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing != nullptr ? c.missing : "none");
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directory(dir.path());
    std::map<std::string, std::string> expected;
    for (const auto& [name, content] : Fixtures()) {
      if (c.missing != nullptr && name == c.missing) {
        expected[name] = content;
        continue;
      }
      std::string spelt = name;
      if (c.other_case) {
        for (char& ch : spelt) ch = static_cast<char>(islower(ch) ? toupper(ch) : tolower(ch));
      }
      // Content of the user's own, a short settings file among it.
      expected[spelt] = name == "PWPLUS.cfg" ? "1\r\n1\r\n" : "user data of " + name;
      WriteFile(dir.File(spelt), expected[spelt]);
    }
    const testing::ProgramRun run = Run();
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, *c.shown ? Message(c.shown) : "");
    EXPECT_EQ(Files(), expected);
  }
}

TEST_F(PwfileTest, AFileThereThatCannotBeOpenedStopsItWithTheRuntimeErrorAndKeepsItsContent) {
  struct Case {
    const char* blocked;  // a directory of this name, with a file in it
    int made;             // files made before it, in the order of the checks
    std::string out;
  };
  const Case cases[] = {
      {"HPHNOTE.DAT", 6,
       Message(" CREATING DATABASES ") + Message(" CREATING DATABASE ") +
           Message(" CREATING DATABASE ") + "Runtime error 5\r\n"},
      {"pwplus.cfg", 2, Message(" CREATING DATABASES ") + "Runtime error 5\r\n"},
      {"HNOTE.DAT", 0, "Runtime error 5\r\n"},
  };
  const char* order[] = {"Hnote.dat",   "HFACTS.DAT", "PWPLUS.cfg",  "HBPHONE.dat",
                         "JOURNAL.inf", "INFO.inf",   "HPHNOTE.DAT", "HAPPOINT.dat",
                         "HREMIND.DAT", "HDAILY.dat", "TODO.LST"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directory(dir.path());
    std::filesystem::create_directory(dir.File(c.blocked));
    WriteFile(dir.File(std::string(c.blocked) + "/kept"), "kept");
    const testing::ProgramRun run = Run();
    EXPECT_EQ(run.exit_code, 5);
    EXPECT_EQ(run.out, c.out);
    std::map<std::string, std::string> expected = {{c.blocked, "<dir>"}};
    for (int i = 0; i < c.made; ++i) expected[order[i]] = Fixtures().at(order[i]);
    EXPECT_EQ(Files(), expected);
    EXPECT_EQ(ReadFile(dir.File(std::string(c.blocked) + "/kept")), "kept");
  }
}

TEST_F(PwfileTest, AReadOnlyFileKeepsItsContent) {
  WriteFile(dir.File("HREMIND.DAT"), "mine");
  chmod(dir.File("HREMIND.DAT").c_str(), 0444);
  const testing::ProgramRun run = Run();
  EXPECT_EQ(ReadFile(dir.File("HREMIND.DAT")), "mine");
  // Only an ordinary user is refused the file; the superuser may open it, so it is there.
  if (geteuid() != 0) {
    EXPECT_EQ(run.exit_code, 5);
    EXPECT_EQ(run.out.substr(run.out.size() - 17), "Runtime error 5\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("HDAILY.dat")));
  } else {
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(ReadFile(dir.File("HDAILY.dat")), Daily());
  }
}

TEST_F(PwfileTest, PlanwickRunsItAtEveryStart) {
  // An empty script: planwick starts, and ends when it first waits for input.
  WriteFile(dir.File("script.txt"), "");
  const char* path = std::getenv("PATH");
  const testing::ProgramRun run =
      testing::RunIn(dir.path().string(), kBin + "/planwick",
                     {{"PLANWICK_VIDEO", "headless"},
                      {"PLANWICK_SCRIPT", "script.txt"},
                      {"PLANWICK_CLOCK", "2026-12-16T09:41:30"},
                      {"PLANWICK_TEXTLOG", "text.log"},
                      {"PATH", kBin + ":" + (path != nullptr ? path : "/usr/bin:/bin")}});
  EXPECT_EQ(run.exit_code, 99) << run.err;
  std::map<std::string, std::string> files = Files();
  files.erase("script.txt");
  files.erase("Temp.dat");
  EXPECT_EQ(files, Fixtures());
  EXPECT_EQ(Log().rfind("run Pwfile.exe \nconsole 10 30  CREATING DATABASES \n", 0), 0u) << Log();
}

}  // namespace
}  // namespace pw::setup
