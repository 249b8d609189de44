// Cards as vCard 3.0, written and read by our own code: properties folded at 75 bytes and
// texts escaped as the format asks. The reader also takes vCard 2.1 (bare type parameters,
// quoted-printable values) and 4.0.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/cards.h"

namespace pw::interchange {

// One vCard, CR LF ended. The business style's address is a work address, the personal one's
// a home address.
std::string VCardOf(const Contact& contact, Style style, std::string_view uid);

struct ReadCard {
  int line = 0;  // where the card begins
  Contact contact;
  // Properties that have no place in a card, by name (one entry a property).
  std::vector<std::string> dropped;
};

// Every card of the text. Throws InputError for a card that does not end, a line outside a
// card or inside a nested one, text that is not UTF-8, or a value we keep that is longer than
// kMaxTextLength.
void ReadVCards(std::string_view text, const std::function<void(ReadCard&&)>& each);
std::vector<ReadCard> ReadVCards(std::string_view text);

}  // namespace pw::interchange
