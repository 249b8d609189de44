// The print menu: the shown card or every card on the printer, eight lines a card.
#include <algorithm>
#include <string>

#include "phonebook/phonebook.h"
#include "platform/dos_error.h"
#include "platform/pc_keys.h"
#include "screenkit/events.h"
#include "screenkit/primitives.h"
#include "screenkit/printer.h"

namespace pw::phonebook {
namespace {

using screenkit::FillBox;

constexpr int kExitItem = 1, kCardItem = 2, kListItem = 3;

// The menu box with its frame on `item`.
void DrawMenu(Phonebook& pb, screenkit::SelectionBar& bar, int item) {
  screenkit::Kit& kit = pb.kit;
  screenkit::Graph& g = kit.graph;
  FillBox(kit, 245, 40, 460, 115, 0, 0, 1);
  FillBox(kit, 240, 38, 455, 110, 0, 7, 1);
  g.SetColor(0);
  g.Rectangle(242, 38, 453, 109);
  screenkit::SelBarInit(kit, bar, 244, 40 + 14 * (item - 1), 206, 4, 7, 14, 0);
  g.OutTextXY(245, 44, " EXIT MENU");
  g.OutTextXY(245, 58, " PRINT CURRENT RECORD");
  g.OutTextXY(245, 72, " PRINT LIST");
}

void PrintCard(screenkit::Kit& kit, const PhoneRecord& card) {
  static const std::string kRule(71, '-');
  screenkit::PrinterWriteLn(kit, kRule);
  for (int k = 0; k < 3; ++k) screenkit::PrinterWriteLn(kit, card.Text(k));
  std::string line(card.Text(3));
  line += ' ';
  line += card.Text(4);
  line += ' ';
  line += card.Text(5);
  screenkit::PrinterWriteLn(kit, line);
  for (int k = 6; k < 9; ++k) screenkit::PrinterWriteLn(kit, card.Text(k));
}

// True when the printer is ready; otherwise its box has been shown and a key taken.
bool PrinterReady(screenkit::Kit& kit) {
  kit.PrinterError = false;
  screenkit::CheckPrinter(kit, 1);
  return kit.PrinterStatus == screenkit::kPrinterReady;
}

// Every card, blank ones too, in file order. A card that cannot be read is left out. The
// file is opened once for the whole list, so that the cards are read a block at a time; the
// cards lying in a hole of a sparse file are all zero bytes and are printed blank without
// reading them. A long list goes to the printer in pieces while it is printed.
void PrintEveryCard(Phonebook& pb) {
  PhonebookFile& book = pb.book;
  PhoneRecord blank;
  blank.Clear();
  book.OpenPhonebook();
  const int32_t count = book.PhoneRecordCount;
  for (int32_t n = 0; n < count;) {
    for (const int32_t data = std::min(book.file.NextDataRecord(n), count); n < data; ++n)
      PrintCard(pb.kit, blank);
    if (n == count) break;
    book.ReadPhoneRecord(n);
    if (book.IoResult() == 0) PrintCard(pb.kit, book.PhoneBuffer);
    ++n;
  }
  book.ClosePhonebook();
  book.IoResult();
  // The rest of the list goes out now, ending the job; a printer that fails it is passed over.
  try {
    screenkit::FlushPrinter(pb.kit);
  } catch (const platform::RuntimeError&) {
  }
}

}  // namespace

void PhonePrintMenu(Phonebook& pb) {
  screenkit::Kit& kit = pb.kit;
  screenkit::InputState& in = kit.input;
  screenkit::SelectionBar bar;
  int item = kExitItem;
  DrawMenu(pb, bar, item);
  for (;;) {
    screenkit::WaitEvent(kit);
    if (in.ExtKey == platform::kScanDown && item < kListItem) {
      screenkit::SelBarDown(kit, bar);
      ++item;
    } else if (in.ExtKey == platform::kScanUp && item > kExitItem) {
      screenkit::SelBarUp(kit, bar);
      --item;
    }
    if (in.Key == screenkit::kKeyEnter) {
      if (item == kExitItem) break;
      if (!PrinterReady(kit)) break;
      if (item == kCardItem) {
        PrintCard(kit, pb.book.PhoneBuffer);
      } else {
        PrintEveryCard(pb);
        // The card comes back, and the menu over it, which still takes keys.
        PhonebookScreen(pb);
        ShowPhoneRecord(pb);
        DrawMenu(pb, bar, item);
      }
    }
    if (in.Key == screenkit::kKeyEsc || in.Key == 'p' || in.Key == 'P') break;
  }
  PhonebookScreen(pb);
  ShowPhoneRecord(pb);
  in.Key = 0;
  in.MouseButtons = 0;
}

}  // namespace pw::phonebook
