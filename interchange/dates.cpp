/*
 * Converts between the suite's date texts and numbers, and refuses texts that name no real day.
 * Both parsers walk a position through the text with Digits, check the separators by hand and
 * settle the day with DaysInMonth. ParseDateKey wants the whole text to fit, while
 * ParseReminderHeading takes whatever follows the day as a description. CanRing applies the same
 * month lengths to the numbers of a stored alarm.
 */
#include "interchange/dates.h"

#include <cctype>
#include <cstdio>

#include "interchange/text.h"

namespace pw::interchange {

// A month outside 1-12 has 0 days, so a caller that tests day >= 1 and day <= DaysInMonth refuses
// it without a month test of its own. February has 29 days in 2000 but 28 in 1900.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

namespace {

// Reads one or two digits at `pos`; -1 when there is none.
int Digits(std::string_view text, size_t& pos, size_t most) {
  int value = 0;
  size_t count = 0;
  while (pos < text.size() && count < most && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    value = value * 10 + (text[pos++] - '0');
    ++count;
  }
  return count == 0 ? -1 : value;
}

}  // namespace

int FullYear(int two_digits) {
  return two_digits >= 80 ? 1900 + two_digits : 2000 + two_digits;
}

std::string DateKeyOf(const Date& d) {
  // The same text the calendar builds for its shown day.
  char key[32];
  // The second % 100 keeps a negative year within two digits: -1 gives 99, and 2005 gives 05.
  std::snprintf(key, sizeof key, "%d/%d/%02d", d.month, d.day, ((d.year % 100) + 100) % 100);
  return key;
}

std::optional<Date> ParseDateKey(std::string_view key) {
  size_t pos = 0;
  const int month = Digits(key, pos, 2);
  if (month < 0 || pos >= key.size() || key[pos++] != '/') return std::nullopt;
  const int day = Digits(key, pos, 2);
  if (day < 0 || pos >= key.size() || key[pos++] != '/') return std::nullopt;
  const size_t year_at = pos;
  const int year = Digits(key, pos, 2);
  // The year must be exactly two digits and end the text: "3/5/4" and "3/5/2024" are both refused.
  if (year < 0 || pos - year_at != 2 || pos != key.size()) return std::nullopt;
  const Date date{FullYear(year), month, day};
  if (day < 1 || day > DaysInMonth(date.year, month)) return std::nullopt;
  return date;
}

std::optional<ReminderHeading> ParseReminderHeading(std::string_view heading) {
  // The month is the first one or two characters before a "/", blanks allowed before digits.
  size_t slash;
  if (heading.size() > 1 && heading[1] == '/') {
    slash = 1;
  } else if (heading.size() > 2 && heading[2] == '/') {
    slash = 2;
  } else {
    return std::nullopt;
  }
  size_t pos = 0;
  while (pos < slash && heading[pos] == ' ') ++pos;
  const int month = Digits(heading, pos, 2);
  if (month < 0 || pos != slash) return std::nullopt;
  pos = slash + 1;
  const int day = Digits(heading, pos, 2);
  // A reminder has no year, so the day is tested against leap year 2000 and 2/29 passes.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(2000, month)) return std::nullopt;
  std::string_view rest = heading.substr(pos);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // Just one hyphen is dropped, so a description that itself begins with one keeps it: "3/5 - -x"
  // gives "-x".
  if (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
  return ReminderHeading{month, day, std::string(Trim(rest))};
}

std::string ReminderHeadingOf(int month, int day, std::string_view description) {
  return std::to_string(month) + "/" + std::to_string(day) + " - " + std::string(description);
}

// The caller keeps k within the tables; it is not tested here. Year must be 0-99 before FullYear
// can place it in a century.
bool CanRing(const alarms::AlarmTables& tables, int k) {
  const alarms::AlarmDate& d = tables.AlarmDates[static_cast<size_t>(k)];
  const alarms::AlarmTime& t = tables.AlarmTimes[static_cast<size_t>(k)];
  return d.Year >= 0 && d.Year <= 99 && d.Month >= 1 && d.Month <= 12 && d.Day >= 1 &&
         d.Day <= DaysInMonth(FullYear(d.Year), d.Month) && t.Hour >= 0 && t.Hour <= 23 &&
         t.Minutes >= 0 && t.Minutes <= 59;
}

}  // namespace pw::interchange
