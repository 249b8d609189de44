#include <string>

#include "alarms/alarm_control.h"
#include "platform/pc_keys.h"
#include "screenkit/clock.h"
#include "screenkit/events.h"
#include "screenkit/primitives.h"

namespace pw::alarms {

using screenkit::FillBox;
using screenkit::Kit;
using screenkit::TwoDigits;

namespace {

constexpr int kRowHeight = 15;

struct NumberField {
  const char* label;
  int y;
  int16_t& (*value)(AlarmTables&, size_t index);
};

constexpr NumberField kNumberFields[] = {
    {"MONTH", 104, [](AlarmTables& t, size_t i) -> int16_t& { return t.AlarmDates[i].Month; }},
    {"DAY", 119, [](AlarmTables& t, size_t i) -> int16_t& { return t.AlarmDates[i].Day; }},
    {"YEAR", 134, [](AlarmTables& t, size_t i) -> int16_t& { return t.AlarmDates[i].Year; }},
    {"HOUR", 149, [](AlarmTables& t, size_t i) -> int16_t& { return t.AlarmTimes[i].Hour; }},
    {"MINUTES", 164, [](AlarmTables& t, size_t i) -> int16_t& { return t.AlarmTimes[i].Minutes; }},
};

// Red frames of equal height, one below the other: the selection bar set up on the first
// and moved down.
void DrawRowFrames(AlarmControl& ctl, int x, int y, int w, int rows) {
  screenkit::SelBarInit(ctl.kit, ctl.bar, x, y, w, 4, 4, kRowHeight, 0);
  for (int i = 1; i < rows; ++i) screenkit::SelBarDown(ctl.kit, ctl.bar);
}

}  // namespace

void DrawAlarmList(AlarmControl& ctl) {
  Kit& kit = ctl.kit;
  screenkit::Graph& g = kit.graph;
  screenkit::DrawPanel(kit, 10, 35, 491, 205);
  g.SetColor(0);
  g.OutTextXY(10, 60, "  ALARM #    DATE          TIME           NOTE");
  g.Rectangle(15, 50, 500, 240);
  g.Rectangle(15, 75, 500, 240);
  DrawRowFrames(ctl, 25, 81, 465, kAlarmCount);
  screenkit::SelBarInit(kit, ctl.bar, 26, 82, 463, 4, 7, kRowHeight, 0);
  g.SetColor(0);
  const AlarmTables& a = ctl.alarms;
  for (int k = 0; k < kAlarmCount; ++k) {
    const int y = 85 + kRowHeight * k;
    const AlarmDate& date = a.AlarmDates[static_cast<size_t>(k)];
    const AlarmTime& time = a.AlarmTimes[static_cast<size_t>(k)];
    g.OutTextXY(30, y, "ALARM " + std::to_string(k + 1));
    g.OutTextXY(110, y, TwoDigits(date.Month));
    g.OutTextXY(130, y, "/");
    g.OutTextXY(140, y, TwoDigits(date.Day));
    g.OutTextXY(160, y, "/");
    g.OutTextXY(170, y, TwoDigits(date.Year));
    g.OutTextXY(224, y, TwoDigits(time.Hour));
    g.OutTextXY(240, y, ":");
    g.OutTextXY(250, y, TwoDigits(time.Minutes));
    g.OutTextXY(300, y, a.AlarmNotes[static_cast<size_t>(k)]);
  }
}

void RunAlarmList(AlarmControl& ctl) {
  Kit& kit = ctl.kit;
  screenkit::InputState& in = kit.input;
  ctl.AlarmCursor = 1;
  ReadAlarms(ctl.alarms);
  DrawAlarmList(ctl);
  // Clicks are not looked at. The editor leaves the key that ended its last field in Key, so
  // Esc in the note field saves the alarm and leaves the list as well.
  do {
    screenkit::WaitEvent(kit);
    if (in.ExtKey == platform::kScanDown && ctl.AlarmCursor < kAlarmCount) {
      ++ctl.AlarmCursor;
      screenkit::SelBarDown(kit, ctl.bar);
    }
    if (in.ExtKey == platform::kScanUp && ctl.AlarmCursor > 1) {
      --ctl.AlarmCursor;
      screenkit::SelBarUp(kit, ctl.bar);
    }
    if (in.Key == screenkit::kKeyEnter) {
      EditAlarm(ctl);
      WriteAlarms(ctl.alarms);
      FillBox(kit, 350, 80, 633, 215, kit.colours.BackPenColour, kit.colours.BackColour,
              kit.back_pattern);
      DrawAlarmList(ctl);
      ctl.AlarmCursor = 1;
    }
  } while (in.Key != screenkit::kKeyEsc);
  in.Key = 0;
}

void EditAlarm(AlarmControl& ctl) {
  Kit& kit = ctl.kit;
  screenkit::Graph& g = kit.graph;
  const size_t index = static_cast<size_t>(ctl.AlarmCursor - 1);
  FillBox(kit, 355, 85, 633, 215, 0, 0, 1);
  FillBox(kit, 350, 80, 620, 205, 0, 7, 1);
  g.SetColor(0);
  g.Rectangle(350, 80, 620, 205);
  g.OutTextXY(390, 88, "  ALARM ");
  g.OutTextXY(480, 88, TwoDigits(ctl.AlarmCursor));
  DrawRowFrames(ctl, 360, 99, 250, 6);

  // Whatever key ends a field, the next one follows: an edit cannot be cancelled. The fields
  // take two characters each, so a year has two digits.
  AlarmTables edited = ctl.alarms;
  for (const NumberField& f : kNumberFields) {
    int16_t& value = f.value(edited, index);
    g.SetColor(0);  // each label in black, whatever colour the field before left
    g.OutTextXY(410, f.y, f.label);
    g.OutTextXY(480, f.y, TwoDigits(value));
    screenkit::InputField(kit, ctl.field, 60, f.y, 3, TwoDigits(value));
    value = ParseAlarmNumber(ctl.field.FieldText);
  }
  std::string& note = edited.AlarmNotes[index];
  g.SetColor(0);
  g.OutTextXY(370, 179, "NOTE :");
  g.OutTextXY(425, 179, note);
  screenkit::InputField(kit, ctl.field, 53, 179, 23, note);
  note = ctl.field.FieldText.substr(0, kAlarmNoteLength);
  ctl.alarms = edited;
}

}  // namespace pw::alarms
