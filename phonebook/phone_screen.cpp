// The phonebook's screen, its status line and the record form with a card in it.
#include <algorithm>
#include <array>
#include <string>

#include "phonebook/phonebook.h"
#include "screenkit/clock.h"
#include "screenkit/date_header.h"
#include "screenkit/frame.h"
#include "screenkit/primitives.h"

namespace pw::phonebook {
namespace {

using screenkit::FillBox;

// In each entry the first number is the left edge and the second the width. The click columns in
// phone_rules.h follow them: Find at 10, 50 wide, answers columns 11 to 59. A button moved here
// needs its rule moved too.
constexpr screenkit::MenuButton kMenu[] = {
    {10, 50, "Find"},   {70, 40, "Add"},     {120, 60, "Update"}, {190, 40, "List"},
    {240, 50, "Print"}, {300, 60, "Delete"}, {370, 40, "Move"},   {498, 15, "R"},
    {519, 15, "C"},     {540, 15, "S"},      {561, 15, "T"},      {581, 15, "I"},
    {601, 15, "V"},
};

// The captions of the nine card fields, business style first.
constexpr std::array<std::array<const char*, 9>, 2> kCaptions = {{
    {" COMPANY   ", " CONTACT   ", " TITLE   ", " PHONE   ", " FAX #  ", " ADDRESS   ", " CITY   ",
     " STATE   ", " ZIP   "},
    {" NAME   ", " PHONE  ", " WORK #  ", " ADDRESS", " CITY  ", " STATE   ", " ZIP    ",
     " COMMENT", " OTHER   "},
}};

// Where a fresh frame is drawn around each card field. The frame moves in steps of 13 from
// there, so after moves it may sit a pixel off these places.
constexpr int kFrameY[9] = {62, 75, 89, 101, 114, 127, 140, 153, 166};

}  // namespace

void PhonebookScreen(Phonebook& pb) {
  screenkit::Kit& kit = pb.kit;
  screenkit::Graph& g = kit.graph;
  screenkit::DrawScreenFrame(kit, {.background_top = 38});
  g.SetColor(0);
  g.OutTextXY(610, 4, "ESC");
  g.OutTextXY(4, 4, "Help");
  // The H is drawn again over the first letter of "Help", at the same place, to mark its key.
  g.SetColor(4);
  g.OutTextXY(4, 4, "H");
  g.SetColor(0);
  g.OutTextXY(250, 4, "    [PHONEBOOK]");
  screenkit::DrawMenuBar(kit, kMenu);
  screenkit::ShowClock(kit, 525, 3, false);
  screenkit::DateHeader(kit, 135, 4);
  g.SetColor(0);
}

void PhoneStatusLine(Phonebook& pb) {
  PhonebookFile& book = pb.book;
  book.OpenPhonebook();
  book.CountPhoneRecords();
  // The result is taken before the close, so that it tells of the opening and the counting alone.
  const bool counted = book.IoResult() == 0;
  book.ClosePhonebook();
  book.IoResult();  // a file that did not open does not close either
  // Leaving before the boxes are filled keeps the former numbers on the screen.
  if (!counted) return;
  screenkit::Kit& kit = pb.kit;
  screenkit::Graph& g = kit.graph;
  // The boxes wipe the old numbers first; otherwise 99 drawn over 100 would leave a stray digit.
  FillBox(kit, 118, 338, 190, 348, 7, kit.colours.BarColour, 1);
  FillBox(kit, 450, 338, 590, 348, 7, kit.colours.BarColour, 1);
  g.SetColor(0);
  g.OutTextXY(40, 340, "   RECORD ");
  // Cards count from 0 in the file and from 1 on the screen. Widening before the addition keeps
  // the + 1 from overflowing.
  g.OutTextXY(120, 340, std::to_string(int64_t{book.CurrentPhoneRecord} + 1));
  g.OutTextXY(460, 340, "TOTAL RECORDS");
  g.OutTextXY(570, 340, std::to_string(book.PhoneRecordCount));
}

void DrawPhoneForm(Phonebook& pb) {
  screenkit::Kit& kit = pb.kit;
  screenkit::Graph& g = kit.graph;
  g.SetPalette(2, kit.colours.Palette2Colour);
  g.SetFillStyle(screenkit::kSolidFill, kit.colours.BackColour);
  screenkit::DrawPanel(kit, 30, 40, 580, 270);
  g.SetColor(0);
  g.Rectangle(35, 53, 602, 307);
  g.Rectangle(42, 59, 592, 300);
  g.Rectangle(41, 60, 592, 301);
  g.Rectangle(66, 60, 569, 183);
  g.Rectangle(66, 60, 145, 183);  // the caption column
  g.OutTextXY(72, 188, " NOTES   ");
  g.Rectangle(66, 200, 569, 300);
  g.Rectangle(66, 60, 569, 300);
  g.Rectangle(66, 60, 593, 300);
  screenkit::DrawScrollArrow(kit, 570, 54, 1);
  screenkit::DrawScrollArrow(kit, 570, 278, 0);
  screenkit::DrawScrollArrow(kit, 43, 54, 1);
  screenkit::DrawScrollArrow(kit, 43, 278, 0);
  g.SetColor(0);
  const int style = kit.settings.PhonebookStyle;
  // This also guards the index below, since kCaptions has rows for styles 1 and 2 only.
  if (style != 1 && style != 2) return;  // any other style has no captions
  const auto& captions = kCaptions[static_cast<size_t>(style - 1)];
  for (int k = 0; k < 9; ++k) g.OutTextXY(72, 65 + 13 * k, captions[static_cast<size_t>(k)]);
}

// The card is read before anything is drawn, so a failed read leaves the previous form and status
// line standing.
void ShowPhoneRecord(Phonebook& pb) {
  PhonebookFile& book = pb.book;
  book.OpenPhonebook();
  book.ReadPhoneRecord(book.CurrentPhoneRecord);
  if (book.IoResult() != 0) {
    book.ClosePhonebook();
    book.IoResult();
    return;
  }
  DrawPhoneForm(pb);
  screenkit::Graph& g = pb.kit.graph;
  g.SetColor(0);
  for (int k = 0; k < 9; ++k) g.OutTextXY(152, 65 + 13 * k, book.PhoneBuffer.Text(k));
  // The notes are texts 9 to 15; the last lands at 208 + 13 * 6 = 286, inside the notes box that
  // ends at 300.
  for (int k = 0; k < 7; ++k) g.OutTextXY(72, 208 + 13 * k, book.PhoneBuffer.Text(9 + k));
  // Closed before the status line, because PhoneStatusLine opens and closes the file itself.
  book.ClosePhonebook();
  // The clamp keeps the index into kFrameY within 0 to 8.
  const int field = std::clamp<int>(pb.SelectedPhoneField, 1, 9);
  // Each redraw sets the frame afresh from kFrameY: field 3, reached from field 1 by two steps,
  // sits at 62 + 26 = 88 and returns to 89 here.
  screenkit::SelBarInit(pb.kit, pb.frame, 147, kFrameY[field - 1], 419, 4,
                        pb.kit.colours.FieldColour, 13, 0);
  if (!pb.StatusLineSuppressed) PhoneStatusLine(pb);
}

}  // namespace pw::phonebook
