/*
 * Checks the date heading, with its weekday, day, year and month, and the short month/day/year key
 * made from the same date. A headless kit with a set clock logs what is drawn, so texts, places
 * and colour are compared as lines. DateHeader also stores the date it read in kit.date, and
 * DateKey builds the key from there, so the heading is drawn before the key is asked for.
 */
#include "screenkit/date_header.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_kit.h"

namespace pw::screenkit {
namespace {

using testing::At;
using testing::HeadlessKit;

TEST(DateHeader, DrawsTheWeekdayDayYearAndMonthForEveryDayOfAWeek) {
  struct Case {
    int day;
    const char* name;
  };
  // 13 to 19 December 2026 run from Sunday to Saturday.
  const Case week[] = {{13, "SUNDAY"},   {14, "MONDAY"}, {15, "TUESDAY"}, {16, "WENDESDAY"},
                       {17, "THURSDAY"}, {18, "FRIDAY"}, {19, "SATURDAY"}};
  for (const Case& c : week) {
    SCOPED_TRACE(c.name);
    HeadlessKit hk("", At(2026, 12, c.day, 9, 41));
    Kit& kit = hk.kit();
    kit.graph.SetColor(0);
    DateHeader(kit, 135, 4);
    const std::string d = std::to_string(c.day);
    // The parts stand at fixed distances from the x passed in: weekday 80 to its left, day 30 and
    // year 50 to its right. With 135 that gives 55, 165 and 185.
    EXPECT_EQ(hk.Log(), "text 55 4 0 " + std::string(c.name) + "\ntext 165 4 0 " + d +
                            "\ntext 185 4 0 2026\ntext 135 4 0 DEC\n");
    EXPECT_EQ(kit.date.Year, 2026);
    EXPECT_EQ(kit.date.Month, 12);
    EXPECT_EQ(kit.date.Day, c.day);
  }
}

TEST(DateHeader, DrawsInTheCurrentColourWithoutLeadingZeros) {
  HeadlessKit hk("", At(1995, 7, 4, 12, 0));
  hk.kit().graph.SetColor(14);
  DateHeader(hk.kit(), 320, 80);
  EXPECT_EQ(hk.Log(),
            "text 240 80 14 TUESDAY\ntext 350 80 14 4\ntext 370 80 14 1995\ntext 320 80 14 JUL\n");
  int yellow = 0;  // pixels of "JUL" in the 8 x 8 font at (320, 80)
  for (int y = 80; y < 88; ++y) {
    for (int x = 320; x < 344; ++x) yellow += hk.Pixel(x, y) == 14;
  }
  // A loose lower bound shows that ink was drawn without fixing the glyphs' exact shapes.
  EXPECT_GT(yellow, 10);
}

TEST(DateKey, MonthAndDayWithoutLeadingZerosAndATwoDigitYear) {
  struct Case {
    int year, month, day;
    const char* key;
  };
  const Case cases[] = {
      {1995, 12, 25, "12/25/95"}, {1995, 7, 4, "7/4/95"},   {2000, 1, 1, "1/1/00"},
      {2005, 10, 9, "10/9/05"},   {2099, 2, 28, "2/28/99"}, {1980, 11, 30, "11/30/80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(DateKeyOf(c.year, c.month, c.day), c.key);
    // DateKey takes the date the header read last.
    HeadlessKit hk("", At(c.year, c.month, c.day, 8, 0));
    DateHeader(hk.kit(), 135, 4);
    EXPECT_EQ(DateKey(hk.kit()), c.key);
  }
}

TEST(DateKey, FollowsTheDateFieldsWhenTheCalendarMovesThem) {
  HeadlessKit hk("", At(2026, 12, 16, 8, 0));
  Kit& kit = hk.kit();
  DateHeader(kit, 135, 4);
  // The year stays at 2026, hence the 26 in the key.
  kit.date.Month = 3;
  kit.date.Day = 7;
  EXPECT_EQ(DateKey(kit), "3/7/26");
}

}  // namespace
}  // namespace pw::screenkit
