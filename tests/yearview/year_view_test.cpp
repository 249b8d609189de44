/*
 * Runs the year view on scripts of keys, clicks and snapshots and checks what it drew and how it
 * ended. Each run leaves a log in which a drawn text reads "text X Y COLOUR STRING", and most
 * tests look for such lines, so positions, colours and padding are all part of what is expected.
 * Snapshot lines in the log serve as marks that separate the drawing of one year from the next.
 * The last test compares pixels instead, between the default kit and the year view's own.
 */
#include "yearview/year_view.h"

#include <gtest/gtest.h>

#include <regex>

#include "screenkit/primitives.h"
#include "tests/support/headless_kit.h"

namespace pw::yearview {
namespace {

using testing::At;
using testing::HeadlessKit;

// The year view run on a script, with a help file present so that no key goes to its message.
class YearViewRun {
 public:
  YearViewRun(const std::string& script, platform::DateTime today)
      : hk_(script, today, YearViewKit()) {
    testing::WriteFile("HELP.DAT", "$1\r\nhelp$");
    try {
      RunYearView(hk_.kit());
      // A normal return counts as 0, while a Halt brings its own code.
      exit_code_ = 0;
    } catch (const platform::Halt& halt) {
      exit_code_ = halt.exit_code;
    }
  }
  std::string Log() const { return hk_.Log(); }
  int exit_code() const { return exit_code_; }
  HeadlessKit& hk() { return hk_; }

 private:
  HeadlessKit hk_;
  int exit_code_ = -1;
};

// The newline pins the end of the line, so a longer text with the same beginning does not match.
// The start is not pinned.
bool Has(const std::string& log, const std::string& line) {
  return log.find(line + "\n") != std::string::npos;
}

// The "29" February gets in a leap year: a text of exactly those two characters.
std::vector<std::string> LeapDays(const std::string& log) {
  std::vector<std::string> found;
  // Ordinary days are padded to three characters, as in " 28", so a 29 right after the single
  // separating blank can only be the leap day. The captured part is position and colour, such as
  // "176 90 0".
  const std::regex leap("text (\\d+ \\d+ \\d+) 29\n");
  for (std::sregex_iterator it(log.begin(), log.end(), leap), end; it != end; ++it)
    found.push_back((*it)[1]);
  return found;
}

TEST(YearView, MonthsStartOnTheirWeekdays) {
  YearViewRun run("key Esc", At(1995, 5, 10, 12, 0));
  const std::string log = run.Log();
  EXPECT_EQ(run.exit_code(), 0);
  EXPECT_TRUE(Has(log, "text 3 4 0 1995"));
  // One blank separates the colour from the text, and the other two pad the day to three
  // characters.
  EXPECT_TRUE(Has(log, "text 18 50 0   1")) << "1 January 1995 is a Sunday";
  EXPECT_TRUE(Has(log, "text 426 150 0   1")) << "1 July 1995 is a Saturday";
  EXPECT_TRUE(Has(log, "text 60 28 0 JANUARY"));
  EXPECT_TRUE(Has(log, "text 210 28 0 FEBRUARY"));
  EXPECT_TRUE(Has(log, "text 250 4 0  [YEAR VIEW]"));
  EXPECT_NE(log.find("text 50 340 0   PLANWICK PLUS 6.0"), std::string::npos);
  EXPECT_TRUE(Has(log, "text 72 160 4  10")) << "today, 10 May, in red";
  EXPECT_TRUE(LeapDays(log).empty());
}

TEST(YearView, TheLeapDayFollowsDay28) {
  struct Case {
    int year;
    std::vector<std::string> leap_day;
  };
  // Weekday columns are 18 pixels apart and rows 10. February's Sunday column starts at 168, and
  // the unpadded "29" stands 8 further right: 168 + 8 = 176 for Sunday in 2004, 176 + 6 * 18 = 284
  // for Saturday in 2020, and 176 + 2 * 18 = 212 for Tuesday in 2000. 2100 and 1900 are divisible
  // by 100 but not by 400, so they have no such day.
  const Case cases[] = {
      {2004, {"176 90 0"}},  // 28 February a Saturday: first column of the next row
      {2020, {"284 90 0"}},  // 28 February a Friday: beside it
      {2000, {"212 90 0"}}, {2100, {}}, {1900, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    YearViewRun run("key Esc", At(c.year, 6, 1, 12, 0));
    EXPECT_EQ(LeapDays(run.Log()), c.leap_day);
  }
}

TEST(YearView, TodayIsRedInEveryYearPagedTo) {
  // A snapshot is taken when the program next waits, so each one closes a year's drawing.
  YearViewRun run("snap s.png\nkey PgUp\nsnap a.png\nkey PgDn\nkey PgDn\nsnap b.png\nkey Esc",
                  At(2026, 12, 16, 9, 0));
  const std::string log = run.Log();
  // The log is cut at the snapshots. The last piece covers both PgDn keys, so it holds 2026 again
  // as well as 2025.
  const size_t s = log.find("snap s.png"), a = log.find("snap a.png"), b = log.find("snap b.png");
  const std::string start = log.substr(0, s), next = log.substr(s, a - s),
                    back = log.substr(a, b - a);
  EXPECT_TRUE(Has(start, "text 3 4 0 2026"));
  EXPECT_TRUE(Has(next, "text 3 4 0 2027"));
  EXPECT_TRUE(Has(back, "text 3 4 0 2025"));
  // 16 December: a Wednesday in 2026, a Thursday in 2027 and a Tuesday in 2025.
  EXPECT_TRUE(Has(start, "text 522 270 4  16"));
  // One weekday later is one column of 18 pixels: 522 becomes 540, and 504 in the year before.
  EXPECT_TRUE(Has(next, "text 540 270 4  16"));
  EXPECT_TRUE(Has(back, "text 504 270 4  16"));
}

TEST(YearView, TheLeapDayItselfIsRedOnlyInLeapYears) {
  YearViewRun run("snap a.png\nkey PgUp\nkey Esc", At(2004, 2, 29, 9, 0));
  const std::string log = run.Log();
  const size_t a = log.find("snap a.png");
  // The third number is the colour: 4 is red, while the 28 checked next stays at 0.
  EXPECT_EQ(LeapDays(log.substr(0, a)), std::vector<std::string>{"176 90 4"});
  EXPECT_TRUE(Has(log.substr(0, a), "text 276 80 0  28"));
  // Matches any day number drawn in red, so the rest of the log, where 2005 is drawn, must have
  // none at all.
  std::regex red_day("text \\d+ \\d+ 4 [ \\d]+\n");
  EXPECT_FALSE(std::regex_search(log.substr(a), red_day)) << "2005 has no 29 February";
}

TEST(YearView, ClicksPageAndLeave) {
  struct Case {
    const char* script;
    const char* year_line;  // the last year drawn
    int exit_code;
  };
  // A left click pages forward, a right one back, and both buttons together leave the year as it
  // is. The scripts that do not leave the view end with 99.
  const Case cases[] = {
      {"click 300 200\nkey Esc", "text 3 4 0 2027", 0},
      {"click 300 200 right\nkey Esc", "text 3 4 0 2025", 0},
      {"click 300 200 both\nkey Esc", "text 3 4 0 2026", 0},
      {"click 620 5", "text 3 4 0 2026", 0},
      {"click 620 12", "text 3 4 0 2027", 99},  // below the corner: a left click elsewhere
      {"key a", "text 3 4 0 2026", 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    YearViewRun run(c.script, At(2026, 12, 16, 9, 0));
    const std::string log = run.Log();
    // The last heading in the log is the year shown at the end; 15 characters are "text 3 4 0 "
    // and four digits.
    EXPECT_EQ(log.substr(log.rfind("text 3 4 0 ")).substr(0, 15), c.year_line);
    EXPECT_EQ(run.exit_code(), c.exit_code);
  }
}

TEST(YearView, ItsKitDrawsPanelsAndTitleBarsItsOwnWay) {
  // The same calls go to both kits, so a pixel that differs comes from the kit's own settings.
  HeadlessKit planwick("");
  HeadlessKit months("", At(2026, 1, 1, 0, 0), YearViewKit());
  for (HeadlessKit* hk : {&planwick, &months}) {
    screenkit::FillBox(hk->kit(), 0, 0, 639, 349, 0, 1, 1);
    screenkit::DrawPanel(hk->kit(), 18, 10, 592, 302);
    screenkit::DrawTitleBar(hk->kit(), 0, 336);
  }
  EXPECT_EQ(planwick.Pixel(611, 100), 7);
  EXPECT_EQ(months.Pixel(611, 100), 1);
  // At x 45 only the default kit's bar shows 15; the year view's shows it at 48 and 603.
  EXPECT_EQ(planwick.Pixel(45, 340), 15);
  EXPECT_EQ(months.Pixel(45, 340), 7);
  EXPECT_EQ(months.Pixel(48, 340), 15);
  EXPECT_EQ(months.Pixel(603, 340), 15);
}

}  // namespace
}  // namespace pw::yearview
