// When the resident alarm rings an alarm, and what it shows: the rules of a valid alarm, the
// window of a check with its twelve hours of catching up, ringing once, and the alarm's text.
#include "alarms/alarm_due.h"

#include <gtest/gtest.h>

#include "alarms/alarm_clock.h"

namespace pw::alarms {
namespace {

// Checks when an alarm is due, which alarms ring in a check, how an alarm is shown and how the
// clock runs, with tables built in memory instead of a file. With sets one alarm at an index
// counted from 0 and leaves the other nine at their defaults, which do not ring. DueMinute turns
// an alarm into a minute, DueAlarms holds that minute against the window of a check, and both are
// compared with LocalMinute. The clock test sets environment variables, which belong to the whole
// process, so it removes them again.
AlarmTables With(int index, int month, int day, int year, int hour, int minutes,
                 std::string note = "") {
  AlarmTables t;
  t.AlarmDates[index] = {static_cast<int16_t>(month), static_cast<int16_t>(day),
                         static_cast<int16_t>(year)};
  t.AlarmTimes[index] = {static_cast<int16_t>(hour), static_cast<int16_t>(minutes)};
  t.AlarmNotes[index] = std::move(note);
  return t;
}

TEST(DueMinute, OnlyARealDayAndTimeWithATwoDigitYearRings) {
  struct Row {
    int month, day, year, hour, minutes;
    std::optional<int64_t> due;
  };
  // The two-digit years turn at 80: 80 reads as 1980 and 79 as 2079, with 0 as 2000. A year
  // outside 0 to 99 has no due minute, so 1995 written in full is refused just like -5. The date
  // must exist too: 29 February is accepted in 24 and refused in 23.
  const Row rows[] = {
      {7, 4, 95, 9, 30, LocalMinute(1995, 7, 4, 9, 30)},
      {12, 16, 26, 23, 59, LocalMinute(2026, 12, 16, 23, 59)},
      {1, 1, 80, 0, 0, LocalMinute(1980, 1, 1, 0, 0)},
      {12, 31, 79, 0, 0, LocalMinute(2079, 12, 31, 0, 0)},
      {2, 29, 24, 12, 0, LocalMinute(2024, 2, 29, 12, 0)},
      {1, 1, 0, 0, 0, LocalMinute(2000, 1, 1, 0, 0)},
      {0, 0, 0, 0, 0, std::nullopt},  // a new, empty alarm
      {2, 29, 23, 12, 0, std::nullopt},
      {4, 31, 26, 12, 0, std::nullopt},
      {13, 1, 26, 12, 0, std::nullopt},
      {-1, 1, 26, 12, 0, std::nullopt},
      {1, 0, 26, 12, 0, std::nullopt},
      {1, 1, -5, 12, 0, std::nullopt},
      {1, 1, 100, 12, 0, std::nullopt},
      {1, 1, 1995, 12, 0, std::nullopt},
      {1, 1, 26, 24, 0, std::nullopt},
      {1, 1, 26, -1, 0, std::nullopt},
      {1, 1, 26, 12, 60, std::nullopt},
      {1, 1, 26, 12, -5, std::nullopt},
      {32767, 32767, 32767, 32767, 32767, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.month) + "/" + std::to_string(r.day) + "/" +
                 std::to_string(r.year) + " " + std::to_string(r.hour) + ":" +
                 std::to_string(r.minutes));
    // The alarm sits at index 4, not 0, so a DueMinute that ignored its index would read an empty
    // alarm and fail the valid rows.
    EXPECT_EQ(DueMinute(With(4, r.month, r.day, r.year, r.hour, r.minutes), 4), r.due);
  }
}

TEST(DueAlarms, RingAtTheirMinuteOnceAndCatchUpTwelveHours) {
  const int64_t at = LocalMinute(2026, 12, 16, 9, 30);  // alarm 3's minute
  const AlarmTables tables = With(2, 12, 16, 26, 9, 30);
  // Holds, per alarm, the minute it last rang for. An alarm is held back when that entry equals
  // its due minute, so moving it to another time lets it ring again.
  RungMinutes rang_there{};
  rang_there[2] = at;
  RungMinutes rang_elsewhere{};
  rang_elsewhere[2] = at - 60;  // it rang before it was moved to 9:30
  struct Row {
    const char* what;
    // The window leaves out checked_through and includes now: with at - 1 and at the alarm rings,
    // with at and at + 1 it does not.
    int64_t checked_through, now;
    RungMinutes rung;
    bool rings;
  };
  // Twelve hours are 720 minutes, so a check at at + 720 still rings and one at at + 721 does not.
  // When the clock goes far back, now lies before the due minute and nothing rings.
  const Row rows[] = {
      {"the turn of its minute", at - 1, at, {}, true},
      {"a minute early", at - 2, at - 1, {}, false},
      {"the minute after", at, at + 1, {}, false},
      {"the minute it was started in", at, at, {}, false},
      {"woken an hour late", at - 1, at + 60, {}, true},
      {"woken twelve hours late", at - 1, at + 720, {}, true},
      {"woken later than that", at - 1, at + 721, {}, false},
      {"the clock set back over it again", at - 10, at, rang_there, false},
      {"moved to a new minute", at - 1, at, rang_elsewhere, true},
      {"the clock set far back", at - 1, at - 600, {}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::vector<int> due = DueAlarms(tables, r.rung, r.checked_through, r.now);
    EXPECT_EQ(due, r.rings ? std::vector<int>{2} : std::vector<int>{});
  }
}

TEST(DueAlarms, TenAlarmsRingInTheirOrder) {
  AlarmTables tables;
  // The alarms are filled in the order 7, 0, 4 but expected as 0, 4, 7: the result follows the
  // index.
  for (int k : {7, 0, 4}) {
    tables.AlarmDates[k] = {1, 2, 27};
    tables.AlarmTimes[k] = {6, 0};
  }
  // Six hours back is within the twelve hours of catching up, yet the alarm stays silent because
  // its minute lies before checked_through.
  tables.AlarmDates[5] = {1, 2, 27};  // 00:00, long past
  const int64_t at = LocalMinute(2027, 1, 2, 6, 0);
  EXPECT_EQ(DueAlarms(tables, {}, at - 1, at), (std::vector<int>{0, 4, 7}));
}

TEST(AlarmText, ShowsDateTimeAndTheNoteInUnicode) {
  // Notes hold code page 437 bytes: 82 becomes é, 9C £, 01 ☺ and DB █. The literal is split before
  // the 5 because a hex escape would take that digit in. Trailing blanks go, so a blank note
  // leaves no space after the time. The note with a zero byte needs its length given, and the byte
  // is dropped from the text.
  const std::pair<AlarmTables, std::string> rows[] = {
      {With(2, 7, 4, 95, 9, 30, "CALL BANK"), "07/04/95 09:30 CALL BANK"},
      {With(2, 12, 16, 26, 0, 5, ""), "12/16/26 00:05"},
      {With(2, 12, 16, 26, 0, 5, "   "), "12/16/26 00:05"},
      {With(2, 1, 2, 3, 4, 5,
            "Caf\x82 \x9c"
            "5 \x01\xdb  "),
       "01/02/03 04:05 Café £5 ☺█"},
      {With(2, 1, 2, 3, 4, 5, std::string("A\0B", 3)), "01/02/03 04:05 AB"},
  };
  for (const auto& [tables, text] : rows) EXPECT_EQ(AlarmText(tables, 2), text);
}

TEST(AlarmClock, StartsAtTheGivenMomentAndRunsOnInRealTime) {
  setenv("PLANWICK_CLOCK", "2026-12-16T09:29:58", 1);
  // The offset of -1 moves 16 December to the 15th, which is the date expected below.
  setenv("PLANWICK_DAY_OFFSET", "-1", 1);
  std::string error;
  // Real time is a count of nanoseconds passed in by the test, so two seconds go by without
  // waiting.
  const int64_t real = 1'000'000'000'000'000'000;
  const std::optional<AlarmClock> clock = AlarmClock::FromEnvironment(real, error);
  // Removed before the assertion, which would leave the test on failure. The readings below still
  // expect the 15th, so the clock must have taken its offset when it was made.
  unsetenv("PLANWICK_DAY_OFFSET");
  ASSERT_TRUE(clock);
  const int64_t second = 1'000'000'000;
  EXPECT_EQ(AlarmClock::MinuteOf(clock->Local(real)), LocalMinute(2026, 12, 15, 9, 29));
  EXPECT_EQ(AlarmClock::MinuteOf(clock->Local(real + 2 * second)),
            LocalMinute(2026, 12, 15, 9, 30));
  // The turn of the minute is two seconds of real time away.
  EXPECT_EQ(clock->RealAt(AlarmClock::NextMinute(clock->Local(real)), real), real + 2 * second);

  // The text has the right shape but 30 February does not exist. The error has to name the
  // variable, so that the user knows which setting to correct.
  setenv("PLANWICK_CLOCK", "2026-02-30T09:00:00", 1);
  EXPECT_FALSE(AlarmClock::FromEnvironment(real, error));
  EXPECT_NE(error.find("PLANWICK_CLOCK"), std::string::npos);
  unsetenv("PLANWICK_CLOCK");
}

}  // namespace
}  // namespace pw::alarms
