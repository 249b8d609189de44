// Editing cards: the sixteen input fields of the record form, and Update, Add, Delete and
// Move of the menu.
#include <optional>
#include <string>
#include <string_view>

#include "phonebook/phonebook.h"
#include "platform/pc_keys.h"
#include "screenkit/events.h"
#include "screenkit/input_field.h"
#include "screenkit/primitives.h"

namespace pw::phonebook {
namespace {

using screenkit::FillBox;

// The input field of each of the sixteen texts: text column, row and length limit.
struct FormField {
  int column, y, max_len;
};

constexpr FormField FieldOf(int step) {
  return step < 9 ? FormField{19, 65 + 13 * step, 52} : FormField{9, 208 + 13 * (step - 9), 62};
}

bool IsYes(const screenkit::InputState& in) {
  return in.Key == 'y' || in.Key == 'Y';
}

// The red question box of Delete and Move; grey text is selected afterwards.
void RedBox(screenkit::Kit& kit) {
  FillBox(kit, 78, 106, 552, 142, 0, 0, 1);
  FillBox(kit, 80, 108, 550, 140, 7, 4, 1);
}

// A card number as typed for Move: leading blanks, an optional sign and digits, nothing
// else. `shown` is what the question box repeats ("0" for anything that is not a number);
// `value` is the number when it is one of reasonable size.
struct TypedNumber {
  std::string shown = "0";
  std::optional<int64_t> value;
};

TypedNumber ReadCardNumber(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return {};
  std::string sign;
  if (text[i] == '+' || text[i] == '-') {
    if (text[i] == '-') sign = "-";
    ++i;
  }
  const std::string_view digits = text.substr(i);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return {};
  }
  std::string_view significant =
      digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  if (significant.empty()) return {"0", 0};
  TypedNumber number;
  number.shown = sign + std::string(significant);
  if (significant.size() <= 12) {
    const int64_t magnitude = std::stoll(std::string(significant));
    number.value = sign.empty() ? magnitude : -magnitude;
  }
  return number;
}

}  // namespace

void EditPhoneRecord(Phonebook& pb) {
  PhoneRecord& card = pb.book.PhoneBuffer;
  int step = 0;
  for (;;) {
    const FormField f = FieldOf(step);
    const std::string before(card.Text(step));
    screenkit::InputField(pb.kit, pb.field, f.column, f.y, f.max_len, before);
    // A text longer than its input field (written by another program) comes back cut to the
    // field; passed over unchanged, it keeps its whole length.
    const std::string_view shown =
        std::string_view(before).substr(0, static_cast<size_t>(f.max_len));
    if (pb.field.FieldText != shown) card.SetText(step, pb.field.FieldText);
    if (pb.field.ExitKey == screenkit::kKeyEsc) return;
    if (pb.field.ExitExtKey == platform::kScanUp) {
      if (step > 0) --step;
    } else if (step < PhoneRecord::kFields - 1) {
      ++step;
    }
  }
}

void UpdatePhoneRecord(Phonebook& pb) {
  PhonebookFile& book = pb.book;
  ShowPhoneRecord(pb);
  book.OpenPhonebook();
  book.ReadPhoneRecord(book.CurrentPhoneRecord);
  book.IoResult();
  EditPhoneRecord(pb);
  book.WritePhoneRecord(book.CurrentPhoneRecord);
  book.ClosePhonebook();
  ShowPhoneRecord(pb);
  pb.kit.input.Key = 0;
}

void AddPhoneRecord(Phonebook& pb) {
  PhonebookFile& book = pb.book;
  book.OpenPhonebook();
  std::optional<int32_t> blank;
  for (int32_t n = 0; n < book.PhoneRecordCount; ++n) {
    book.ReadPhoneRecord(n);
    if (book.IoResult() != 0) break;
    if (book.PhoneBuffer.IsBlank()) {
      blank = n;
      break;
    }
  }
  book.ClosePhonebook();
  book.IoResult();
  if (blank) {
    book.CurrentPhoneRecord = *blank;
    UpdatePhoneRecord(pb);
  } else {
    const int32_t added = book.PhoneRecordCount;
    ShowPhoneRecord(pb);
    DrawPhoneForm(pb);
    book.OpenPhonebook();
    book.PhoneBuffer.Clear();
    EditPhoneRecord(pb);
    book.AppendPhoneRecord();
    book.ClosePhonebook();
    book.CurrentPhoneRecord = added;
  }
  DrawPhoneForm(pb);
  ShowPhoneRecord(pb);
  pb.kit.input.Key = 0;
}

void DeletePhoneRecord(Phonebook& pb) {
  screenkit::Kit& kit = pb.kit;
  PhonebookFile& book = pb.book;
  kit.platform.clock.Delay(100);
  kit.input.MouseButtons = 0;
  kit.input.Key = 0;
  RedBox(kit);
  kit.graph.OutTextXY(96, 120, "  DO YOU REALLY WANT TO DELETE THIS RECORD. [Y/N] ? ");
  screenkit::WaitEvent(kit);
  if (IsYes(kit.input)) {
    book.OpenPhonebook();
    book.CountPhoneRecords();
    // With no card shown (an empty file) there is nothing to blank: the write would add one.
    const bool past_end = book.IoResult() == 0 && book.CurrentPhoneRecord >= book.PhoneRecordCount;
    if (!past_end) {
      book.PhoneBuffer.Clear();
      book.WritePhoneRecord(book.CurrentPhoneRecord);
    }
    book.ClosePhonebook();
  }
  PhonebookScreen(pb);
  ShowPhoneRecord(pb);
}

void MovePhoneRecord(Phonebook& pb) {
  screenkit::Kit& kit = pb.kit;
  screenkit::Graph& g = kit.graph;
  PhonebookFile& book = pb.book;
  kit.input.MouseButtons = 0;
  kit.input.Key = 0;
  RedBox(kit);
  FillBox(kit, 380, 113, 330, 128, 0, 7, 1);
  g.SetColor(0);
  g.Rectangle(380, 113, 330, 128);
  g.SetColor(7);
  g.OutTextXY(96, 118, "MOVE FROM RECORD");
  g.SetColor(14);
  g.OutTextXY(230, 118, std::to_string(int64_t{book.CurrentPhoneRecord} + 1));
  g.SetColor(0);
  g.OutTextXY(270, 118, "TO");
  g.SetColor(7);
  screenkit::InputField(kit, pb.field, 43, 117, 40, "");
  const TypedNumber target = ReadCardNumber(pb.field.FieldText);
  RedBox(kit);
  g.OutTextXY(96, 118, "THIS WILL OVERWRITE RECORD NUMBER ");
  g.SetColor(14);
  g.OutTextXY(368, 118, target.shown);
  g.SetColor(7);
  g.OutTextXY(405, 118, "CONTINUE [Y/N] ?");
  screenkit::WaitEvent(kit);
  // Only the card whose number was typed is written, never one the number wraps round to.
  if (IsYes(kit.input) && target.value && *target.value >= 1 &&
      *target.value <= book.PhoneRecordCount) {
    book.OpenPhonebook();
    book.WritePhoneRecord(static_cast<int32_t>(*target.value - 1));
    book.ClosePhonebook();
  }
  PhonebookScreen(pb);
  ShowPhoneRecord(pb);
}

}  // namespace pw::phonebook
