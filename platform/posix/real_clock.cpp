/*
 * Turns the system's local time into a date and time shifted by a whole number of days. A reading
 * becomes a day count, the offset is added, and the count is turned back into a calendar date, so
 * month ends and leap years come out right. Setting the date changes only that offset in the
 * object; the system clock and the time of day stay as they are.
 */
#include "platform/posix/real_clock.h"

#include <cerrno>
#include <ctime>

namespace pw::platform {

namespace {

struct LocalNow {
  int64_t days;  // since 1970-01-01
  int hour, minute, second, hundredths;
};

LocalNow ReadLocalNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return LocalNow{DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                  local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(ts.tv_nsec / 10'000'000)};
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

// Days are counted from 1970-01-01 in the proleptic Gregorian calendar, with years starting on
// 1 March so that the leap day falls at the end of a year; 400-year eras repeat exactly.
int64_t DaysFromCivil(int year, int month, int day) {
  int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  // Division truncates toward zero, hence the shift for negative years: y = -1 gives era -1 and
  // year_of_era 399.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t year_of_era = y - era * 400;                                             // 0..399
  int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // 0..365
  int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t day_of_era = days - era * 146097;  // 0..146096
  // Takes the leap days out before dividing by 365. The era's last day, 146096, gives (146096 -
  // 100 + 4 - 1) / 365 = 399; undivided by this correction it would be 400, out of range.
  int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  int64_t mp = (5 * day_of_year + 2) / 153;  // month counted from March, 0..11
  day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
}

int DayOfWeek(int64_t days) {
  // 1970-01-01 was a Thursday.
  int64_t dow = (days + 4) % 7;
  // The remainder keeps the sign of `days`: -5 gives -1, which becomes 6, Saturday.
  return static_cast<int>(dow < 0 ? dow + 7 : dow);
}

bool IsSettableDate(int year, int month, int day) {
  // The month is checked before DaysInMonth uses it as an array index.
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
  return day <= DaysInMonth(year, month);
}

RealClock::RealClock(int64_t day_offset) : day_offset_(day_offset) {}

DateTime RealClock::Now() {
  LocalNow now = ReadLocalNow();
  DateTime result;
  int64_t days = now.days + day_offset_;
  CivilFromDays(days, result.year, result.month, result.day);
  result.hour = now.hour;
  result.minute = now.minute;
  result.second = now.second;
  result.hundredths = now.hundredths;
  result.day_of_week = DayOfWeek(days);
  return result;
}

void RealClock::Delay(int ms) {
  if (ms <= 0) return;
  timespec rest{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000L};
  // An interrupted sleep leaves the remaining time in `rest`, so a signal doesn't lengthen the
  // delay.
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

bool RealClock::SetDate(int year, int month, int day) {
  if (!IsSettableDate(year, month, day)) return false;
  // Measured from the real date, not the shifted one, so a second call replaces the offset instead
  // of adding to it.
  day_offset_ = DaysFromCivil(year, month, day) - ReadLocalNow().days;
  return true;
}

}  // namespace pw::platform
