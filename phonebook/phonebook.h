// The phonebook module of planwick: one card of HBPHONE.dat at a time in a framed record form,
// paged, edited, added, blanked and copied from its menu, with the list, the search and the
// printing of the cards, the dialer's hooks, and the other modules and outside programs that
// can be started from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "phonebook/phone_call.h"
#include "phonebook/phone_file.h"
#include "screenkit/input_field.h"
#include "screenkit/kit.h"
#include "screenkit/selection_bar.h"

namespace pw::phonebook {

inline constexpr int kPhonebookHelpPage = 4;

// What the phonebook starts outside itself. planwick gives the real modules; each returns
// with its own screen gone, and the phonebook draws itself again.
class PhonebookModules {
 public:
  virtual ~PhonebookModules() = default;
  virtual void Calendar() = 0;
  virtual void Reminders() = 0;
  virtual void Calculator() = 0;
  // Starts an outside program with its command tail and waits for it, with graphics left
  // meanwhile and the settings read again afterwards.
  virtual void Run(const std::string& name, const std::string& tail) = 0;
};

// One opening of the phonebook.
struct Phonebook {
  screenkit::Kit& kit;
  PhonebookFile& book;
  PhoneCall& call;
  PhonebookModules& modules;

  // The card field (1-9) under the red frame: the field Find searches, and whether Enter
  // dials.
  uint16_t SelectedPhoneField = 1;
  // While set, ShowPhoneRecord leaves the status line alone (the search shows its own).
  bool StatusLineSuppressed = false;
  screenkit::SelectionBar frame{};
  screenkit::FieldState field{};
};

// Runs the phonebook until the user leaves it; a running call is logged on the way out. The
// caller redraws its own screen.
void RunPhonebook(screenkit::Kit& kit, PhonebookFile& book, PhoneCall& call,
                  PhonebookModules& modules);

// The module screen without a card.
void PhonebookScreen(Phonebook& pb);
// Counts the cards and draws the bottom status line; nothing when they cannot be counted.
void PhoneStatusLine(Phonebook& pb);
// The empty record form: panel, frames, arrows and the captions of the settings' style.
void DrawPhoneForm(Phonebook& pb);
// Reads the current card into PhoneBuffer and draws it in the form with the field frame and
// (unless suppressed) the status line. A card that cannot be read draws nothing.
void ShowPhoneRecord(Phonebook& pb);
// Edits the sixteen texts of PhoneBuffer on the drawn form, field by field, until Esc.
void EditPhoneRecord(Phonebook& pb);

// The menu actions on cards (phone_form.cpp).
void UpdatePhoneRecord(Phonebook& pb);
void AddPhoneRecord(Phonebook& pb);
void DeletePhoneRecord(Phonebook& pb);
void MovePhoneRecord(Phonebook& pb);

// The list of cards in pages of 20, from which a card is picked (phone_list.cpp).
void PhoneList(Phonebook& pb);
// The search of the framed field and the step through its matches (phone_find.cpp).
void FindPhoneRecords(Phonebook& pb);
// The most cards a search keeps.
inline constexpr size_t kMaxPhoneMatches = 5000;
// Whether `field` begins with `text`, the letters a-z compared without regard to case.
bool BeginsWithText(std::string_view field, std::string_view text);
// The numbers of the first kMaxPhoneMatches cards, in file order, whose card field `field`
// (1-9) begins with `text`; the cards are read through PhoneBuffer up to the first that
// cannot be, passing over the holes of a sparse file, and the last card is left in it.
std::vector<int32_t> SearchPhoneRecords(PhonebookFile& book, int field, std::string_view text);
// The print menu: the shown card, or every card (phone_print.cpp).
void PhonePrintMenu(Phonebook& pb);

}  // namespace pw::phonebook
