// The libraries a program maps: a headless run needs no window, printer or notification, and
// maps none of SDL, libcups and libsystemd (nor the D-Bus and display libraries they bring); a
// library that cannot be had later is reported as the dynamic loader reports one at the start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/posix/shared_library.h"
#include "tests/support/run_program.h"

namespace pw::platform {
namespace {

using testing::ReadFile;
using testing::WriteFile;

TEST(HeadlessRun, MapsNoWindowPrinterOrBusLibrary) {
  testing::TempDir dir;
  testing::LoneProgram planwick(std::string(PW_BUILD_DIR) + "/bin/planwick");
  std::filesystem::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", dir.File("HELP.DAT"));
  // The year view, started from the main screen, is a stand-in that keeps what its parent has
  // mapped at that moment: the main screen drawn, a snapshot written and a program started.
  WriteFile(dir.File("months"), "#!/bin/sh\ncat /proc/$PPID/maps >maps.txt\n");
  chmod(dir.File("months").c_str(), 0755);
  WriteFile(dir.File("script.txt"), "snap main.png\nkey y\nkey Esc\n");
  const testing::ProgramRun run =
      testing::RunIn(dir.path().string(), planwick.path(),
                     {{"PLANWICK_VIDEO", "headless"}, {"PLANWICK_SCRIPT", "script.txt"}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string maps = ReadFile(dir.File("maps.txt"));
  ASSERT_NE(maps.find("/planwick\n"), std::string::npos) << maps;
  ASSERT_NE(maps.find("/libpng"), std::string::npos) << maps;
  for (const char* library : {"libSDL2", "libcups", "libsystemd", "libdbus", "libX11", "libwayland",
                              "libGL", "libasound", "libpulse"}) {
    EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped:\n" << maps;
  }
}

TEST(LateLibrary, AMissingOneIsReportedInTheLoadersWords) {
  std::string why;
  EXPECT_EQ(SharedLibrary::Open("libplanwick-none.so.7", why), nullptr);
  EXPECT_EQ(why, std::string(program_invocation_name) +
                     ": error while loading shared libraries: libplanwick-none.so.7: cannot open "
                     "shared object file: No such file or directory");
  const auto libc = SharedLibrary::Open("libc.so.6", why);
  ASSERT_NE(libc, nullptr);
  void (*function)() = nullptr;
  EXPECT_FALSE(libc->Find("planwick_none", function, why));
  EXPECT_EQ(why, std::string(program_invocation_name) +
                     ": symbol lookup error: libc.so.6: undefined symbol: planwick_none");
  int (*getpid_function)() = nullptr;
  EXPECT_TRUE(libc->Find("getpid", getpid_function, why));
  EXPECT_EQ(getpid_function(), getpid());
}

}  // namespace
}  // namespace pw::platform
