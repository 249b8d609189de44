// A new user's first run: the planwick command, with no argument and under the usual umask
// 022, makes the default data folder in a fresh home, and with it Pwfile's data files, the
// help file, a note, a printout, a backup on drive A: and a text log. Every folder made is the
// user's alone (0700) and so is every file (0600). A file the user opened to others keeps its
// mode when a later run writes it anew, and so does a data folder that was there. pwconvert's
// import and exports make theirs the same way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"

namespace pw::testing {
namespace {

namespace fs = std::filesystem;

unsigned ModeOf(const fs::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

std::string Octal(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode);
  return text;
}

class FirstRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/planwick-first-run-XXXXXX";
    root_ = mkdtemp(tmpl);
    // The installed layout the planwick command expects: itself in bin, the programs in
    // lib/planwick, the help file in share/planwick.
    const fs::path prefix = root_ / "usr";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "lib");
    fs::create_directories(prefix / "share/planwick");
    fs::copy_file(std::string(PW_BUILD_DIR) + "/packaging/planwick", prefix / "bin/planwick");
    fs::permissions(prefix / "bin/planwick", fs::perms::owner_all);
    fs::create_directory_symlink(std::string(PW_BUILD_DIR) + "/bin", prefix / "lib/planwick");
    fs::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT",
                  prefix / "share/planwick/HELP.DAT");
    for (const char* sub : {"home", "runtime"}) fs::create_directory(root_ / sub);
    fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  }
  void TearDown() override { fs::remove_all(root_); }

  ProgramRun Run(const std::string& script) {
    WriteFile((root_ / "script.txt").string(), script);
    const mode_t old = umask(022);
    ProgramRun run = RunIn(root_.string(), (root_ / "usr/bin/planwick").string(),
                           {{"HOME", Home().string()},
                            {"XDG_DATA_HOME", ""},
                            {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
                            {"DISPLAY", ""},
                            {"WAYLAND_DISPLAY", ""},
                            {"PLANWICK_VIDEO", "headless"},
                            {"PLANWICK_SCRIPT", (root_ / "script.txt").string()},
                            {"PLANWICK_CLOCK", "2026-12-16T09:41:30"},
                            {"PLANWICK_TEXTLOG", (Home() / "text.log").string()},
                            {"PLANWICK_PRINTER", (Home() / "printer.txt").string()},
                            {"PLANWICK_DRIVE_A", (Home() / "floppy").string()}});
    umask(old);
    return run;
  }

  fs::path Home() const { return root_ / "home"; }
  fs::path Data() const { return Home() / ".local/share/planwick"; }

  fs::path root_;
};

TEST_F(FirstRun, EverythingMadeIsTheUsersAlone) {
  // A note typed and printed, then the backup to drive A: from the second menu bar.
  const ProgramRun run =
      Run("key n\nkey u\ntype Buy milk\nkey Esc\nkey p\nkey Esc\n"
          "key m\nkey b\nkey y\nkey x\nkey Esc\nkey Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;

  std::vector<std::string> files;
  for (const fs::path& top : {Data(), Home() / "floppy"}) {
    EXPECT_EQ(Octal(ModeOf(top)), "0700") << top;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(top)) {
      const std::string name = fs::relative(e.path(), Home()).string();
      EXPECT_EQ(Octal(ModeOf(e.path())), e.is_directory() ? "0700" : "0600") << name;
      files.push_back(name);
    }
  }
  for (const char* name : {"text.log", "printer.txt"})
    EXPECT_EQ(Octal(ModeOf(Home() / name)), "0600") << name;
  // What the run was to make is there to be looked at.
  for (const char* name :
       {".local/share/planwick/HAPPOINT.dat", ".local/share/planwick/Hnote.dat",
        ".local/share/planwick/PWPLUS.cfg", ".local/share/planwick/HELP.DAT",
        ".local/share/planwick/Temp.dat", "floppy/Hnote.dat", "floppy/PWPLUS.cfg"})
    EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
  EXPECT_NE(ReadFile((Home() / "printer.txt").string()).find("Buy milk"), std::string::npos);
}

// pwconvert makes the default data folder for an import, and folders for its exports.
TEST_F(FirstRun, PwconvertsFoldersAndFilesAreTheUsersAlone) {
  WriteFile((root_ / "anna.vcf").string(),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna Bolt\r\nN:Bolt;Anna;;;\r\nEND:VCARD\r\n");
  const std::string pwconvert = std::string(PW_BUILD_DIR) + "/bin/pwconvert";
  const std::vector<std::pair<std::string, std::string>> env = {{"HOME", Home().string()},
                                                                {"XDG_DATA_HOME", ""}};
  const mode_t old = umask(022);
  const ProgramRun import = RunIn(root_.string(), pwconvert, env, {"import", "anna.vcf"});
  const ProgramRun export_run =
      RunIn(root_.string(), pwconvert, env,
            {"export", "--vcf", "out/cards/all.vcf", "--ics-vdir", "out/calendar"});
  umask(old);
  ASSERT_EQ(import.exit_code, 0) << import.err;
  ASSERT_EQ(export_run.exit_code, 0) << export_run.err;
  for (const fs::path& top : {Data(), root_ / "out"}) {
    EXPECT_EQ(Octal(ModeOf(top)), "0700") << top;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(top))
      EXPECT_EQ(Octal(ModeOf(e.path())), e.is_directory() ? "0700" : "0600") << e.path();
  }
  EXPECT_EQ(Octal(ModeOf(root_ / "out/cards/all.vcf")), "0600");
}

TEST_F(FirstRun, AFileWrittenAnewAndAFolderThereKeepTheirModes) {
  ASSERT_EQ(Run("key Esc\n").exit_code, 0);
  // The user opens the folder and the file planwick writes anew at each start to the group.
  chmod(Data().c_str(), 0750);
  const fs::path temp = Data() / "Temp.dat";
  chmod(temp.c_str(), 0640);
  struct stat before {};
  ASSERT_EQ(stat(temp.c_str(), &before), 0);

  const ProgramRun run = Run("key Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  struct stat after {};
  ASSERT_EQ(stat(temp.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // written anew, not in place
  EXPECT_EQ(Octal(after.st_mode & 07777), "0640");
  EXPECT_EQ(Octal(ModeOf(Data())), "0750");
}

}  // namespace
}  // namespace pw::testing
