// The year view: the twelve months of one year, today's day in red, paged year by year.
#pragma once

#include <cstdint>

#include "screenkit/kit.h"

namespace pw::yearview {

inline constexpr char kBannerLine[] = "  PLANWICK PLUS 6.0  -  the year at a glance";

// The year view's copy of the screen kit.
screenkit::KitVariant YearViewKit();

struct YearView {
  int16_t shown_year = 0;
  int today_month = 0;
  int today_day = 0;
};

bool IsLeapYear(int year);
// 1 = Sunday ... 7 = Saturday.
int Weekday(int year, int month, int day);

void DrawTitleScreen(screenkit::Kit& kit);
void DrawYear(screenkit::Kit& kit, const YearView& view);

// The whole program after the settings are read: start, event loop, end.
void RunYearView(screenkit::Kit& kit);

}  // namespace pw::yearview
