// The Notes and Reminders screens' rules from rows: the actions each event reaches in one
// pass, and how the pass ends.
#include "notes/notes_rules.h"

#include <gtest/gtest.h>

#include "tests/support/rule_rows.h"

namespace pw::notes {
namespace {

using namespace pw::testing;
using enum screenkit::rules::Then;

// Each row sends one event through kNotesRules and compares both the actions reached and the way
// the pass ended. The ending counts as much as the action: kUpdate stops with kNextEvent, while
// kPrint, kDelete and kHelp go on with kNextRule.
TEST(NotesRules, EachEventActsAndEndsThePassAsItsRulesSay) {
  using enum NotesAction;
  struct Row {
    InputState event;
    Outcome<NotesAction> out;
  };
  // A compartment is pinned by clicks in two opposite corners, such as (71, 16) and (129, 34) for
  // Update, and by a click inside it with button 2, which must reach nothing. Moving a compartment
  // means changing all three of its rows.
  const Row rows[] = {
      // Esc leaves before any other rule; the ESC compartment after them.
      {Key(27), {{kLeave}, kLeaveScreen}},
      {ClickAt(1, 0), {{kLeave}, kLeaveScreen}},
      {ClickAt(49, 14), {{kLeave}, kLeaveScreen}},
      {ClickAt(20, 5, 2), {{}, kNextRule}},
      {Key('u'), {{kUpdate}, kNextEvent}},
      {ClickAt(71, 16), {{kUpdate}, kNextEvent}},
      {ClickAt(129, 34), {{kUpdate}, kNextEvent}},
      {ClickAt(100, 20, 2), {{}, kNextRule}},
      {Key('P'), {{kPrint}, kNextRule}},
      {ClickAt(211, 16), {{kPrint}, kNextRule}},
      {ClickAt(269, 34), {{kPrint}, kNextRule}},
      {ClickAt(240, 20, 2), {{}, kNextRule}},
      {Key('d'), {{kDelete}, kNextRule}},
      {ClickAt(141, 16), {{kDelete}, kNextRule}},
      {ClickAt(199, 34), {{kDelete}, kNextRule}},
      {ClickAt(170, 20, 2), {{}, kNextRule}},
      {Key('h'), {{kHelp}, kNextRule}},
      {ClickAt(11, 16), {{kHelp}, kNextRule}},
      {ClickAt(59, 34), {{kHelp}, kNextRule}},
      {ClickAt(30, 20, 2), {{}, kNextRule}},
      // Nothing else.
      {Key('x'), {{}, kNextRule}},
      {Ext(platform::kScanF2), {{}, kNextRule}},
      {ClickAt(300, 200), {{}, kNextRule}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Pass(std::span(kNotesRules), r.event), r.out) << Describe(r.event);
  }
}

// Esc, or a click on the ESC compartment, that answers a question leaves the screen.
TEST(NotesRules, AnEscThatAnswersAQuestionLeaves) {
  using enum NotesAction;
  const auto always = [](screenkit::rules::Always) { return true; };
  for (const InputState& answer : {Key(27), ClickAt(1, 0), ClickAt(49, 14)}) {
    // Key 'd' reaches kDelete, and `answer` is the reply to its question. Both actions must appear
    // in one outcome, so the reply has to be seen by the same pass that ran the delete, even
    // though Esc as a first event leaves ahead of the other rules.
    EXPECT_EQ(PassWithAnswer(std::span(kNotesRules), Key('d'), {}, always, kDelete, answer),
              (Outcome<NotesAction>{{kDelete, kLeave}, kLeaveScreen}))
        << Describe(answer);
  }
  // An ordinary reply ends the pass normally, which shows that the leaving above comes from the
  // answer and not from kDelete.
  EXPECT_EQ(PassWithAnswer(std::span(kNotesRules), Key('d'), {}, always, kDelete, Key('n')),
            (Outcome<NotesAction>{{kDelete}, kNextRule}));
}

TEST(ReminderRules, EachEventActsAndEndsThePassAsItsRulesSay) {
  using enum ReminderAction;
  using namespace platform;
  // Selections count from 0, so the last slot is one below the number of slots.
  constexpr int kLast = kReminderSlots - 1;
  struct Row {
    InputState event;
    int selected;
    Outcome<ReminderAction> out;
  };
  // `selected` matters to the arrows: the same Down event gives kDown at slot 0 and nothing at
  // kLast. The clicks at y 66 and y 65 pin the first line that counts as below the menu.
  const Row rows[] = {
      {Key(27), 0, {{kLeave}, kLeaveScreen}},
      {ClickAt(1, 0), 0, {{kLeave}, kLeaveScreen}},
      {ClickAt(49, 14), 0, {{kLeave}, kLeaveScreen}},
      {ClickAt(20, 5, 2), 0, {{}, kNextRule}},
      {Key('m'), 0, {{kMove}, kNextRule}},
      {ClickAt(201, 16), 0, {{kMove}, kNextRule}},
      {ClickAt(249, 34), 0, {{kMove}, kNextRule}},
      {ClickAt(220, 20, 2), 0, {{}, kNextRule}},
      {Key('D'), 0, {{kDelete}, kNextRule}},
      {ClickAt(131, 16), 0, {{kDelete}, kNextRule}},
      {ClickAt(189, 34), 0, {{kDelete}, kNextRule}},
      {ClickAt(150, 20, 2), 0, {{}, kNextRule}},
      // The arrows take any button and stop at the ends of the list.
      {Ext(kScanDown), 0, {{kDown}, kNextRule}},
      {ClickAt(419, 16, 2), 0, {{kDown}, kNextRule}},
      {ClickAt(439, 34, 3), 0, {{kDown}, kNextRule}},
      {Ext(kScanDown), kLast, {{}, kNextRule}},
      {Ext(kScanUp), 1, {{kUp}, kNextRule}},
      {ClickAt(451, 16, 2), kLast, {{kUp}, kNextRule}},
      {ClickAt(469, 34, 3), 1, {{kUp}, kNextRule}},
      {Ext(kScanUp), 0, {{}, kNextRule}},
      // Enter, or a left click below the menu, opens a slot.
      {Key(13), 0, {{kOpenSlot}, kNextRule}},
      {ClickAt(300, 66), 0, {{kOpenSlot}, kNextRule}},
      {ClickAt(300, 66, 2), 0, {{}, kNextRule}},
      {ClickAt(300, 65), 0, {{}, kNextRule}},
      {Key('h'), 0, {{kHelp}, kNextRule}},
      {ClickAt(11, 16), 0, {{kHelp}, kNextRule}},
      {ClickAt(49, 34), 0, {{kHelp}, kNextRule}},
      {ClickAt(30, 20, 2), 0, {{}, kNextRule}},
      // Nothing else, even where the bar can move both ways.
      {Key('x'), 1, {{}, kNextRule}},
      {Ext(kScanF2), 1, {{}, kNextRule}},
  };
  for (const Row& r : rows) {
    // The guard is built anew for each row because it must answer for that row's selection; it
    // uses the real ReminderGuardHolds, so the table and its guards are tested together.
    const auto guard = [&r](ReminderGuard g) { return ReminderGuardHolds(g, r.selected); };
    EXPECT_EQ(Pass(std::span(kReminderRules), r.event, {}, guard), r.out)
        << Describe(r.event) << " slot " << r.selected;
  }
}

TEST(ReminderRules, AnEscThatAnswersAQuestionLeaves) {
  using enum ReminderAction;
  // With slot 1 selected the bar could move either way, yet no arrow action may slip into the
  // outcome.
  const auto guard = [](ReminderGuard g) { return ReminderGuardHolds(g, 1); };
  for (const InputState& answer : {Key(27), ClickAt(1, 0), ClickAt(49, 14)}) {
    EXPECT_EQ(PassWithAnswer(std::span(kReminderRules), Key('m'), {}, guard, kMove, answer),
              (Outcome<ReminderAction>{{kMove, kLeave}, kLeaveScreen}))
        << Describe(answer);
  }
  // The button is checked for answers too: a click with button 2 on the ESC compartment does not
  // leave.
  EXPECT_EQ(
      PassWithAnswer(std::span(kReminderRules), Key('m'), {}, guard, kMove, ClickAt(20, 5, 2)),
      (Outcome<ReminderAction>{{kMove}, kNextRule}));
}

}  // namespace
}  // namespace pw::notes
