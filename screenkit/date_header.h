// The date line of the title bars and the key text of a date used by the note record files.
#pragma once

#include <string>

#include "screenkit/kit.h"

namespace pw::screenkit {

// Day names by day of the week (0 = Sunday), as the screens have always spelled them.
inline constexpr const char* kDayNames[7] = {"SUNDAY",   "MONDAY", "TUESDAY", "WENDESDAY",
                                             "THURSDAY", "FRIDAY", "SATURDAY"};
inline constexpr const char* kMonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Reads today's date into kit.date and draws it in the current colour: the day name at
// (x - 80, y), the month name at (x, y), the day at (x + 30, y) and the year at (x + 50, y).
void DateHeader(Kit& kit, int x, int y);

// The key text of kit.date: month "/" day "/" two-digit year, without leading zeros on month
// and day (7/4/95, 12/25/95, 1/1/00).
std::string DateKey(const Kit& kit);
// The same key text for any date.
std::string DateKeyOf(int year, int month, int day);

}  // namespace pw::screenkit
