/*
 * Reads today's date into kit.date, draws it, and makes the key text of a date. DateKey formats
 * whatever kit.date holds, so that must be filled first, as DateHeader does.
 */
#include "screenkit/date_header.h"

#include <cstdio>

namespace pw::screenkit {

void DateHeader(Kit& kit, int x, int y) {
  const platform::DateTime now = kit.platform.clock.Now();
  CurrentDate& d = kit.date;
  d.Year = static_cast<uint16_t>(now.year);
  d.Month = static_cast<uint16_t>(now.month);
  d.Day = static_cast<uint16_t>(now.day);
  d.DayOfWeek = static_cast<uint16_t>(now.day_of_week);
  Graph& g = kit.graph;
  // A day or month outside its name table is left undrawn, which keeps the index within the array.
  if (d.DayOfWeek < 7) g.OutTextXY(x - 80, y, kDayNames[d.DayOfWeek]);
  g.OutTextXY(x + 30, y, std::to_string(d.Day));
  g.OutTextXY(x + 50, y, std::to_string(d.Year));
  if (d.Month >= 1 && d.Month <= 12) g.OutTextXY(x, y, kMonthNames[d.Month - 1]);
}

std::string DateKey(const Kit& kit) {
  return DateKeyOf(kit.date.Year, kit.date.Month, kit.date.Day);
}

std::string DateKeyOf(int year, int month, int day) {
  char key[32];
  // The second remainder keeps negative years within two digits: -5 gives 95, and 2000 gives 00.
  std::snprintf(key, sizeof key, "%d/%d/%02d", month, day, ((year % 100) + 100) % 100);
  return key;
}

}  // namespace pw::screenkit
