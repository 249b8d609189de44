// alarmctl, the alarm control program: the ten alarms of alarm.dat viewed and edited in a list,
// and the resident alarm shown, restarted after each visit of the list, and removed.
#pragma once

#include "alarms/alarm_file.h"
#include "platform/handler_registry.h"
#include "screenkit/input_field.h"
#include "screenkit/kit.h"
#include "screenkit/selection_bar.h"

namespace pw::alarms {

inline constexpr char kBannerLine[] =
    "  BUSINESS PLANWICK 6.0  -  ten alarms and the resident alarm";

// The help page of the alarm control.
inline constexpr int kHelpPage = 16;

// The resident alarm is known by its handler on the timer tick.
inline constexpr int kTimerVector = 8;
inline constexpr char kTimerIdent[] = "TICKCLOCK";

// The alarm control's copy of the screen kit.
screenkit::KitVariant AlarmControlKit();

// The program's state: its kit, the registry its status box asks, the alarm tables, the
// list's cursor, the input field's result and the one selection bar.
struct AlarmControl {
  AlarmControl(screenkit::Kit& k, platform::HandlerRegistry& r) : kit(k), registry(r) {}

  screenkit::Kit& kit;
  platform::HandlerRegistry& registry;
  AlarmTables alarms;
  int AlarmCursor = 1;  // the alarm row selected in the list, 1 to 10
  screenkit::FieldState field;
  screenkit::SelectionBar bar;
};

// The whole program: start-up, main loop, end. Throws platform::RuntimeError when alarm.dat
// cannot be made or written.
void RunAlarmControl(AlarmControl& ctl);

void DrawMainScreen(AlarmControl& ctl);
// Runs until the exit test ends it.
void RunMainLoop(AlarmControl& ctl);
bool ResidentAlarmInstalled(AlarmControl& ctl);

// The alarm list with its own loop, left with Esc; each Enter edits the alarm under the cursor
// and saves the whole file.
void RunAlarmList(AlarmControl& ctl);
void DrawAlarmList(AlarmControl& ctl);
// Edits alarm AlarmCursor in place: five numbers and the note, one field after the other.
void EditAlarm(AlarmControl& ctl);

// After the list: the notice when the resident alarm is not installed, otherwise it is taken
// out and started again so that it reads the alarms anew.
void RefreshResidentAlarm(AlarmControl& ctl);

// The time of day in large bold figures in a red box; it does not wait.
void ShowClockPopup(screenkit::Kit& kit);

}  // namespace pw::alarms
