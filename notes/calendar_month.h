// The month arithmetic and grid geometry of the appointment calendar: month lengths by the
// Gregorian rule, the weekday of a date, where a day sits in the six-week grid and which day
// cell a click falls in.
#pragma once

namespace pw::notes {

bool IsLeapYear(int year);
// Days of `month` (1-12) in `year`: 31, 30, or 28/29 for February.
int MonthLength(int year, int month);
// Day of the week of a date, 0 = Sunday.
int WeekdayOf(int year, int month, int day);

// Where day d of a month whose day 1 falls on `first_weekday` sits: grid column 0-6 (Sunday
// first) and week row 0-5, and the pixel where its number is drawn.
struct DayPlace {
  int column = 0;
  int row = 0;
  int TextColumn() const { return 19 + 6 * column; }  // character units of 8 pixels
  int TextRow() const { return 10 + 2 * row; }        // character units of 12 pixels
  int X() const { return 8 * TextColumn(); }
  int Y() const { return 12 * TextRow(); }
};
DayPlace PlaceOfDay(int first_weekday, int day);

// The day cell (1-42, counted row by row) that contains (x, y), or 0 when the point lies on a
// grid line or outside the grid.
int DayCellAt(int x, int y);

}  // namespace pw::notes
