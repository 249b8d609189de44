/*
 * Checks the one-line text that records a window's place, and the file that carries it from writer
 * to reader. The text is parsed strictly and must come back unchanged when formatted. The file
 * tests work in a fresh private folder each, and expect both reading and writing to be refused
 * once others can enter that folder.
 */
#include "platform/sdl/window_place.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace pw::platform::sdl {
namespace {

// Positions may be negative, but width and height must be at least 1; 32767 is still accepted and
// 40000 is not.
TEST(WindowPlace, ReadsOnlyAWholePlaceLine) {
  const struct {
    const char* text;
    std::optional<WindowPlace> place;
  } cases[] = {
      {"130 170 800 600 0\n", WindowPlace{130, 170, 800, 600, false}},
      {"-1280 -40 1 32767 1\n", WindowPlace{-1280, -40, 1, 32767, true}},
      {"130 170 800 600 0", std::nullopt},      // cut short
      {"130 170 800 600\n", std::nullopt},      // no full-screen mark
      {"130 170 800 600 2\n", std::nullopt},    // no such mark
      {"130 170 0 600 0\n", std::nullopt},      // no width
      {"130 170 800 -600 0\n", std::nullopt},   // below nothing
      {"130 170 40000 600 0\n", std::nullopt},  // beyond any display
      {"99999999999 1 1 1 0\n", std::nullopt},  // beyond an int
      {"130  170 800 600 0\n", std::nullopt},   // two blanks
      {"130 170 800 600 0\nx", std::nullopt},   // more after it
      {"130 170 800 600 0 \n", std::nullopt},   // a blank at the end
      {"0x10 170 800 600 0\n", std::nullopt},   // no decimal
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseWindowPlace(c.text), c.place) << c.text;
    // Formatting an accepted place must give the same text again, so reader and writer agree on
    // one spelling.
    if (c.place) {
      EXPECT_EQ(FormatWindowPlace(*c.place), c.text);
    }
  }
}

class WindowPlaceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so this must be a writable array; the folder it makes
    // has mode 0700.
    char pattern[] = "/tmp/window_place_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/window-1";
  }
  void TearDown() override {
    // The file goes first, since rmdir removes only an empty folder.
    unlink(path_.c_str());
    rmdir(folder_.c_str());
  }
  std::string folder_, path_;
};

TEST_F(WindowPlaceFile, GoesFromWriterToReaderInAPrivateFolder) {
  EXPECT_EQ(ReadWindowPlace(path_), std::nullopt);  // none written yet
  const WindowPlace place{60, 40, 720, 540, true};
  ASSERT_TRUE(WriteWindowPlace(path_, place));
  EXPECT_EQ(ReadWindowPlace(path_), place);
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  // The mask drops the file type bits; only the owner may read and write.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Garbage put there is no place.
  std::ofstream(path_) << "60 40 720";
  EXPECT_EQ(ReadWindowPlace(path_), std::nullopt);
}

TEST_F(WindowPlaceFile, IsNeitherReadNorWrittenInAFolderOpenToOthers) {
  ASSERT_TRUE(WriteWindowPlace(path_, {1, 2, 3, 4, false}));
  // The folder now lets others list and enter it, though the file's own mode is unchanged.
  ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
  EXPECT_EQ(ReadWindowPlace(path_), std::nullopt);
  EXPECT_FALSE(WriteWindowPlace(path_, {5, 6, 7, 8, false}));
  ASSERT_EQ(chmod(folder_.c_str(), 0700), 0);
  // The first place is still there, so the refused write did not touch the file.
  EXPECT_EQ(ReadWindowPlace(path_), (WindowPlace{1, 2, 3, 4, false}));
}

}  // namespace
}  // namespace pw::platform::sdl
