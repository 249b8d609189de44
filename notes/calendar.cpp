#include "notes/calendar.h"

#include <climits>
#include <string>

#include "notes/calendar_month.h"
#include "notes/day_note.h"
#include "platform/pc_keys.h"
#include "screenkit/events.h"
#include "screenkit/help.h"
#include "screenkit/launch.h"
#include "screenkit/screen.h"

namespace pw::notes {
namespace {

using screenkit::InputState;

enum class Action {
  kViewNote,
  kCut,
  kYearView,
  kPaste,
  kDelete,
  kUpdate,
  kAdd,
  kSelectCell,
  kNextYear,
  kPreviousYear,
  kPreviousMonth,
  kNextMonth,
  kNextDay,
  kPreviousDay,
  kNextWeek,
  kPreviousWeek,
  kHelp,
  kSchedule,
  kLeave,
};

// What a click must be for a rule: none, the left button alone, any button, or the left
// button inside a day cell.
enum class Click { kNone, kLeft, kAny, kDayCell };

// After a rule has acted: test the next rule with the same event, wait for the next event,
// or leave the calendar.
enum class Then { kContinue, kNextEvent, kLeave };

constexpr int kNoBound = INT_MIN;

using platform::kScanDown;
using platform::kScanEnd;
using platform::kScanHome;
using platform::kScanLeft;
using platform::kScanPgDn;
using platform::kScanPgUp;
using platform::kScanRight;
using platform::kScanUp;

struct Rule {
  uint8_t key;   // a letter (either case), Enter or Esc; 0 with `scan` for an extended key
  uint8_t scan;  // the extended key's scan code; 0 with key 0: the rule has no key
  Click click;
  int x_lo, x_hi, y_lo, y_hi;  // strict bounds; y_lo may be kNoBound
  Action action;
  Then then;
};

// In this order; every rule that matches acts unless an earlier one ended the event.
constexpr Rule kRules[] = {
    {screenkit::kKeyEnter, 0, Click::kNone, 0, 0, 0, 0, Action::kViewNote, Then::kNextEvent},
    {'c', 0, Click::kLeft, 240, 280, 15, 35, Action::kCut, Then::kContinue},
    {'y', 0, Click::kLeft, 438, 480, 15, 35, Action::kYearView, Then::kContinue},
    {'p', 0, Click::kLeft, 290, 338, 15, 35, Action::kPaste, Then::kContinue},
    {'d', 0, Click::kLeft, 175, 230, 15, 35, Action::kDelete, Then::kContinue},
    {'u', 0, Click::kLeft, 110, 165, 15, 35, Action::kUpdate, Then::kContinue},
    {'a', 0, Click::kLeft, 60, 100, 15, 35, Action::kAdd, Then::kContinue},
    {0, 0, Click::kDayCell, 0, 0, 0, 0, Action::kSelectCell, Then::kContinue},
    {0, kScanEnd, Click::kNone, 0, 0, 0, 0, Action::kNextYear, Then::kContinue},
    {0, kScanHome, Click::kNone, 0, 0, 0, 0, Action::kPreviousYear, Then::kContinue},
    {0, kScanPgUp, Click::kAny, 140, 160, 70, 90, Action::kPreviousMonth, Then::kContinue},
    {0, kScanPgDn, Click::kAny, 460, 480, 70, 90, Action::kNextMonth, Then::kContinue},
    {0, kScanRight, Click::kNone, 0, 0, 0, 0, Action::kNextDay, Then::kContinue},
    {0, kScanLeft, Click::kNone, 0, 0, 0, 0, Action::kPreviousDay, Then::kContinue},
    {0, kScanDown, Click::kNone, 0, 0, 0, 0, Action::kNextWeek, Then::kNextEvent},
    {0, kScanUp, Click::kNone, 0, 0, 0, 0, Action::kPreviousWeek, Then::kContinue},
    {'h', 0, Click::kLeft, 10, 50, 15, 35, Action::kHelp, Then::kContinue},
    {'s', 0, Click::kLeft, 348, 428, 15, 35, Action::kSchedule, Then::kContinue},
    {screenkit::kKeyEsc, 0, Click::kLeft, 0, 50, kNoBound, 15, Action::kLeave, Then::kLeave},
};

bool KeyMatches(const Rule& rule, const InputState& in) {
  if (rule.key == 0)
    return rule.scan != 0 && in.Key == screenkit::kKeyExtended && in.ExtKey == rule.scan;
  if (rule.key >= 'a' && rule.key <= 'z') {
    return in.Key == rule.key || in.Key == rule.key - 'a' + 'A';
  }
  return in.Key == rule.key;
}

bool ClickMatches(const Rule& rule, const InputState& in) {
  switch (rule.click) {
    case Click::kNone:
      return false;
    case Click::kDayCell:
      return in.MouseButtons == 1 && DayCellAt(in.MouseX, in.MouseY) != 0;
    case Click::kLeft:
    case Click::kAny:
      break;
  }
  const bool pressed = rule.click == Click::kAny ? in.MouseButtons != 0 : in.MouseButtons == 1;
  return pressed && rule.x_lo < in.MouseX && in.MouseX < rule.x_hi &&
         (rule.y_lo == kNoBound || rule.y_lo < in.MouseY) && in.MouseY < rule.y_hi;
}

void ClearKeyAndMouse(screenkit::Kit& kit) {
  kit.input.Key = 0;
  kit.input.MouseButtons = 0;
}

// The whole screen again after a note operation or help.
void RedrawAll(Calendar& cal) {
  DrawCalendarScreen(cal);
  DrawMonthFrame(cal);
  DrawMonthDays(cal, 0);
  DrawMonthDays(cal, 1);
}

// Year and month moves keep the day number; a day the target month does not have becomes
// its last day. A date the system refuses (before 1980, after 2099) leaves the shown date.
void MoveToMonth(Calendar& cal, int year, int month) {
  if (month < 1) {
    month = 12;
    --year;
  } else if (month > 12) {
    month = 1;
    ++year;
  }
  const int day = std::min<int>(cal.kit.date.Day, MonthLength(year, month));
  cal.kit.platform.clock.SetDate(year, month, day);
  DrawMonthFrame(cal);
  DrawMonthDays(cal, 0);
  DrawMonthDays(cal, 1);
}

// Day moves stay inside the shown month.
void MoveToDay(Calendar& cal, int day) {
  if (day >= 1 && day <= cal.MonthLength) {
    cal.kit.platform.clock.SetDate(cal.kit.date.Year, cal.kit.date.Month, day);
  }
  DrawMonthDays(cal, 1);
}

void SelectCell(Calendar& cal) {
  const InputState& in = cal.kit.input;
  cal.LastCell = DayCellAt(in.MouseX, in.MouseY);
  const int day = cal.LastCell - cal.FirstWeekday;
  // A cell without a day of the month is no date; the selection stays.
  if (day >= 1 && day <= cal.MonthLength) {
    cal.kit.platform.clock.SetDate(cal.kit.date.Year, cal.kit.date.Month, day);
  }
  DrawMonthDays(cal, 0);
  DrawMonthDays(cal, 1);
}

// Enter: the shown day's note in the view window, with Update and Print for the next event.
// Without a note no window opens, but the next event is still taken.
void ViewNote(Calendar& cal) {
  screenkit::Kit& kit = cal.kit;
  const std::optional<int32_t> record = FindDayKey(cal.notes, BuildDateKey(cal));
  if (record) {
    ShowDayNote(cal, *record);
    screenkit::WaitEvent(kit);
    const InputState& in = kit.input;
    const bool click = in.MouseButtons == 1 && 68 < in.MouseY && in.MouseY < 83;
    if (in.Key == 'u' || in.Key == 'U' || (click && 480 < in.MouseX && in.MouseX < 550)) {
      UpdateDayNote(cal);
    }
    if (in.Key == 'p' || in.Key == 'P' || (click && 80 < in.MouseX && in.MouseX < 140)) {
      PrintDayNote(cal);
    }
  } else {
    screenkit::WaitEvent(kit);
  }
  kit.input.Key = 0;
  RedrawAll(cal);
  ClearKeyAndMouse(kit);
}

// The year view or the schedule program, with the shown date as their today.
void StartProgram(Calendar& cal, const std::string& name, const std::string& tail) {
  screenkit::StartChild(cal.kit, name, tail, true);
  screenkit::LoadSettings(cal.kit);
  DrawCalendarScreen(cal);
  DrawMonthFrame(cal);
  RefreshCalendar(cal);
}

void Act(Calendar& cal, Action action) {
  screenkit::Kit& kit = cal.kit;
  const int year = kit.date.Year, month = kit.date.Month, day = kit.date.Day;
  switch (action) {
    case Action::kViewNote:
      ViewNote(cal);
      break;
    case Action::kCut:
      CutDayNote(cal);
      break;
    case Action::kYearView:
      StartProgram(cal, "months.exe", "");
      break;
    case Action::kPaste:
      PasteDayNote(cal);
      break;
    case Action::kDelete:
      DeleteDayNote(cal);
      DrawCalendarScreen(cal);
      DrawMonthFrame(cal);
      RefreshCalendar(cal);
      ClearKeyAndMouse(kit);
      break;
    case Action::kUpdate:
      UpdateDayNote(cal);
      break;
    case Action::kAdd:
      AddDayNote(cal);
      CountDayNotes(cal.notes);
      break;
    case Action::kSelectCell:
      SelectCell(cal);
      break;
    case Action::kNextYear:
      MoveToMonth(cal, year + 1, month);
      break;
    case Action::kPreviousYear:
      MoveToMonth(cal, year - 1, month);
      break;
    case Action::kPreviousMonth:
      MoveToMonth(cal, year, month - 1);
      break;
    case Action::kNextMonth:
      MoveToMonth(cal, year, month + 1);
      break;
    case Action::kNextDay:
      MoveToDay(cal, day + 1);
      break;
    case Action::kPreviousDay:
      MoveToDay(cal, day - 1);
      break;
    case Action::kNextWeek:
      MoveToDay(cal, day + 7);
      break;
    case Action::kPreviousWeek:
      MoveToDay(cal, day - 7);
      break;
    case Action::kHelp:
      screenkit::ShowHelp(kit, kCalendarHelpPage);
      screenkit::WaitEvent(kit);
      ClearKeyAndMouse(kit);
      RedrawAll(cal);
      break;
    case Action::kSchedule: {
      ReadShownDate(kit);
      StartProgram(cal, "AGENDA.EXE", screenkit::AgendaDateTail(kit.date.Year, kit.date.Month));
      ClearKeyAndMouse(kit);
      break;
    }
    case Action::kLeave:
      ClearKeyAndMouse(kit);
      kit.platform.clock.SetDate(cal.SavedYear, cal.SavedMonth, cal.SavedDay);
      break;
  }
}

// The rules for one event; false when the calendar is left.
bool ApplyRules(Calendar& cal) {
  for (const Rule& rule : kRules) {
    const InputState& in = cal.kit.input;
    if (!KeyMatches(rule, in) && !ClickMatches(rule, in)) continue;
    Act(cal, rule.action);
    if (rule.then == Then::kNextEvent) return true;
    if (rule.then == Then::kLeave) return false;
  }
  return true;
}

}  // namespace

void RunCalendar(screenkit::Kit& kit, NotesState& notes, std::string& date_key,
                 std::string_view banner) {
  Calendar cal{kit, notes, date_key, banner};
  DrawCalendarScreen(cal);
  const platform::DateTime entry = kit.platform.clock.Now();
  cal.SavedYear = entry.year;
  cal.SavedMonth = entry.month;
  cal.SavedDay = entry.day;
  DrawMonthFrame(cal);
  CountDayNotes(notes);
  DrawMonthDays(cal, 0);
  DrawMonthDays(cal, 1);
  do {
    screenkit::WaitEvent(kit);
  } while (ApplyRules(cal));
}

}  // namespace pw::notes
