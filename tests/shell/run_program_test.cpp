// Starting another program from the main screen: graphics are left and come back, the
// settings are read again, and the main screen is drawn in them.
#include "shell/run_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dos_error.h"
#include "screenkit/screen.h"
#include "shell/main_loop.h"
#include "shell/temp_file.h"
#include "tests/support/headless_kit.h"
#include "tests/support/settings_file.h"

namespace pw::shell {
namespace {

std::string Settings(int menu_bar_colour) {
  return testing::SettingsText({{13, std::to_string(menu_bar_colour)}});
}

TEST(RunProgram, SettingsChangedByTheProgramTakeEffectOnReturn) {
  testing::HeadlessKit hk("");
  screenkit::Kit& kit = hk.kit();
  testing::WriteFile("PWPLUS.CFG", Settings(8));
  screenkit::LoadSettings(kit);
  // A program that changes the menu bar colour to light red, and notes that it ran.
  testing::WriteFile("UTILITY", "#!/bin/sh\nprintf '" + Settings(12) + "' > PWPLUS.CFG\n");
  chmod("UTILITY", 0755);
  RunProgram(kit, "utility.exe", "");
  EXPECT_EQ(kit.colours.MenuBarColour, 12);
  EXPECT_TRUE(kit.platform.video.IsOpen());
  EXPECT_EQ(hk.Pixel(1, 17), 12);  // the menu strip, drawn again
  EXPECT_NE(hk.Log().find("run utility.exe \n"), std::string::npos);

  // A program that is not there: the main screen simply comes back.
  RunProgram(kit, "nowhere.exe", "x");
  EXPECT_TRUE(kit.platform.video.IsOpen());
  EXPECT_EQ(hk.Pixel(1, 17), 12);
}

TEST(RunProgram, TheTailsOfTempDatAreReadAgainBeforeEachStart) {
  testing::HeadlessKit hk("");
  WriteTempFile();
  EXPECT_EQ(ReadTempLine(1), "INFO.INF 4");
  EXPECT_EQ(ReadTempLine(2), "TODO.LST");
  testing::WriteFile("Temp.dat", "OTHER.INF 2\r\nMINE.LST\r\n");
  EXPECT_EQ(ReadTempLine(1), "OTHER.INF 2");
  EXPECT_EQ(ReadTempLine(2), "MINE.LST");
  testing::WriteFile("Temp.dat", "ONLY ONE");
  EXPECT_EQ(ReadTempLine(1), "ONLY ONE");
  EXPECT_EQ(ReadTempLine(2), "");
  std::remove("Temp.dat");
  try {
    ReadTempLine(1);
    FAIL() << "a missing Temp.dat was read";
  } catch (const platform::RuntimeError& error) {
    EXPECT_EQ(error.code, 2);
  }
}

}  // namespace
}  // namespace pw::shell
