// The search: the framed card field of every card against a typed beginning, and the step
// through the cards found.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "phonebook/phonebook.h"
#include "screenkit/events.h"
#include "screenkit/input_field.h"
#include "screenkit/primitives.h"

namespace pw::phonebook {
namespace {

using screenkit::FillBox;

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool BeginsWithText(std::string_view field, std::string_view text) {
  if (field.size() < text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (Upper(field[i]) != Upper(text[i])) return false;
  }
  return true;
}

std::vector<int32_t> SearchPhoneRecords(PhonebookFile& book, int field, std::string_view text) {
  std::vector<int32_t> matches;
  book.OpenPhonebook();
  // Cards lying in a hole of a sparse file are all zero bytes, blank in every field: they are
  // passed over without reading them, and match only when the typed text is empty. The count
  // bounds the holes; when it cannot be had the cards are read up to the first that fails.
  const bool blank_matches = BeginsWithText({}, text);
  const int32_t count = book.file.Count().value_or(std::numeric_limits<int32_t>::max());
  book.IoResult();
  for (int32_t n = 0; n < count && matches.size() < kMaxPhoneMatches;) {
    const int32_t data = std::min(book.file.NextDataRecord(n), count);
    if (data > n) {
      for (; n < data && blank_matches && matches.size() < kMaxPhoneMatches; ++n) {
        matches.push_back(n);
      }
      n = data;
      continue;
    }
    book.ReadPhoneRecord(n);
    if (book.IoResult() != 0) break;  // the end of the file
    if (BeginsWithText(book.PhoneBuffer.Text(field - 1), text)) matches.push_back(n);
    ++n;
  }
  // The buffer is left holding the last card, as a pass over every card leaves it.
  if (count > 0 && count < std::numeric_limits<int32_t>::max()) book.ReadPhoneRecord(count - 1);
  book.IoResult();
  book.ClosePhonebook();
  book.IoResult();
  return matches;
}

void FindPhoneRecords(Phonebook& pb) {
  screenkit::Kit& kit = pb.kit;
  screenkit::Graph& g = kit.graph;
  PhonebookFile& book = pb.book;
  FillBox(kit, 78, 106, 552, 142, 0, 0, 1);
  FillBox(kit, 80, 108, 550, 140, 7, 4, 1);
  FillBox(kit, 150, 113, 500, 128, 0, 7, 1);
  g.SetColor(0);
  g.Rectangle(150, 113, 500, 128);
  g.OutTextXY(96, 118, "  FIND : ");
  g.SetColor(7);
  screenkit::InputField(kit, pb.field, 21, 118, 40, "");

  const int32_t shown = book.CurrentPhoneRecord;
  const std::vector<int32_t> matches =
      SearchPhoneRecords(book, std::clamp<int>(pb.SelectedPhoneField, 1, 9), pb.field.FieldText);
  book.CurrentPhoneRecord = shown;

  FillBox(kit, 0, 335, 650, 350, 0, 7, 1);
  const std::string count = std::to_string(matches.size());
  for (size_t k = 1; k <= matches.size(); ++k) {
    book.CurrentPhoneRecord = matches[k - 1];
    pb.StatusLineSuppressed = true;
    ShowPhoneRecord(pb);
    g.SetColor(0);
    g.OutTextXY(16, 340, "                      PRESS KEY FOR NEXT RECORD FOUND ");
    FillBox(kit, 450, 335, 650, 350, 0, 7, 1);
    g.OutTextXY(20, 340, "RECORD COUNT");
    FillBox(kit, 120, 335, 160, 350, 0, 7, 1);
    g.OutTextXY(120, 340, std::to_string(int64_t{book.CurrentPhoneRecord} + 1));
    g.OutTextXY(495, 340, std::to_string(k));
    g.OutTextXY(520, 340, "OF");
    g.OutTextXY(550, 340, count);
    if (k == matches.size()) break;
    screenkit::WaitEvent(kit);
    if (kit.input.Key == screenkit::kKeyEsc) break;
  }
  kit.input.Key = 0;
  PhonebookScreen(pb);
  pb.StatusLineSuppressed = false;
  ShowPhoneRecord(pb);
}

}  // namespace pw::phonebook
