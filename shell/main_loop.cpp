#include "shell/main_loop.h"

#include <climits>
#include <string>

#include "screenkit/events.h"
#include "screenkit/launch.h"
#include "screenkit/primitives.h"
#include "shell/main_screen.h"
#include "shell/temp_file.h"

namespace pw::shell {

using screenkit::InputState;
using screenkit::Kit;

namespace {

enum class Action {
  kPhonebook,
  kCalendar,
  kNotes,
  kJournal,
  kInfobank,
  kTodo,
  kReminders,
  kHelp,
  kCalculator,
  kYearView,
  kSchedule,
  kViewer,
  kSecondBar,
  kBackup,
  kUtilities,
  kMenu,
  kAlarms,
  kDosPrompt,
  kLabeler,
};

constexpr int kNone = INT_MIN;  // no bound on that side
constexpr int kAny = INT_MAX;

// A rule: a hot letter (both cases) or F1, and a rectangle with strict bounds that a left
// click must fall in. `next_event` ends the pass at once.
struct Rule {
  char letter;  // 0: the rule's key is F1
  int x_lo, x_hi, y_lo, y_hi;
  Action action;
  bool next_event;
};

constexpr Rule kMainRules[] = {
    {'p', 202, 248, kNone, 38, Action::kPhonebook, true},
    {'c', 125, 196, kNone, 38, Action::kCalendar, true},
    {'n', 80, 119, kNone, 38, Action::kNotes, true},
    {'j', 380, 443, kNone, 38, Action::kJournal, false},
    {'i', 3, 73, 13, 38, Action::kInfobank, false},
    {'t', 255, 295, kNone, 38, Action::kTodo, false},
    {'r', 302, 374, kNone, 38, Action::kReminders, true},
    {'h', 1, 60, kNone, 13, Action::kHelp, false},
    {0, kNone, kNone, kNone, kNone, Action::kCalculator, false},  // F1, no mouse rule
    {'y', kNone, kNone, kNone, kNone, Action::kYearView, false},
    {'s', 450, 520, 15, kAny, Action::kSchedule, false},
    {'v', 526, 569, 15, kAny, Action::kViewer, false},
    {'m', 578, 640, 15, kAny, Action::kSecondBar, false},
};

constexpr Rule kSecondBarRules[] = {
    {0, 80, 193, 15, kAny, Action::kCalculator, false},
    {'b', 3, 73, 15, kAny, Action::kBackup, false},
    {'u', 200, 280, 15, kAny, Action::kUtilities, false},
    {'m', 287, 340, 15, kAny, Action::kMenu, false},
    {'s', 447, 530, 15, kAny, Action::kAlarms, false},
    {'d', 347, 440, 15, kAny, Action::kDosPrompt, false},
    {'l', 531, 611, kNone, 38, Action::kLabeler, false},
};

bool Matches(const Rule& rule, const InputState& in) {
  const bool key = rule.letter == 0
                       ? in.Key == screenkit::kKeyExtended && in.ExtKey == screenkit::kScanF1
                       : in.Key == static_cast<uint8_t>(rule.letter) ||
                             in.Key == static_cast<uint8_t>(rule.letter - 'a' + 'A');
  if (key) return true;
  if (rule.x_lo == kNone || in.MouseButtons != 1) return false;
  return rule.x_lo < in.MouseX && in.MouseX < rule.x_hi &&
         (rule.y_lo == kNone || rule.y_lo < in.MouseY) &&
         (rule.y_hi == kAny || in.MouseY < rule.y_hi);
}

void Act(Planwick& pw, Action action) {
  Kit& kit = pw.kit;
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
  }
}

}  // namespace

std::string AgendaDateTail(int year, int month) {
  return screenkit::AgendaDateTail(year, month);
}

bool IsExitEvent(const InputState& in) {
  return in.Key == screenkit::kKeyEsc ||
         (in.MouseButtons == 1 && 590 < in.MouseX && in.MouseX < 650 && in.MouseY < 15);
}

bool ApplyMainRules(Planwick& pw) {
  for (const Rule& rule : kMainRules) {
    if (!Matches(rule, pw.kit.input)) continue;
    Act(pw, rule.action);
    if (rule.next_event) return true;
  }
  return false;
}

void RunSecondBar(Planwick& pw) {
  Kit& kit = pw.kit;
  kit.platform.clock.Delay(100);
  kit.input.Key = 0;
  DrawMenuBar2(kit);
  kit.platform.clock.Delay(100);
  screenkit::WaitEvent(kit);
  for (const Rule& rule : kSecondBarRules) {
    if (Matches(rule, kit.input)) Act(pw, rule.action);
  }
  kit.input.Key = 0;
  DrawMenuBar1(kit);
}

void RunMainLoop(Planwick& pw) {
  Kit& kit = pw.kit;
  kit.ClockFrozen = false;
  for (;;) {
    screenkit::WaitEvent(kit);
    if (ApplyMainRules(pw)) {
      DrawMainScreen(kit);
      continue;
    }
    if (IsExitEvent(kit.input)) return;
    kit.ClockFrozen = false;
  }
}

}  // namespace pw::shell
