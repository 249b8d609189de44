/*
 * Pure date and grid arithmetic: a weekday and a day number give a grid place for drawing, and a
 * pixel gives back a cell number for clicks.
 */
#include "notes/calendar_month.h"

#include <cstddef>

namespace pw::notes {
namespace {

// The hit areas of the day cells: the grid cells less their borders, strict bounds.
struct Span {
  int lo, hi;
};
// Both bounds are excluded, so x = 194 and x = 195 hit no cell.
constexpr Span kCellColumns[7] = {{145, 194}, {195, 240}, {241, 289}, {290, 336},
                                  {337, 384}, {385, 433}, {434, 480}};
constexpr Span kCellRows[6] = {{115, 138}, {139, 163}, {164, 186},
                               {187, 210}, {211, 234}, {235, 257}};

template <size_t N>
int IndexIn(const Span (&spans)[N], int v) {
  for (int i = 0; i < static_cast<int>(N); ++i) {
    if (spans[i].lo < v && v < spans[i].hi) return i;
  }
  return -1;
}

}  // namespace

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int MonthLength(int year, int month) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return IsLeapYear(year) ? 29 : 28;
    default:
      return 31;
  }
}

int WeekdayOf(int year, int month, int day) {
  // Sakamoto's method.
  static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so a leap day affects only the dates after
  // it.
  if (month < 3) year -= 1;
  const int w = (year + year / 4 - year / 100 + year / 400 + kOffsets[(month + 11) % 12] + day) % 7;
  return (w + 7) % 7;
}

// With first_weekday 5, day 31 gives p = 35: column 0, row 5.
DayPlace PlaceOfDay(int first_weekday, int day) {
  const int p = first_weekday + day - 1;
  return DayPlace{p % 7, p / 7};
}

int DayCellAt(int x, int y) {
  const int k = IndexIn(kCellColumns, x);
  const int w = IndexIn(kCellRows, y);
  if (k < 0 || w < 0) return 0;
  // Point (200, 150) is column 1, row 1, so cell 9; SelectCell subtracts FirstWeekday to get the
  // day.
  return 7 * w + k + 1;
}

}  // namespace pw::notes
