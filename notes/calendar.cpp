#include "notes/calendar.h"

#include <span>
#include <string>

#include "notes/calendar_month.h"
#include "notes/calendar_rules.h"
#include "notes/day_note.h"
#include "platform/pc_keys.h"
#include "screenkit/events.h"
#include "screenkit/help.h"
#include "screenkit/launch.h"
#include "screenkit/screen.h"

namespace pw::notes {
namespace {

using screenkit::InputState;

using Action = CalendarAction;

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
  const InputState& in = cal.kit.input;
  const auto guard = [&in](CalendarGuard g) {
    return g == CalendarGuard::kAlways || DayCellAt(in.MouseX, in.MouseY) != 0;
  };
  return screenkit::rules::Run(std::span(kCalendarRules), in, {}, guard, [&cal](Action a) {
           Act(cal, a);
         }) != screenkit::rules::Then::kLeaveScreen;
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
