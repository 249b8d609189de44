// The phonebook's loop: one event at a time through the rules of phone_rules.h.
#include "phonebook/phonebook.h"

#include <algorithm>
#include <span>

#include "phonebook/dialer.h"
#include "phonebook/phone_rules.h"
#include "screenkit/events.h"
#include "screenkit/help.h"
#include "screenkit/launch.h"

namespace pw::phonebook {
namespace {

void ClearKeyAndMouse(screenkit::Kit& kit) {
  kit.input.MouseButtons = 0;
  kit.input.Key = 0;
}

// The screen and the card again, after anything that drew over them.
void Redraw(Phonebook& pb) {
  PhonebookScreen(pb);
  ShowPhoneRecord(pb);
}

void StartProgram(Phonebook& pb, const std::string& name, const std::string& tail) {
  pb.modules.Run(name, tail);
  Redraw(pb);
}

void Act(Phonebook& pb, PhoneAction action) {
  screenkit::Kit& kit = pb.kit;
  PhonebookFile& book = pb.book;
  switch (action) {
    case PhoneAction::kHangUp:
      Redraw(pb);
      if (pb.call.PhoneLogActive) HangUpPhoneLog(kit, pb.call, book.PhoneBuffer);
      pb.call.PhoneLogActive = false;
      break;
    case PhoneAction::kNextCard:
      // Never past the last card, even when no card is shown (an empty file).
      if (book.CurrentPhoneRecord < book.PhoneRecordCount - 1) ++book.CurrentPhoneRecord;
      ShowPhoneRecord(pb);
      break;
    case PhoneAction::kPreviousCard:
      if (book.CurrentPhoneRecord > 0) --book.CurrentPhoneRecord;
      ShowPhoneRecord(pb);
      break;
    case PhoneAction::kDial:
      ClearKeyAndMouse(kit);
      DialNumber(kit, pb.call, book.PhoneBuffer);
      ClearKeyAndMouse(kit);
      Redraw(pb);
      if (pb.call.PhoneLogActive) ShowPhoneLogBar(kit, pb.call);
      break;
    case PhoneAction::kList:
      // The frame goes back to the first field before the list redraws the card, so that
      // it frames the field that Find and Enter then use.
      pb.SelectedPhoneField = 1;
      PhoneList(pb);
      break;
    case PhoneAction::kAdd:
      AddPhoneRecord(pb);
      break;
    case PhoneAction::kUpdate:
      UpdatePhoneRecord(pb);
      break;
    case PhoneAction::kCalendar:
      pb.modules.Calendar();
      Redraw(pb);
      break;
    case PhoneAction::kDelete:
      DeletePhoneRecord(pb);
      break;
    case PhoneAction::kFind:
      FindPhoneRecords(pb);
      break;
    case PhoneAction::kMove:
      MovePhoneRecord(pb);
      break;
    case PhoneAction::kFirstCard:
      book.CurrentPhoneRecord = 0;
      ShowPhoneRecord(pb);
      break;
    case PhoneAction::kLastCard:
      // An empty file stays on the first place rather than one before it.
      book.CurrentPhoneRecord = std::max(book.PhoneRecordCount - 1, 0);
      ShowPhoneRecord(pb);
      break;
    case PhoneAction::kFieldDown:
      screenkit::SelBarDown(kit, pb.frame);
      ++pb.SelectedPhoneField;
      break;
    case PhoneAction::kFieldUp:
      screenkit::SelBarUp(kit, pb.frame);
      --pb.SelectedPhoneField;
      break;
    case PhoneAction::kPrint:
      kit.input.MouseButtons = 0;
      PhonePrintMenu(pb);
      break;
    case PhoneAction::kHelp:
      screenkit::ShowHelp(kit, kPhonebookHelpPage);
      screenkit::WaitEvent(kit);
      ClearKeyAndMouse(kit);
      Redraw(pb);
      break;
    case PhoneAction::kSchedule: {
      const platform::DateTime today = kit.platform.clock.Now();
      StartProgram(pb, "AGENDA.EXE", screenkit::AgendaDateTail(today.year, today.month));
      break;
    }
    case PhoneAction::kInfobank:
      StartProgram(pb, "infobank.exe", "info.inf");
      break;
    case PhoneAction::kTodo:
      StartProgram(pb, "lists.exe", "todo.lst");
      break;
    case PhoneAction::kViewer:
      StartProgram(pb, "viewer.exe", "phone.log");
      break;
    case PhoneAction::kReminders:
      pb.modules.Reminders();
      Redraw(pb);
      break;
    case PhoneAction::kCalculator:
      pb.modules.Calculator();
      Redraw(pb);
      break;
    case PhoneAction::kLeave:
      break;
  }
}

// The rules for the event in InputState, each seeing the event the actions before it left.
screenkit::rules::Then ApplyRules(Phonebook& pb) {
  const auto guard = [&pb](PhoneGuard g) {
    return PhoneGuardHolds(g, {pb.kit.settings.PhonebookStyle, pb.SelectedPhoneField});
  };
  return screenkit::rules::Run(std::span<const PhoneRule>(kPhoneRules), pb.kit.input,
                               kPhoneMatching, guard,
                               [&pb](PhoneAction action) { Act(pb, action); });
}

}  // namespace

void RunPhonebook(screenkit::Kit& kit, PhonebookFile& book, PhoneCall& call,
                  PhonebookModules& modules) {
  Phonebook pb{kit, book, call, modules};
  book.CurrentPhoneRecord = 0;
  PhonebookScreen(pb);
  PhoneStatusLine(pb);
  ShowPhoneRecord(pb);
  using screenkit::rules::Then;
  for (Then then = Then::kNextRule; then != Then::kLeaveScreen;) {
    // A pass that went through all the rules counts the cards again for the status line.
    if (then == Then::kNextRule) PhoneStatusLine(pb);
    if (call.PhoneLogActive) ShowPhoneLogBar(kit, call);
    screenkit::WaitEvent(kit);
    then = ApplyRules(pb);
  }
  ClearKeyAndMouse(kit);
  if (call.PhoneLogActive) HangUpPhoneLog(kit, call, book.PhoneBuffer);
}

}  // namespace pw::phonebook
