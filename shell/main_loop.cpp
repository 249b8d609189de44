/*
 * Turns input events into the actions of the main screen. RunMainLoop waits for an event and
 * ApplyRules runs the rule table over kit.input, calling Act for the actions the rules choose. One
 * action opens the second bar, which waits for a single event of its own and applies another table
 * through the same Act. The value the main rules return decides whether the loop redraws, leaves
 * or simply waits again.
 */
#include "shell/main_loop.h"

#include <span>
#include <string>

#include "screenkit/events.h"
#include "screenkit/launch.h"
#include "screenkit/primitives.h"
#include "shell/main_rules.h"
#include "shell/main_screen.h"
#include "shell/temp_file.h"

namespace pw::shell {

using screenkit::InputState;
using screenkit::Kit;

namespace {

using Action = MainAction;

void Act(Planwick& pw, Action action) {
  Kit& kit = pw.kit;
  // Dereferenced for every action, so pw.modules must be set before the first event is handled.
  Modules& m = *pw.modules;
  switch (action) {
    case Action::kPhonebook:
      kit.input.Key = 0;
      pw.call.PhoneLogActive = false;
      m.Phonebook();
      break;
    case Action::kCalendar:
      // Three beeps when the day note read last is the one of the day DateKey named last.
      // An empty key names no day: a free record read last does not beep.
      if (!pw.date_key.empty() && pw.notes.files.NoteBuffer.Heading.Text() == pw.date_key) {
        for (int i = 0; i < 3; ++i) screenkit::Beep(kit);
      }
      m.Calendar();
      break;
    case Action::kNotes:
      m.Notes();
      break;
    case Action::kJournal:
      m.Run("infobank.exe", "journal.inf 1 ");
      break;
    case Action::kInfobank:
      m.Run("INFOBANK.EXE", ReadTempLine(1));
      break;
    case Action::kTodo:
      m.Run("LISTS.EXE", ReadTempLine(2));
      break;
    case Action::kReminders:
      m.Reminders();
      break;
    case Action::kHelp:
      m.Help(1);
      // The help stays up until one more event arrives; its key is then cleared so that it does
      // not also count as a command.
      screenkit::WaitEvent(kit);
      kit.input.Key = 0;
      DrawMainScreen(kit);
      break;
    case Action::kCalculator:
      m.Calculator();
      kit.input.Key = 0;
      DrawMainScreen(kit);
      break;
    case Action::kYearView:
      m.Run("months.exe", "");
      break;
    case Action::kSchedule: {
      const platform::DateTime today = kit.platform.clock.Now();
      m.Run("AGENDA.EXE", AgendaDateTail(today.year, today.month));
      break;
    }
    case Action::kViewer:
      m.Run("viewer.exe", "phone.log");
      break;
    case Action::kSecondBar:
      RunSecondBar(pw);
      break;
    case Action::kBackup:
      m.Backup();
      break;
    case Action::kUtilities:
      m.Run("utility.exe", "");
      break;
    case Action::kMenu:
      m.Run("menu.exe", "");
      break;
    case Action::kAlarms:
      m.Run("alarmctl.exe", "");
      break;
    case Action::kDosPrompt:
      m.DosPrompt();
      break;
    case Action::kLabeler:
      m.Run("labeler.exe", "");
      break;
    // Nothing to do here: the main loop ends when its rules return kLeaveScreen, not through this
    // action.
    case Action::kLeave:
      break;
  }
}

// The rules of a bar for the event in kit.input.
screenkit::rules::Then ApplyRules(Planwick& pw, std::span<const MainRule> rules) {
  return screenkit::rules::Run(rules, pw.kit.input, {}, [&pw](Action a) { Act(pw, a); });
}

}  // namespace

std::string AgendaDateTail(int year, int month) {
  return screenkit::AgendaDateTail(year, month);
}

void RunSecondBar(Planwick& pw) {
  Kit& kit = pw.kit;
  kit.platform.clock.Delay(100);
  kit.input.Key = 0;
  DrawMenuBar2(kit);
  kit.platform.clock.Delay(100);
  screenkit::WaitEvent(kit);
  // The result is dropped, so a second-bar rule cannot itself end the main loop; that rests on
  // what the main rules return.
  ApplyRules(pw, kSecondBarRules);
  // Clears the key used by this bar before control returns to the main rules. The first bar is
  // redrawn even when the event matched nothing.
  kit.input.Key = 0;
  DrawMenuBar1(kit);
}

void RunMainLoop(Planwick& pw) {
  Kit& kit = pw.kit;
  kit.ClockFrozen = false;
  for (;;) {
    screenkit::WaitEvent(kit);
    switch (ApplyRules(pw, kMainRules)) {
      case screenkit::rules::Then::kNextEvent:
        DrawMainScreen(kit);
        break;
      case screenkit::rules::Then::kLeaveScreen:
        return;
      case screenkit::rules::Then::kNextRule:
        // No redraw on this path: the picture stays as it is, and ClockFrozen is reset as it was
        // before the first event.
        kit.ClockFrozen = false;
        break;
    }
  }
}

}  // namespace pw::shell
