/*
 * Runs the drop-down menu that leaves, loads a label or saves one. SelectMenu moves the bar and
 * waits until an item is chosen, then GetLabel or SaveLabel asks for a name through AskLabelName
 * and reads or writes the file. A loaded design replaces lb.design and goes straight on to
 * MakeLabel. Each choice ends the menu with the labeler screen drawn again.
 */
#include <optional>
#include <string>

#include "labeler/label_files.h"
#include "labeler/labeler.h"
#include "platform/pc_keys.h"
#include "screenkit/events.h"
#include "screenkit/primitives.h"

namespace pw::labeler {

using screenkit::FillBox;
using screenkit::InputState;
using screenkit::Kit;

namespace {

constexpr char kBullet[] = "\x0a";  // the 8 x 8 font's character 10

// The values follow the rows from top to bottom, since SelectMenu steps from one to the next with
// the arrow keys.
enum Item { kExitMenu = 0, kGetLabel = 1, kSaveLabel = 2 };

bool IsLetter(const InputState& in, char lower) {
  // Taking 32 from a small letter gives its capital, as 'e' (101) gives 'E' (69); this holds for
  // letters only.
  return in.Key == static_cast<uint8_t>(lower) || in.Key == static_cast<uint8_t>(lower - 32);
}

// A left click at any X with the pointer between the rows, both included.
bool ClickRows(const InputState& in, int y_lo, int y_hi) {
  return in.MouseButtons == 1 && y_lo <= in.MouseY && in.MouseY <= y_hi;
}

// Enter takes the item under the bar, while a letter or a click on a row chooses its item wherever
// the bar stands.
bool Chosen(const InputState& in, int item, Item wanted, char letter, int y_lo, int y_hi) {
  return (in.Key == screenkit::kKeyEnter && item == wanted) || IsLetter(in, letter) ||
         ClickRows(in, y_lo, y_hi);
}

void DrawMenu(Labeler& lb) {
  Kit& kit = lb.kit;
  screenkit::Graph& g = kit.graph;
  FillBox(kit, 0, 38, 180, 95, 8, 7, 1);
  g.SetColor(0);
  g.Rectangle(3, 41, 177, 92);
  for (const int y : {49, 62, 76}) g.OutTextXY(9, y, kBullet);
  g.OutTextXY(5, 50, "   Exit Menu");
  g.OutTextXY(5, 63, "   Get Label");
  g.OutTextXY(5, 76, "   Save Label");
  g.SetColor(4);
  // Each letter is drawn again over the first letter of its caption: three blanks from x 5 and one
  // blank from x 21 both lead to x 29.
  g.OutTextXY(21, 50, " E");
  g.OutTextXY(21, 63, " G");
  g.OutTextXY(21, 76, " S");
  g.SetColor(0);
  g.Rectangle(0, 38, 180, 95);
}

// The file name box of Get Label and Save Label, with the label files there are; returns the
// name typed, without its extension.
std::string AskLabelName(Labeler& lb, const char* prompt) {
  Kit& kit = lb.kit;
  screenkit::Graph& g = kit.graph;
  FillBox(kit, 105, 105, 560, 260, 0, 0, 1);
  FillBox(kit, 100, 100, 550, 250, 0, 7, 1);
  g.SetColor(0);
  g.Rectangle(103, 103, 547, 247);
  g.Rectangle(100, 100, 550, 250);
  g.OutTextXY(120, 117, prompt);
  const std::vector<std::string> names = ListLabelFiles();
  // Three columns of eight names.
  for (size_t i = 0; i < names.size(); ++i) {
    // ListLabelFiles gives at most 24 names, so the last possible one (i = 23) lands at x 380, y
    // 205, still inside the box.
    g.OutTextXY(120 + 130 * static_cast<int>(i / 8), 135 + 10 * static_cast<int>(i % 8), names[i]);
  }
  // Column 36 is x 288, just where the 21 characters of Get Label's prompt end when drawn from x
  // 120.
  screenkit::InputField(kit, lb.field, 36, 117, 60, "");
  return lb.field.FieldText;
}

void GetLabel(Labeler& lb) {
  const std::string typed = AskLabelName(lb, "GET LABEL FILENAME : ");
  std::optional<LabelDesign> design;
  // The name is tested before the extension is added: an empty one would otherwise become ".LBL"
  // and pass.
  if (IsLabelName(typed)) design = ReadLabelFile(typed + kLabelExtension);
  DrawLabelerScreen(lb);
  if (!design) return;
  // The design in memory is replaced only once the file has been read whole; a refused name, a
  // file that cannot be opened or a read that throws leaves it as it was.
  lb.design = *design;
  MakeLabel(lb);
  DrawLabelerScreen(lb);
}

void SaveLabel(Labeler& lb) {
  const std::string typed = AskLabelName(lb, "SAVE LABEL FILENAME : ");
  // A name that cannot be created goes back to the labeler screen without a word.
  if (IsLabelName(typed)) WriteLabelFile(typed + kLabelExtension, lb.design);
  DrawLabelerScreen(lb);
}

}  // namespace

void SelectMenu(Labeler& lb) {
  Kit& kit = lb.kit;
  InputState& in = kit.input;
  DrawMenu(lb);
  screenkit::SelBarInit(kit, lb.bar, 6, 45, 169, 0, 7, 14, 0);
  int item = kExitMenu;
  for (;;) {
    screenkit::WaitEvent(kit);
    // The bar on the screen and item must move together, as Enter goes by item alone. The tests at
    // both ends stop the bar there instead of wrapping round.
    if (in.ExtKey == platform::kScanDown && item != kSaveLabel) {
      screenkit::SelBarDown(kit, lb.bar);
      ++item;
    }
    if (in.ExtKey == platform::kScanUp && item != kExitMenu) {
      screenkit::SelBarUp(kit, lb.bar);
      --item;
    }
    if (Chosen(in, item, kExitMenu, 'e', 49, 58) || in.Key == screenkit::kKeyEsc) {
      DrawLabelerScreen(lb);
      break;
    }
    // The click ranges leave gaps between the rows, so a click at y 59 or 60 chooses nothing and
    // the menu stays open.
    if (Chosen(in, item, kGetLabel, 'g', 61, 72)) {
      GetLabel(lb);
      break;
    }
    if (Chosen(in, item, kSaveLabel, 's', 75, 86)) {
      SaveLabel(lb);
      break;
    }
  }
  // The input is shared with the main loop, so the key that chose an item, or that answered a
  // question in MakeLabel, is cleared before returning.
  in.Key = 0;
}

}  // namespace pw::labeler
