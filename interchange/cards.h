// A phonebook card by the meaning of its fields, so that the two phonebook styles, vCard and
// CSV can be moved between: the business style's nine fields are company, contact, title,
// phone, fax and the address; the personal style's are name, phone, work phone, the address,
// comment and other. Both keep seven note lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/text.h"
#include "phonebook/phone_record.h"

namespace pw::interchange {

enum class Slot : uint8_t {
  kOrganisation,
  kName,
  kTitle,
  kPhone,      // a home or main phone
  kWorkPhone,  // the business style's PHONE is the company's
  kFax,
  kAddress,
  kCity,
  kState,
  kZip,
  kComment,
  kOther,
};
inline constexpr size_t kSlots = 12;

// UTF-8 texts.
struct Contact {
  std::array<std::string, kSlots> fields;
  std::vector<std::string> notes;
  // Phones beyond the first of each kind, for a style's phone fields that are still empty.
  std::vector<std::string> spare_phones;

  std::string& operator[](Slot s) { return fields[static_cast<size_t>(s)]; }
  const std::string& operator[](Slot s) const { return fields[static_cast<size_t>(s)]; }
};

enum class Style : uint8_t { kBusiness = 1, kPersonal = 2 };

// The style of Settings.PhonebookStyle: 2 is personal, anything else business (the style a
// new settings file holds).
Style StyleOf(uint8_t phonebook_style);

// The meaning and the caption (as the card shows it, without its blanks) of field i (0-8).
Slot SlotOf(Style style, size_t field);
std::string_view CaptionOf(Style style, size_t field);
inline constexpr std::string_view kNotesCaption = "NOTES";
inline constexpr size_t kNoteLines = 7;

// The card's texts by meaning; the note lines without the empty ones at the end.
Contact ContactOf(const phonebook::PhoneRecord& card, Style style);

// The card a contact makes in `style`: texts in code page 437 cut to their capacities, the
// notes wrapped into lines of 70 and cut after seven. A style's phone field that is empty
// takes a spare phone; the personal style's name, when empty, the organisation. Meanings the
// style has no field for are named in `unplaced` (once each).
phonebook::PhoneRecord CardOf(Contact contact, Style style, Losses& losses,
                              std::vector<std::string>* unplaced = nullptr);

// The sixteen texts with the blanks at their ends dropped: two cards with the same key hold
// the same texts as a user sees them.
std::string CardKey(const phonebook::PhoneRecord& card);

// The name shown for a card in messages: the first two fields that are not empty.
std::string CardLabel(const phonebook::PhoneRecord& card);

}  // namespace pw::interchange
