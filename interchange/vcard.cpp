#include "interchange/vcard.h"

#include <optional>

#include "interchange/content_lines.h"
#include "platform/cp437.h"
#include "platform/no_case.h"

namespace pw::interchange {
namespace {

bool Is(std::string_view a, std::string_view b) {
  return platform::EqualNoCase(a, b);
}

// `value` must already be escaped, because the semicolons between the parts of N and ADR have to
// go out as they are.
void Property(std::string& out, std::string_view head, std::string_view value) {
  std::string line(head);
  line += ':';
  line += value;
  AppendFolded(out, line);
}

// "John Smith" as family name Smith and given name John.
std::string StructuredName(std::string_view name) {
  name = Trim(name);
  const size_t space = name.rfind(' ');
  // A single word becomes the family name, and Finish makes the same full name of it again if FN
  // is missing.
  if (space == std::string_view::npos) return Escape(name) + ";;;;";
  return Escape(name.substr(space + 1)) + ";" + Escape(TrimRight(name.substr(0, space))) + ";;;";
}

// Properties read and kept, whose texts must stay within the limit.
bool IsKept(std::string_view name) {
  for (const char* kept :
       {"FN", "N", "ORG", "TITLE", "TEL", "ADR", "NOTE", "X-COMMENT", "X-OTHER", "EMAIL"}) {
    // Compared exactly, in capitals, just as Take compares the names.
    if (name == kept) return true;
  }
  return false;
}

// Properties that say nothing a card could hold, passed over without a word.
bool IsSilent(std::string_view name) {
  for (const char* silent : {"VERSION", "PRODID", "UID", "REV", "KIND", "SOURCE", "CLIENTPIDMAP",
                             "LABEL", "SORT-STRING", "NAME", "PROFILE"}) {
    if (name == silent) return true;
  }
  // Covers X-COMMENT and X-OTHER too, which is why Take has to ask for those two before it calls
  // this.
  return name.substr(0, 2) == "X-";
}

// The value's text: quoted-printable decoded, an ISO 8859-1 text made UTF-8, escapes kept.
std::string Decoded(const ContentLine& line) {
  if (line.params.empty()) return line.value;  // the whole text is known to be UTF-8
  std::string value = line.value;
  const bool quoted_printable =
      line.Has("ENCODING", "QUOTED-PRINTABLE") || line.Has("TYPE", "QUOTED-PRINTABLE");
  if (quoted_printable) value = DecodeQuotedPrintable(value);
  const std::string charset = line.Param("CHARSET");
  if (Is(charset, "ISO-8859-1") || Is(charset, "LATIN1")) {
    std::string utf8;
    // Each ISO 8859-1 byte is its own Unicode code point: 0xE9 becomes U+00E9, two bytes in UTF-8.
    // The cast keeps such bytes from turning negative.
    for (const char c : value) platform::AppendUtf8(utf8, static_cast<unsigned char>(c));
    return utf8;
  }
  // ReadVCards has checked the raw text, but "=FF" is plain ASCII until it is decoded, so the
  // decoded bytes need a check of their own. The error is thrown anew to carry this property's
  // line number.
  if (quoted_printable) {
    try {
      CheckText(value);
    } catch (const InputError&) {
      throw InputError{line.line, "not UTF-8 text"};
    }
  }
  return value;
}

struct Phones {
  std::string phone, work, fax;
  std::vector<std::string> spare;
};

// Each field takes the first number of its kind; later ones, and pagers, go to the spare numbers,
// so none is lost.
void TakePhone(Phones& phones, const ContentLine& line, std::string number) {
  // A number may be given as a "tel:" URI; the card keeps the bare number.
  if (number.substr(0, 4) == "tel:") number.erase(0, 4);
  if (number.empty()) return;
  std::string* slot = nullptr;
  // Asked before WORK, because VCardOf writes the fax as TYPE=WORK,FAX; the other way round it
  // would come back as the work phone.
  if (line.Has("TYPE", "FAX")) {
    slot = &phones.fax;
  } else if (line.Has("TYPE", "WORK")) {
    slot = &phones.work;
  } else if (!line.Has("TYPE", "PAGER")) {
    slot = &phones.phone;
  }
  if (slot != nullptr && slot->empty()) {
    *slot = std::move(number);
  } else {
    phones.spare.push_back(std::move(number));
  }
}

std::string JoinNonEmpty(const std::vector<std::string>& parts, std::string_view with) {
  std::string out;
  for (const std::string& part : parts) {
    const std::string_view text = Trim(part);
    if (text.empty()) continue;
    if (!out.empty()) out += with;
    out += text;
  }
  return out;
}

// Holds one card while its lines arrive. Use it for a single card: Finish moves the contents out.
class CardBuilder {
 public:
  explicit CardBuilder(int line) { card_.line = line; }

  void Take(const ContentLine& line) {
    // Measured in bytes on the value before decoding, so over-long quoted-printable text is
    // refused without being decoded.
    if (IsKept(line.name) && line.value.size() > kMaxTextLength) {
      throw InputError{line.line, line.name + " is longer than " + std::to_string(kMaxTextLength) +
                                      " characters"};
    }
    Contact& c = card_.contact;
    const std::string& name = line.name;
    if (name == "FN") {
      // The first FN with text wins, and an empty one leaves room for a later one. N, ORG, TITLE
      // and X-COMMENT follow the same pattern.
      if (fn_.empty()) fn_ = Unescape(Decoded(line));
    } else if (name == "N") {
      if (n_.empty()) n_ = SplitComponents(Decoded(line));
    } else if (name == "ORG") {
      if (c[Slot::kOrganisation].empty()) {
        const std::vector<std::string> parts = SplitComponents(Decoded(line));
        company_ = parts.front();
        c[Slot::kOrganisation] = JoinNonEmpty(parts, ", ");
      }
    } else if (name == "TITLE") {
      if (c[Slot::kTitle].empty()) c[Slot::kTitle] = Unescape(Decoded(line));
    } else if (name == "TEL") {
      TakePhone(phones_, line, std::string(Trim(Unescape(Decoded(line)))));
    } else if (name == "ADR") {
      // A flag is needed because an ADR may leave every field empty and still count as the card's
      // address.
      if (!address_taken_) TakeAddress(line);
    } else if (name == "NOTE") {
      // Notes of several NOTE lines are added one after another, none replacing an earlier one.
      for (std::string& l : SplitLines(Unescape(Decoded(line)))) c.notes.push_back(std::move(l));
    } else if (name == "X-COMMENT") {
      if (c[Slot::kComment].empty()) c[Slot::kComment] = Unescape(Decoded(line));
    } else if (name == "X-OTHER") {
      // Unlike the properties above, the last X-OTHER wins.
      other_ = Unescape(Decoded(line));
    } else if (name == "EMAIL") {
      if (email_.empty()) {
        email_ = Unescape(Decoded(line));
      } else {
        // A card has room for one mail address; further ones are listed as dropped so that the
        // caller can tell.
        card_.dropped.push_back(name);
      }
    } else if (!IsSilent(name)) {
      card_.dropped.push_back(name);
    }
  }

  ReadCard Finish() {
    Contact& c = card_.contact;
    c[Slot::kPhone] = std::move(phones_.phone);
    c[Slot::kWorkPhone] = std::move(phones_.work);
    c[Slot::kFax] = std::move(phones_.fax);
    c.spare_phones = std::move(phones_.spare);
    // A card with no other place for mail keeps the address as its "other".
    if (!other_.empty()) {
      c[Slot::kOther] = std::move(other_);
      if (!email_.empty()) card_.dropped.emplace_back("EMAIL");
    } else {
      c[Slot::kOther] = std::move(email_);
    }
    // N may come with fewer parts or be missing; five are needed for the indexes below.
    n_.resize(5);
    const bool n_empty = JoinNonEmpty(n_, "").empty();
    if (fn_.empty()) {
      // Prefix, given, additional names, family name, suffix.
      fn_ = JoinNonEmpty({n_[3], n_[1], n_[2], n_[0], n_[4]}, " ");
    }
    // A card with no person's name shows its company or its number as its FN.
    const bool stand_in = n_empty && !fn_.empty() &&
                          (fn_ == c[Slot::kOrganisation] || fn_ == company_ ||
                           fn_ == c[Slot::kPhone] || fn_ == c[Slot::kWorkPhone]);
    if (!stand_in) c[Slot::kName] = fn_;
    while (!c.notes.empty() && TrimRight(c.notes.back()).empty()) c.notes.pop_back();
    return std::move(card_);
  }

 private:
  void TakeAddress(const ContentLine& line) {
    std::vector<std::string> parts = SplitComponents(Decoded(line));
    // The parts are post office box, extended address, street, city, state, postal code and
    // country; short values are filled up so that each index exists.
    parts.resize(7);
    Contact& c = card_.contact;
    // The street, with the extended address and post office box when there are any; the lines
    // of a street written over several lines joined.
    std::string street = JoinNonEmpty(SplitLines(parts[2]), ", ");
    const std::string extra = JoinNonEmpty({parts[1], parts[0]}, ", ");
    // With box "PO Box 9", extended address "Flat 3" and street "1 High St" the result is "1 High
    // St, Flat 3, PO Box 9".
    if (!extra.empty()) street = street.empty() ? extra : street + ", " + extra;
    c[Slot::kAddress] = street;
    c[Slot::kCity] = std::string(Trim(parts[3]));
    c[Slot::kState] = std::string(Trim(parts[4]));
    c[Slot::kZip] = std::string(Trim(parts[5]));
    // A contact has no field for the country, so it is reported rather than lost unseen.
    if (!Trim(parts[6]).empty()) card_.dropped.emplace_back("ADR country");
    address_taken_ = true;
  }

  ReadCard card_;
  std::string fn_, other_, email_, company_;
  std::vector<std::string> n_;
  Phones phones_;
  bool address_taken_ = false;
};

}  // namespace

std::string VCardOf(const Contact& c, Style style, std::string_view uid) {
  std::string out = "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Planwick//pwconvert//EN\r\n";
  Property(out, "UID", Escape(uid));
  std::string fn = c[Slot::kName];
  // vCard 3.0 requires an FN, so the first of these fields with text stands in for a missing name.
  // Finish checks the same fields; one added here has to be added there.
  for (const Slot s : {Slot::kOrganisation, Slot::kPhone, Slot::kWorkPhone}) {
    if (Trim(fn).empty()) fn = c[s];
  }
  Property(out, "FN", Escape(fn));
  Property(out, "N", c[Slot::kName].empty() ? ";;;;" : StructuredName(c[Slot::kName]));
  if (!c[Slot::kOrganisation].empty()) Property(out, "ORG", Escape(c[Slot::kOrganisation]));
  if (!c[Slot::kTitle].empty()) Property(out, "TITLE", Escape(c[Slot::kTitle]));
  if (!c[Slot::kPhone].empty()) Property(out, "TEL;TYPE=HOME,VOICE", Escape(c[Slot::kPhone]));
  if (!c[Slot::kWorkPhone].empty()) {
    Property(out, "TEL;TYPE=WORK,VOICE", Escape(c[Slot::kWorkPhone]));
  }
  if (!c[Slot::kFax].empty()) Property(out, "TEL;TYPE=WORK,FAX", Escape(c[Slot::kFax]));
  // One filled field is enough for an ADR, and the empty ones keep their semicolons so that the
  // positions hold. The leading ";;" stands for the box and extended address, the closing ";" for
  // the country.
  if (!c[Slot::kAddress].empty() || !c[Slot::kCity].empty() || !c[Slot::kState].empty() ||
      !c[Slot::kZip].empty()) {
    Property(out, style == Style::kPersonal ? "ADR;TYPE=HOME" : "ADR;TYPE=WORK",
             ";;" + Escape(c[Slot::kAddress]) + ";" + Escape(c[Slot::kCity]) + ";" +
                 Escape(c[Slot::kState]) + ";" + Escape(c[Slot::kZip]) + ";");
  }
  if (!c.notes.empty()) Property(out, "NOTE", Escape(JoinLines(c.notes)));
  if (!c[Slot::kComment].empty()) Property(out, "X-COMMENT", Escape(c[Slot::kComment]));
  if (!c[Slot::kOther].empty()) Property(out, "X-OTHER", Escape(c[Slot::kOther]));
  out += "END:VCARD\r\n";
  return out;
}

// Returns all cards or throws; cards read before an error are not returned.
std::vector<ReadCard> ReadVCards(std::string_view text) {
  std::vector<ReadCard> cards;
  ReadVCards(text, [&](ReadCard&& card) { cards.push_back(std::move(card)); });
  return cards;
}

// Hands over each card as soon as it ends, so `each` may have received some before a later card
// throws. An empty text gives no cards and no error.
void ReadVCards(std::string_view text, const std::function<void(ReadCard&&)>& each) {
  CheckText(text);
  ContentLineReader reader(text);
  ContentLine line;
  std::optional<CardBuilder> card;
  int card_line = 0;
  while (reader.Next(line)) {
    const bool begin = line.name == "BEGIN" && Is(line.value, "VCARD");
    const bool end = line.name == "END" && Is(line.value, "VCARD");
    if (!card) {
      if (!begin) throw InputError{line.line, "a line outside a card (BEGIN:VCARD ... END:VCARD)"};
      card.emplace(line.line);
      card_line = line.line;
    } else if (begin || line.name == "BEGIN") {
      // Any BEGIN inside a card is refused, not only VCARD, so the builder never sees lines of a
      // nested component.
      throw InputError{line.line, "a card inside a card"};
    } else if (end) {
      each(card->Finish());
      card.reset();
    } else if (line.name == "END") {
      throw InputError{line.line, "END:" + line.value + " inside a card"};
    } else {
      card->Take(line);
    }
  }
  // Reports the line of the card's BEGIN, where the unclosed card starts, rather than the end of
  // the text.
  if (card) throw InputError{card_line, "a card that does not end (no END:VCARD)"};
}

}  // namespace pw::interchange
