// The main screen's rules from rows: the actions each event reaches in one pass, and how the
// pass ends (the programs that end it, the exit, a pass that runs through).
#include "shell/main_rules.h"

#include <gtest/gtest.h>

#include "tests/support/rule_rows.h"

namespace pw::shell {
namespace {

using namespace pw::testing;
using enum MainAction;
using enum screenkit::rules::Then;
using O = Outcome<MainAction>;

// One event and everything a pass over the rules should make of it: the actions reached, in order,
// and how the pass ends. The row for the key p, for example, expects kPhonebook and then
// kNextEvent.
struct Row {
  InputState event;
  O out;
};

// Sends each row's event through the rules in a pass of its own. A mismatch does not stop the
// loop, and the description of the event tells which row failed.
void ExpectRows(std::span<const MainRule> rules, std::span<const Row> rows) {
  for (const Row& r : rows) EXPECT_EQ(Pass(rules, r.event), r.out) << Describe(r.event);
}

// For most areas the first two clicks are opposite corners of what is accepted, and the third lies
// inside but carries a 2 and must reach nothing. The phonebook takes x from 203 to 247 and y from
// 0 to 37, so 220, 20 with a 2 is refused for that 2 alone. Areas that share columns are kept
// apart by y: help is tried down to 12 and the infobank from 14, leaving down to 14 and the second
// bar from 16.
TEST(MainRules, TheFirstBarsEventsActAndEndThePassAsItsRulesSay) {
  const Row rows[] = {
      {Key('p'), {{kPhonebook}, kNextEvent}},
      {ClickAt(203, 0), {{kPhonebook}, kNextEvent}},
      {ClickAt(247, 37), {{kPhonebook}, kNextEvent}},
      {ClickAt(220, 20, 2), {{}, kNextRule}},
      {Key('C'), {{kCalendar}, kNextEvent}},
      {ClickAt(126, 0), {{kCalendar}, kNextEvent}},
      {ClickAt(195, 37), {{kCalendar}, kNextEvent}},
      {ClickAt(150, 20, 2), {{}, kNextRule}},
      {Key('n'), {{kNotes}, kNextEvent}},
      {ClickAt(81, 0), {{kNotes}, kNextEvent}},
      {ClickAt(118, 37), {{kNotes}, kNextEvent}},
      {ClickAt(100, 20, 2), {{}, kNextRule}},
      {Key('j'), {{kJournal}, kNextRule}},
      {ClickAt(381, 0), {{kJournal}, kNextRule}},
      {ClickAt(442, 37), {{kJournal}, kNextRule}},
      {ClickAt(400, 20, 2), {{}, kNextRule}},
      {Key('i'), {{kInfobank}, kNextRule}},
      {ClickAt(4, 14), {{kInfobank}, kNextRule}},
      {ClickAt(72, 37), {{kInfobank}, kNextRule}},
      {ClickAt(40, 20, 2), {{}, kNextRule}},
      {Key('t'), {{kTodo}, kNextRule}},
      {ClickAt(256, 0), {{kTodo}, kNextRule}},
      {ClickAt(294, 37), {{kTodo}, kNextRule}},
      {ClickAt(270, 20, 2), {{}, kNextRule}},
      {Key('r'), {{kReminders}, kNextEvent}},
      {ClickAt(303, 0), {{kReminders}, kNextEvent}},
      {ClickAt(373, 37), {{kReminders}, kNextEvent}},
      {ClickAt(330, 20, 2), {{}, kNextRule}},
      {Key('h'), {{kHelp}, kNextRule}},
      {ClickAt(2, 0), {{kHelp}, kNextRule}},
      {ClickAt(59, 12), {{kHelp}, kNextRule}},
      {ClickAt(30, 5, 2), {{}, kNextRule}},
      {Ext(screenkit::kScanF1), {{kCalculator}, kNextRule}},
      {Key('y'), {{kYearView}, kNextRule}},
      {Key('s'), {{kSchedule}, kNextRule}},
      {ClickAt(451, 16), {{kSchedule}, kNextRule}},
      {ClickAt(519, 349), {{kSchedule}, kNextRule}},
      {ClickAt(480, 100, 2), {{}, kNextRule}},
      {Key('v'), {{kViewer}, kNextRule}},
      {ClickAt(527, 16), {{kViewer}, kNextRule}},
      {ClickAt(568, 349), {{kViewer}, kNextRule}},
      {ClickAt(540, 100, 2), {{}, kNextRule}},
      {Key('m'), {{kSecondBar}, kNextRule}},
      {ClickAt(579, 16), {{kSecondBar}, kNextRule}},
      {ClickAt(639, 349), {{kSecondBar}, kNextRule}},
      {ClickAt(600, 100, 2), {{}, kNextRule}},
      {Key(27), {{kLeave}, kLeaveScreen}},
      {ClickAt(591, 0), {{kLeave}, kLeaveScreen}},
      {ClickAt(649, 14), {{kLeave}, kLeaveScreen}},
      {ClickAt(600, 5, 2), {{}, kNextRule}},
      // Nothing else.
      {Key('x'), {{}, kNextRule}},
      {Ext(platform::kScanF2), {{}, kNextRule}},
      {ClickAt(300, 200), {{}, kNextRule}},
  };
  // No row lists more than one action, so a rule whose area or key grew into that of another would
  // fail here whenever the pass goes on to the next rule. Phonebook, calendar, notes and reminders
  // end the pass with kNextEvent, so no later rule sees their event.
  ExpectRows(kMainRules, rows);
}

// The same key can mean something else here than on the first bar: m reaches kMenu instead of
// kSecondBar, and s reaches kAlarms instead of kSchedule. Every row ends in kNextRule, the ones
// with an action included, so this table by itself never leaves the screen. Only the labeler's
// area is tried from y 0 to 37; the others run from 16 to 349.
TEST(MainRules, TheSecondBarsEventsReachTheirActions) {
  const Row rows[] = {
      {Ext(screenkit::kScanF1), {{kCalculator}, kNextRule}},
      {ClickAt(81, 16), {{kCalculator}, kNextRule}},
      {ClickAt(192, 349), {{kCalculator}, kNextRule}},
      {ClickAt(100, 100, 2), {{}, kNextRule}},
      {Key('b'), {{kBackup}, kNextRule}},
      {ClickAt(4, 16), {{kBackup}, kNextRule}},
      {ClickAt(72, 349), {{kBackup}, kNextRule}},
      {ClickAt(40, 100, 2), {{}, kNextRule}},
      {Key('u'), {{kUtilities}, kNextRule}},
      {ClickAt(201, 16), {{kUtilities}, kNextRule}},
      {ClickAt(279, 349), {{kUtilities}, kNextRule}},
      {ClickAt(240, 100, 2), {{}, kNextRule}},
      {Key('M'), {{kMenu}, kNextRule}},
      {ClickAt(288, 16), {{kMenu}, kNextRule}},
      {ClickAt(339, 349), {{kMenu}, kNextRule}},
      {ClickAt(300, 100, 2), {{}, kNextRule}},
      {Key('s'), {{kAlarms}, kNextRule}},
      {ClickAt(448, 16), {{kAlarms}, kNextRule}},
      {ClickAt(529, 349), {{kAlarms}, kNextRule}},
      {ClickAt(480, 100, 2), {{}, kNextRule}},
      {Key('d'), {{kDosPrompt}, kNextRule}},
      {ClickAt(348, 16), {{kDosPrompt}, kNextRule}},
      {ClickAt(439, 349), {{kDosPrompt}, kNextRule}},
      {ClickAt(400, 100, 2), {{}, kNextRule}},
      {Key('l'), {{kLabeler}, kNextRule}},
      {ClickAt(532, 0), {{kLabeler}, kNextRule}},
      {ClickAt(610, 37), {{kLabeler}, kNextRule}},
      {ClickAt(560, 20, 2), {{}, kNextRule}},
      // Nothing else; Esc is no rule of this bar.
      {Key('x'), {{}, kNextRule}},
      {Key(27), {{}, kNextRule}},
      {Ext(platform::kScanF2), {{}, kNextRule}},
  };
  ExpectRows(kSecondBarRules, rows);
}

}  // namespace
}  // namespace pw::shell
