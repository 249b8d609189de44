#include "alarms/alarm_control.h"

#include <span>

#include "alarms/alarm_rules.h"
#include "platform/pc_keys.h"
#include "screenkit/clock.h"
#include "screenkit/date_header.h"
#include "screenkit/events.h"
#include "screenkit/frame.h"
#include "screenkit/help.h"
#include "screenkit/launch.h"
#include "screenkit/primitives.h"
#include "screenkit/screen.h"

namespace pw::alarms {

using screenkit::FillBox;
using screenkit::InputState;
using screenkit::Kit;

namespace {

using Action = AlarmAction;

// Starts a program as every program start of the suite does: graphics closed, the program
// run and waited for, the settings read again and graphics reopened. Whether it could be
// started is not asked: the status box then tells what came of it.
void RunProgram(Kit& kit, const char* name) {
  screenkit::StartChild(kit, name, "", true);
  screenkit::LoadSettings(kit);
}

void Act(AlarmControl& ctl, Action action) {
  Kit& kit = ctl.kit;
  switch (action) {
    case Action::kAlarmList:
      RunAlarmList(ctl);
      RefreshResidentAlarm(ctl);
      DrawMainScreen(ctl);
      kit.input.Key = 0;
      break;
    case Action::kRemoveAlarm:
      RunProgram(kit, "unhook.exe");
      DrawMainScreen(ctl);
      kit.input.Key = 0;
      break;
    // The key that closes the clock or the help page stays in Key for the later rules and
    // the exit test: "h" after the clock opens the help page, Esc ends the program.
    case Action::kClock:
      ShowClockPopup(kit);
      screenkit::WaitKey(kit);
      DrawMainScreen(ctl);
      break;
    case Action::kHelp:
      screenkit::ShowHelp(kit, kHelpPage);
      screenkit::WaitKey(kit);
      DrawMainScreen(ctl);
      break;
    case Action::kLeave:
      break;
  }
}

}  // namespace

screenkit::KitVariant AlarmControlKit() {
  screenkit::KitVariant v;
  v.settings_name = "PWPLUS.cfg";
  v.panel_face_extra = 0;
  v.clock_hides_pointer = false;
  v.clock_box_left = 0;
  v.clock_after_saver = false;
  return v;
}

bool ResidentAlarmInstalled(AlarmControl& ctl) {
  return ctl.registry.DetectHandler(kTimerVector, kTimerIdent).found;
}

void DrawMainScreen(AlarmControl& ctl) {
  Kit& kit = ctl.kit;
  screenkit::Graph& g = kit.graph;
  screenkit::DrawScreenFrame(kit, {.clear = true});
  g.SetColor(0);
  g.OutTextXY(5, 4, "ESC");
  g.OutTextXY(50, 340, kBannerLine);
  g.OutTextXY(250, 4, " [ALARM CONTROL]");

  constexpr screenkit::MenuButton kMenu[] = {
      {10, 50, "Help"}, {70, 90, "Set Alarm"}, {170, 105, "Remove Alarm"}};
  screenkit::DrawMenuBar(kit, kMenu);

  g.SetColor(0);
  screenkit::DateHeader(kit, 140, 4);
  screenkit::ShowClock(kit, 525, 3, false);

  if (ResidentAlarmInstalled(ctl)) {
    screenkit::DrawButton(kit, 435, 19, 180, 12, " ");
    g.SetColor(0);
    g.OutTextXY(440, 23, "TSR ALARM INSTALLED");
  } else {
    screenkit::DrawButton(kit, 415, 19, 200, 12, " ");
    g.SetColor(0);
    g.OutTextXY(420, 23, "TSR ALARM NOT INSTALLED");
  }
}

void RunMainLoop(AlarmControl& ctl) {
  InputState& in = ctl.kit.input;
  for (;;) {
    screenkit::WaitEvent(ctl.kit);
    const auto act = [&ctl](Action a) { Act(ctl, a); };
    if (screenkit::rules::Run(std::span(kAlarmRules), in, {}, act) ==
        screenkit::rules::Then::kLeaveScreen) {
      in.Key = 0;
      return;
    }
  }
}

void RefreshResidentAlarm(AlarmControl& ctl) {
  Kit& kit = ctl.kit;
  if (!ResidentAlarmInstalled(ctl)) {
    FillBox(kit, 60, 270, 615, 315, 0, 0, 1);
    FillBox(kit, 50, 265, 610, 310, 0, 7, 1);
    kit.graph.SetColor(0);
    kit.graph.OutTextXY(70, 270, " PLEASE NOTE : ALARM IS NOT INSTALLED. EXIT PLANWICK AND RUN");
    kit.graph.OutTextXY(70, 282,
                        " ALARM.EXE. THE ALARM WILL NOT WORK UNTIL THE ALARM IS INSTALLED.");
    kit.graph.OutTextXY(60, 296, "                    PRESS ANY KEY TO CONTINUE.");
    screenkit::WaitKey(kit);
    return;
  }
  // The running copy is taken out and a new one started, even when nothing was edited, so
  // that it reads the alarms anew.
  screenkit::CloseScreen(kit);
  screenkit::StartChild(kit, "unhook.exe", "", false);
  screenkit::StartChild(kit, "alarm.exe", "", false);
  screenkit::LoadSettings(kit);
  screenkit::OpenScreen(kit);
}

void ShowClockPopup(Kit& kit) {
  const platform::DateTime t = kit.platform.clock.Now();
  screenkit::Graph& g = kit.graph;
  FillBox(kit, 250, 145, 400, 185, 0, 0, 1);
  FillBox(kit, 245, 140, 395, 180, 4, 4, 1);
  FillBox(kit, 260, 150, 380, 170, 7, 7, 1);
  g.SetColor(0);
  g.Rectangle(260, 150, 380, 170);
  g.SetTextStyle(screenkit::kSmallFont, 0, 6);
  const int hour = t.hour == 0 ? 12 : (t.hour > 12 ? t.hour - 12 : t.hour);
  const char* half = t.hour < 12 ? " AM" : " PM";
  // Each text is drawn twice a pixel apart, which makes the thin strokes bold.
  for (const int dx : {0, 1}) g.OutTextXY(290 + dx, 152, screenkit::TwoDigits(hour));
  g.OutTextXY(313, 150, ":");
  for (const int dx : {0, 1}) g.OutTextXY(320 + dx, 152, screenkit::TwoDigits(t.minute));
  for (const int dx : {0, 1}) g.OutTextXY(340 + dx, 152, half);
  g.SetTextStyle(screenkit::kDefaultFont, 0, 1);
}

void RunAlarmControl(AlarmControl& ctl) {
  Kit& kit = ctl.kit;
  EnsureAlarmFile(ctl.alarms);
  screenkit::LoadSettings(kit);
  ReadAlarms(ctl.alarms);
  // Before graphics: a missing help file is reported on the text screen.
  screenkit::LoadHelp(kit);
  screenkit::OpenScreen(kit);
  screenkit::MouseReset(kit);
  DrawMainScreen(ctl);
  RunMainLoop(ctl);
  screenkit::CloseScreen(kit);
}

}  // namespace pw::alarms
