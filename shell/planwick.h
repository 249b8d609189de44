// The state of one run of planwick, handed by reference to its screens.
#pragma once

#include <string>

#include "calculator/calculator.h"
#include "notes/notes_state.h"
#include "phonebook/phone_call.h"
#include "phonebook/phone_file.h"
#include "screenkit/kit.h"

namespace pw::shell {

// The screens and programs the main loop reaches: planwick's own (PlanwickModules), or a
// test's record of the calls.
class Modules {
 public:
  virtual ~Modules() = default;
  virtual void Phonebook() = 0;
  virtual void Calendar() = 0;
  virtual void Notes() = 0;
  virtual void Reminders() = 0;
  virtual void Help(int page) = 0;
  virtual void Calculator() = 0;
  virtual void Backup() = 0;
  virtual void DosPrompt() = 0;
  // Starts another program with its command tail and waits for it (see RunProgram).
  virtual void Run(const std::string& name, const std::string& tail) = 0;
};

struct Planwick {
  explicit Planwick(screenkit::Kit& k) : kit(k) {}

  screenkit::Kit& kit;
  Modules* modules = nullptr;
  // The phonebook file with its one card buffer, the card count and the current card.
  phonebook::PhonebookFile phonebook;
  // The dialed call that is running, if any; its log line is written at hang-up.
  phonebook::PhoneCall call;
  // The date key text DateKey built last.
  std::string date_key;
  // The calculator keeps its pending operator between openings.
  calculator::CalculatorState calculator;
  // The note files' shared buffer, the calendar's day keys and the day-note clipboard.
  notes::NotesState notes;
};

}  // namespace pw::shell
