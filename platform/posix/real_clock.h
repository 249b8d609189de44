// The wall clock plus the program's day offset: what a window-backed program calls "now".
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace pw::platform {

class RealClock : public Clock {
 public:
  // The clock starts `day_offset` days from the real date (PLANWICK_DAY_OFFSET, which a parent
  // program hands down).
  explicit RealClock(int64_t day_offset);
  DateTime Now() override;
  void Delay(int ms) override;
  bool SetDate(int year, int month, int day) override;
  int64_t DayOffset() const override { return day_offset_; }

 private:
  int64_t day_offset_ = 0;
};

// Calendar helpers shared by the clocks.
int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);
int DayOfWeek(int64_t days);  // 0 = Sunday
// DOS's Set Date: a real day in 1980 to 2099.
bool IsSettableDate(int year, int month, int day);

}  // namespace pw::platform
