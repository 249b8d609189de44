/*
 * Moves phonebook cards to and from a contact whose texts are filed by meaning, so that a card can
 * change style without its field numbers mattering. ContactOf reads the nine fields through the
 * style's slot table; CardOf writes them through the same table, after filling empty fields from
 * what the contact has to spare. Contacts hold UTF-8 and cards code page 437, and CardOf reports
 * what it drops through the losses and the unplaced names.
 */
#include "interchange/cards.h"

namespace pw::interchange {
namespace {

using phonebook::PhoneRecord;

// Indexed by field number, in step with the style's captions: business field 3, captioned PHONE,
// is the work phone.
constexpr Slot kBusinessSlots[9] = {Slot::kOrganisation, Slot::kName,  Slot::kTitle,
                                    Slot::kWorkPhone,    Slot::kFax,   Slot::kAddress,
                                    Slot::kCity,         Slot::kState, Slot::kZip};
constexpr Slot kPersonalSlots[9] = {Slot::kName,    Slot::kPhone,   Slot::kWorkPhone,
                                    Slot::kAddress, Slot::kCity,    Slot::kState,
                                    Slot::kZip,     Slot::kComment, Slot::kOther};
constexpr std::string_view kBusinessCaptions[9] = {"COMPANY", "CONTACT", "TITLE", "PHONE", "FAX #",
                                                   "ADDRESS", "CITY",    "STATE", "ZIP"};
constexpr std::string_view kPersonalCaptions[9] = {"NAME",  "PHONE", "WORK #",  "ADDRESS", "CITY",
                                                   "STATE", "ZIP",   "COMMENT", "OTHER"};
// Indexed by the value of a Slot, so the order must follow the enum.
constexpr std::string_view kSlotNames[kSlots] = {"organisation", "name", "title",   "phone",
                                                 "work phone",   "fax",  "address", "city",
                                                 "state",        "zip",  "comment", "other"};

constexpr size_t kNoteWidth = 70;

}  // namespace

Style StyleOf(uint8_t phonebook_style) {
  return phonebook_style == 2 ? Style::kPersonal : Style::kBusiness;
}

Slot SlotOf(Style style, size_t field) {
  return style == Style::kPersonal ? kPersonalSlots[field] : kBusinessSlots[field];
}

std::string_view CaptionOf(Style style, size_t field) {
  return style == Style::kPersonal ? kPersonalCaptions[field] : kBusinessCaptions[field];
}

Contact ContactOf(const PhoneRecord& card, Style style) {
  Contact contact;
  for (size_t i = 0; i < 9; ++i) contact[SlotOf(style, i)] = ToUtf8(card.Text(static_cast<int>(i)));
  // The notes are texts 9 to 15. Empty lines between filled ones stay, so that the notes keep
  // their shape.
  for (int i = 0; i < static_cast<int>(kNoteLines); ++i) {
    contact.notes.push_back(ToUtf8(card.Text(9 + i)));
  }
  while (!contact.notes.empty() && contact.notes.back().empty()) contact.notes.pop_back();
  return contact;
}

PhoneRecord CardOf(Contact c, Style style, Losses& losses, std::vector<std::string>* unplaced) {
  PhoneRecord card;
  card.Clear();
  size_t spare = 0;
  // The order in which phone fields take spares. The business style has one such field, listed
  // twice; once it holds a number, the second pass leaves it alone.
  const Slot phones[2] = {style == Style::kPersonal ? Slot::kPhone : Slot::kWorkPhone,
                          Slot::kWorkPhone};
  for (const Slot slot : phones) {
    if (c[slot].empty() && spare < c.spare_phones.size()) c[slot] = c.spare_phones[spare++];
  }
  if (style == Style::kPersonal && c[Slot::kName].empty()) {
    c[Slot::kName] = std::move(c[Slot::kOrganisation]);
    // A moved-from string has no certain content. Cleared, the organisation is not also reported
    // as unplaced below.
    c[Slot::kOrganisation].clear();
  }
  std::array<bool, kSlots> placed{};
  for (size_t i = 0; i < 9; ++i) {
    const Slot slot = SlotOf(style, i);
    placed[static_cast<size_t>(slot)] = true;
    const size_t capacity = i < 6 ? 80 : 70;
    // Converted before it is cut: in code page 437 a character is one byte, so a cut cannot split
    // one.
    card.SetText(static_cast<int>(i), Fit(ToCp437(c[slot], losses), capacity, losses));
  }
  if (unplaced != nullptr) {
    for (size_t s = 0; s < kSlots; ++s) {
      if (!placed[s] && !c.fields[s].empty()) unplaced->emplace_back(kSlotNames[s]);
    }
    if (spare < c.spare_phones.size()) unplaced->emplace_back("phone");
  }
  std::vector<std::string> lines;
  for (const std::string& line : c.notes) lines.push_back(ToCp437(line, losses));
  // A line that fits is kept as it is, blanks and all; a longer one is wrapped.
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    if (line.size() <= kNoteWidth) {
      rows.push_back(line);
    } else {
      for (std::string& row : WrapRows({line}, kNoteWidth)) rows.push_back(std::move(row));
    }
  }
  while (!rows.empty() && TrimRight(rows.back()).empty()) rows.pop_back();
  // Blank rows at the end are gone by now and cost nothing; an overflow counts as one cut, however
  // many rows go.
  if (rows.size() > kNoteLines) {
    rows.resize(kNoteLines);
    ++losses.cut;
  }
  for (size_t i = 0; i < rows.size(); ++i) card.SetText(9 + static_cast<int>(i), rows[i]);
  return card;
}

std::string CardKey(const PhoneRecord& card) {
  std::string key;
  for (int i = 0; i < PhoneRecord::kFields; ++i) {
    const std::string_view text = TrimRight(card.Text(i));
    // The length leads each text, so that "AB", "C" and "A", "BC" give different keys.
    key += static_cast<char>(text.size());
    key += text;
  }
  return key;
}

std::string CardLabel(const PhoneRecord& card) {
  std::string label;
  int shown = 0;
  for (int i = 0; i < 9 && shown < 2; ++i) {
    const std::string_view text = Trim(card.Text(i));
    if (text.empty()) continue;
    if (shown++ > 0) label += ", ";
    label += ToUtf8(text);
  }
  return label;
}

}  // namespace pw::interchange
