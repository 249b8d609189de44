#include "screenkit/help.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "tests/support/headless_kit.h"

namespace pw::screenkit {
namespace {

using testing::HeadlessKit;
using testing::ReadFile;
using testing::WriteFile;

// One character the help page drew: where, and which.
struct Drawn {
  int x, y;
  char ch;
  bool operator==(const Drawn&) const = default;
};

// The "text" lines of the log from `from` on, as characters.
std::vector<Drawn> DrawnText(const std::string& log, size_t from = 0) {
  std::vector<Drawn> out;
  std::istringstream in(log.substr(from));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("text ", 0) != 0) continue;
    std::istringstream fields(line.substr(5));
    int x = 0, y = 0, colour = 0;
    fields >> x >> y >> colour;
    const std::string rest = line.substr(line.size() - 1);
    out.push_back({x, y, rest[0]});
  }
  return out;
}

// Loads `content` as HELP.DAT, shows `page`, and returns what the page drew.
std::vector<Drawn> ShowPage(const std::string& content, int page) {
  HeadlessKit hk("");
  WriteFile("HELP.DAT", content);
  LoadHelp(hk.kit());
  const size_t before = hk.Log().size();
  ShowHelp(hk.kit(), page);
  return DrawnText(hk.Log(), before);
}

TEST(LoadHelp, AMissingFileIsReportedOnceAndLeavesOnlyMarkers) {
  // A directory of that name is no help file either.
  for (const bool as_directory : {false, true}) {
    SCOPED_TRACE(as_directory ? "directory" : "no file");
    HeadlessKit hk("key x\nkey y");
    if (as_directory) mkdir("HELP.DAT", 0755);
    Kit& kit = hk.kit();
    LoadHelp(kit);
    const std::string log = hk.Log();
    EXPECT_NE(log.find("console 12 16 HELP.DAT FILE NOT FOUND IN CURRENT DIRECTORY\n"),
              std::string::npos);
    EXPECT_NE(log.find("console 14 16      HELP SCREENS WILL NOT BE AVAILABLE\n"),
              std::string::npos);
    EXPECT_NE(log.find("console 16 16        PRESS ANY KEY TO CONTINUE\n"), std::string::npos);
    EXPECT_EQ(kit.input.Key, 'x');  // one event was awaited, and only one
    EXPECT_EQ(kit.help_text, std::string(kHelpBufferSize, '$'));

    // Every page is then an empty grey panel.
    const size_t before = hk.Log().size();
    ShowHelp(kit, 1);
    EXPECT_TRUE(DrawnText(hk.Log(), before).empty());
    EXPECT_EQ(hk.Pixel(300, 150), 7);
  }
}

TEST(LoadHelp, TheNameIsFoundWhateverItsCase) {
  HeadlessKit hk("");
  WriteFile("help.dat", "$01\r\nHi$");
  LoadHelp(hk.kit());
  EXPECT_EQ(hk.kit().help_text, "$01\r\nHi$");
  EXPECT_EQ(hk.Log().find("console"), std::string::npos);
}

TEST(LoadHelp, OnlyTheFirst9001BytesAreKept) {
  // Page 2's text starts at byte 8995 and runs past the 9001st byte of the file.
  std::string file = "$01\r\n" + std::string(8985, 'a') + "$02\r\nHIDDEN!$03\r\nX$";
  ASSERT_EQ(file.find("N!"), 9000u);
  HeadlessKit hk("");
  WriteFile("HELP.DAT", file);
  LoadHelp(hk.kit());
  EXPECT_EQ(hk.kit().help_text.size(), kHelpBufferSize);

  const size_t before = hk.Log().size();
  ShowHelp(hk.kit(), 2);
  const std::vector<Drawn> page2 = DrawnText(hk.Log(), before);
  std::string shown;
  for (const Drawn& d : page2) shown += d.ch;
  EXPECT_EQ(shown, "HIDDEN");
  // The third marker lies beyond the kept text: an empty panel.
  EXPECT_TRUE(ShowPage(file, 3).empty());
}

TEST(ShowHelp, LinesStepNinePixelsAndTheLineFeedTakesAPlace) {
  const std::string file = "$01\r\nAB\r\nC\r\n$02\r\nZ$";
  EXPECT_EQ(ShowPage(file, 1), (std::vector<Drawn>{{58, 50, 'A'}, {66, 50, 'B'}, {58, 59, 'C'}}));
  EXPECT_EQ(ShowPage(file, 2), (std::vector<Drawn>{{58, 50, 'Z'}}));
  // Fewer markers than the page number, or a marker with nothing after it: the bare panel.
  EXPECT_TRUE(ShowPage(file, 3).empty());
  EXPECT_TRUE(ShowPage(file, 9).empty());
  EXPECT_TRUE(ShowPage("$$$$$$$$$$", 1).empty());
}

TEST(ShowHelp, APageWithoutLineEndsIsOneLineRunningOffTheScreen) {
  const std::vector<Drawn> drawn = ShowPage("$abc" + std::string(100, 'W') + "$", 1);
  ASSERT_EQ(drawn.size(), 100u);
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i], (Drawn{50 + 8 * static_cast<int>(i), 50, 'W'}));
  }
}

TEST(ShowHelp, ThePanelIsDrawnAndTheTextIsBlack) {
  HeadlessKit hk("");
  WriteFile("HELP.DAT", "$01\r\n\r\n\xdb\xdb\xdb$");
  LoadHelp(hk.kit());
  ShowHelp(hk.kit(), 1);
  EXPECT_EQ(hk.Pixel(300, 200), 7);  // the grey face
  EXPECT_EQ(hk.Pixel(60, 62), 0);    // a full block character at (58, 59)
  EXPECT_EQ(hk.kit().graph.GetColor(), 0);
}

// The help file we ship: every page the programs open has text, and it fits inside the panel.
TEST(ShippedHelp, EveryPageTheProgramsShowFitsThePanel) {
  const std::string shipped = ReadFile(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT");
  ASSERT_FALSE(shipped.empty());
  EXPECT_LE(shipped.size(), kHelpBufferSize);
  for (const int page : {1, 3, 4, 5, 8, 14, 16}) {
    SCOPED_TRACE(page);
    const std::vector<Drawn> drawn = ShowPage(shipped, page);
    EXPECT_GT(drawn.size(), 100u);
    for (const Drawn& d : drawn) {
      // The face of DrawPanel(40, 40, 560, 250) runs from (43, 53) to (600, 290).
      EXPECT_GE(d.y, 59) << d.ch;
      EXPECT_LE(d.y + 8, 290) << d.ch;
      EXPECT_LE(d.x + 8, 600) << d.ch;
    }
  }
}

}  // namespace
}  // namespace pw::screenkit
