// The calendar screen: the frame with its menu bar, the month panel and the day cells.
#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "notes/calendar.h"
#include "notes/calendar_month.h"
#include "screenkit/clock.h"
#include "screenkit/date_header.h"
#include "screenkit/frame.h"
#include "screenkit/primitives.h"

namespace pw::notes {
namespace {

// Left edge, width and label; the click ranges in kCalendarRules repeat these positions (Update:
// 110 + 55 = 165), so a moved button needs its rule moved too.
constexpr screenkit::MenuButton kMenu[] = {
    {10, 40, "Help"}, {60, 40, "Add"},    {110, 55, "Update"},   {175, 55, "Delete"},
    {240, 40, "Cut"}, {290, 48, "Paste"}, {348, 80, "Schedule"}, {438, 40, "Year"}};

// The days of the shown month that have a key in the table.
std::array<bool, 32> MarkedDays(const Calendar& cal) {
  // Keyed by date text, so each table entry needs one lookup instead of a comparison with every
  // day. DayKeyOf and MonthLength must already describe the shown month.
  std::unordered_map<std::string, int> day_of_key;
  for (int d = 1; d <= cal.MonthLength; ++d) day_of_key.emplace(DayKeyOf(cal, d), d);
  std::array<bool, 32> marked{};
  for (const auto& [record, entry] : cal.notes.DayKeyTable) {
    // Stopping here relies on the table being walked in ascending record number.
    if (record >= cal.notes.files.NoteRecordCount) break;
    const auto it = day_of_key.find(entry);
    if (it != day_of_key.end()) marked[static_cast<size_t>(it->second)] = true;
  }
  return marked;
}

}  // namespace

void DrawCalendarScreen(Calendar& cal) {
  screenkit::Kit& kit = cal.kit;
  screenkit::Graph& g = kit.graph;
  screenkit::DrawScreenFrame(kit);
  screenkit::DrawMenuBar(kit, kMenu);
  g.SetColor(0);
  g.OutTextXY(235, 4, "[APPOINTMENT CALENDAR]");
  g.OutTextXY(5, 3, "ESC");
  g.OutTextXY(50, 340, cal.banner);
  screenkit::DateHeader(kit, 133, 4);
  screenkit::ShowClock(kit, 525, 3, false);
}

void DrawMonthFrame(Calendar& cal) {
  screenkit::Kit& kit = cal.kit;
  screenkit::Graph& g = kit.graph;
  screenkit::DrawPanel(kit, 95, 45, 440, 235);
  screenkit::FillBox(kit, 146, 70, 483, 93, 0, 3, 1);
  g.SetColor(0);
  screenkit::DateHeader(kit, 320, 80);
  g.Line(146, 93, 481, 93);
  g.Line(146, 70, 481, 70);
  g.OutTextXY(130, 100, "   SUN   MON   TUE   WED   THR   FRI   SAT     ");
  g.Line(146, 70, 146, 259);
  g.Line(482, 70, 482, 259);
  // Columns are 48 pixels wide and rows 24 high, the same steps as DayPlace and the hit spans in
  // calendar_month.cpp.
  for (int x = 194; x <= 434; x += 48) g.Line(x, 115, x, 259);
  for (int y = 115; y <= 259; y += 24) g.Line(146, y, 481, y);
  screenkit::DrawStepArrow(kit, 147, 75, 1);
  screenkit::DrawStepArrow(kit, 443, 75, 0);
  g.Line(170, 70, 170, 93);
  g.Line(455, 70, 455, 93);
}

// Also refreshes FirstWeekday and MonthLength, which SelectCell and MoveToDay use to check a day,
// so it has to run after every change of date.
void DrawMonthDays(Calendar& cal, int mode) {
  screenkit::Kit& kit = cal.kit;
  screenkit::Graph& g = kit.graph;
  ReadShownDate(kit);
  const int year = kit.date.Year, month = kit.date.Month;
  cal.FirstWeekday = WeekdayOf(year, month, 1);
  cal.MonthLength = MonthLength(year, month);
  std::array<bool, 32> marked{};
  if (mode == 0) marked = MarkedDays(cal);
  for (int d = 1; d <= cal.MonthLength; ++d) {
    const DayPlace place = PlaceOfDay(cal.FirstWeekday, d);
    const int x = place.X(), y = place.Y();
    // Two nested outlines just inside the grid lines: in column 0 x is 152, so they span 147 to
    // 193 between the lines at 146 and 194.
    auto frame = [&](int colour) {
      g.SetColor(colour);
      g.Rectangle(x - 5, y - 4, x + 41, y + 18);
      g.Rectangle(x - 4, y - 3, x + 40, y + 17);
    };
    frame(7);  // takes away an earlier selection
    if (mode == 1 && d == kit.date.Day) frame(4);
    // Old numbers and marks are not erased here, so a change of month draws the month frame first.
    if (mode == 0) {
      g.SetColor(0);
      g.OutTextXY(x, y, std::to_string(d));
      if (marked[static_cast<size_t>(d)]) {
        g.SetColor(1);
        g.OutTextXY(x + 22, y, "N");
      }
    }
  }
}

// Replaces NoteBuffer too, because LoadDayKeys reads every record through it.
void RefreshCalendar(Calendar& cal) {
  CountDayNotes(cal.notes);
  LoadDayKeys(cal.notes);
  // Mode 0 comes first: its grey outlines would wipe out the red selection.
  DrawMonthDays(cal, 0);
  DrawMonthDays(cal, 1);
}

}  // namespace pw::notes
