/*
 * Draws a calendar of twelve month boxes for one year and lets the user page through the years by
 * key or mouse. RunYearView sets up the kit, reads the clock once into a YearView and then waits
 * for events, changing shown_year and redrawing on each page step. DrawYear wipes the area below
 * the title bar and calls DrawMonth for each month, which places its days using Weekday and
 * IsLeapYear. The title screen clears everything, so it has to be drawn before the first DrawYear.
 */
#include "yearview/year_view.h"

#include <cstdio>
#include <string>

#include "platform/pc_keys.h"
#include "platform/posix/real_clock.h"
#include "screenkit/clock.h"
#include "screenkit/events.h"
#include "screenkit/frame.h"
#include "screenkit/help.h"
#include "screenkit/primitives.h"
#include "screenkit/screen.h"

namespace pw::yearview {

using screenkit::FillBox;
using screenkit::Kit;

namespace {

// Names are drawn from one fixed x, so leading blanks centre the shorter ones.
constexpr const char* kMonthNames[12] = {"JANUARY",   "FEBRUARY", "  MARCH",  " APRIL",
                                         "  MAY",     " JUNE",    "  JULY",   " AUGUST",
                                         "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
// February stays at 28 here; DrawMonth adds the 29th itself.
constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

struct WeekdayLetter {
  const char* letter;
  int dx;
};
constexpr WeekdayLetter kWeekdayLetters[7] = {{"S", 18}, {"M", 36},  {"T", 51}, {"W", 69},
                                              {"T", 88}, {"F", 108}, {"S", 124}};

using platform::kScanPgDn;
using platform::kScanPgUp;

// Pads on the left to three characters, so 5 becomes two blanks and a 5 and the units line up;
// longer numbers pass unchanged.
std::string RightAligned3(int n) {
  std::string text = std::to_string(n);
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  return text;
}

void DrawMonth(Kit& kit, const YearView& view, int m) {
  screenkit::Graph& g = kit.graph;
  // Four months to a row: m = 6 gives q = 1, b = 1, hence f = 168 and e = 130 as the pixel origin.
  const int q = (m - 1) % 4, b = (m - 1) / 4;
  const int c = 3 + 25 * q, d = 3 + 10 * b;
  const int f = 6 * c, e = 10 * d;
  FillBox(kit, f + 5, e - 4, f + 140, e + 17, 0, 8, 1);
  g.SetColor(0);
  g.Rectangle(f + 5, e - 5, f + 140, e + 17);
  g.Rectangle(f + 5, e - 5, f + 140, e + 80);
  g.SetColor(0);
  g.OutTextXY(f + 42, e - 2, kMonthNames[m - 1]);
  // The year label lies above the area DrawYear wipes, so the old year must be erased here.
  FillBox(kit, 0, 0, 40, 10, 0, 7, 1);
  g.OutTextXY(3, 4, std::to_string(view.shown_year));
  for (const WeekdayLetter& w : kWeekdayLetters) g.OutTextXY(f + w.dx, e + 8, w.letter);

  const int s = Weekday(view.shown_year, m, 1);
  int x28 = 0, y28 = 0;
  for (int i = 1; i <= kMonthLength[m - 1]; ++i) {
    // Zero-based cell in the grid: if the 1st is a Saturday (s = 7), day 1 gets p = 6, row 1,
    // column 7, and day 2 wraps to row 2, column 1.
    const int p = i - 1 + s - 1;
    const int row = p / 7 + 1, column = p % 7 + 1;
    const int x = 18 * column + f - 18, y = 10 * (row + d + 1);
    g.SetColor(i == view.today_day && m == view.today_month ? 4 : 0);
    g.OutTextXY(x, y, RightAligned3(i));
    if (i == 28) {
      x28 = x;
      y28 = y;
    }
  }
  if (m == 2 && IsLeapYear(view.shown_year)) {
    g.SetColor(view.today_month == 2 && view.today_day == 29 ? 4 : 0);
    // In February f is 168, so a 28th in column 7 has x28 = 276 and 302 fails the test: the 29th
    // goes to column 1, one row down. Column 6 gives 284 and stays on the row.
    if (x28 + 26 < 298) {
      g.OutTextXY(x28 + 26, y28, "29");
    } else {
      g.OutTextXY(x28 - 100, y28 + 10, "29");
    }
  }
}

}  // namespace

screenkit::KitVariant YearViewKit() {
  screenkit::KitVariant v;
  v.settings_name = "PWPLUS.CFG";
  v.panel_face_extra = 0;
  v.title_highlights[0] = 47;
  v.title_highlights[1] = 49;
  v.title_highlights[2] = 602;
  v.title_highlights[3] = 603;
  v.clock_hides_pointer = false;
  v.clock_after_saver = false;
  return v;
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int Weekday(int year, int month, int day) {
  return platform::DayOfWeek(platform::DaysFromCivil(year, month, day)) + 1;
}

void DrawTitleScreen(Kit& kit) {
  screenkit::Graph& g = kit.graph;
  screenkit::DrawScreenFrame(kit, {.clear = true, .background_top = 0});
  g.SetColor(0);
  g.OutTextXY(610, 4, "ESC");
  g.OutTextXY(50, 340, kBannerLine);
  g.OutTextXY(250, 4, " [YEAR VIEW]");
  g.SetColor(0);
  screenkit::ShowClock(kit, 525, 3, false);
}

void DrawYear(Kit& kit, const YearView& view) {
  FillBox(kit, 0, 17, 720, 332, kit.colours.BackPenColour, kit.colours.BackColour,
          kit.back_pattern);
  screenkit::DrawPanel(kit, 18, 10, 592, 302);
  for (int m = 1; m <= 12; ++m) DrawMonth(kit, view, m);
}

void RunYearView(Kit& kit) {
  screenkit::LoadSettings(kit);
  screenkit::LoadHelp(kit);
  screenkit::OpenScreen(kit);
  screenkit::MouseReset(kit);
  DrawTitleScreen(kit);
  const platform::DateTime today = kit.platform.clock.Now();
  YearView view;
  view.shown_year = static_cast<int16_t>(today.year);
  view.today_month = today.month;
  view.today_day = today.day;
  DrawYear(kit, view);

  screenkit::InputState& in = kit.input;
  for (;;) {
    screenkit::WaitEvent(kit);
    // Must precede the paging test, since a left click in this corner would otherwise also turn
    // the year.
    if (in.MouseButtons == 1 && in.MouseX > 600 && in.MouseY < 10) break;
    // Extended keys arrive with Key 0 and their scan code in ExtKey. PgUp or a left click goes
    // forward a year.
    if ((in.Key == 0 && in.ExtKey == kScanPgUp) || in.MouseButtons == 1) {
      view.shown_year = static_cast<int16_t>(view.shown_year + 1);
      DrawYear(kit, view);
    }
    if ((in.Key == 0 && in.ExtKey == kScanPgDn) || in.MouseButtons == 2) {
      view.shown_year = static_cast<int16_t>(view.shown_year - 1);
      DrawYear(kit, view);
    }
    if (in.Key == 27) break;
  }
  in.Key = 0;
  screenkit::CloseScreen(kit);
}

}  // namespace pw::yearview
