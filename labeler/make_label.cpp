/*
 * Shows the current design on a panel, asks whether to change it, then asks whether to print it.
 * MakeLabel draws the panel, lets EditDesign write the typed texts straight into lb.design, and
 * hands the same design to PrintLabels. It leaves its panel on the screen, so the caller has to
 * draw the labeler screen afterwards.
 */
#include "labeler/labeler.h"
#include "labeler/print_labels.h"
#include "screenkit/clock.h"
#include "screenkit/events.h"
#include "screenkit/frame.h"
#include "screenkit/primitives.h"

namespace pw::labeler {

using screenkit::FillBox;
using screenkit::Kit;

namespace {

constexpr int kNumberRows[3] = {100, 110, 120};  // lines on label, between labels, to print

bool IsYes(const screenkit::InputState& in) {
  return in.Key == 'y' || in.Key == 'Y';
}

int LabelLineY(int k) {
  return 150 + 10 * k;
}

void DrawMakeLabelScreen(Labeler& lb) {
  Kit& kit = lb.kit;
  screenkit::Graph& g = kit.graph;
  const screenkit::ColourScheme& c = kit.colours;
  FillBox(kit, 0, 35, 720, 38, 0, 0, 1);
  FillBox(kit, 0, 11, 720, 14, 0, 0, 1);
  FillBox(kit, 0, 333, 720, 348, 0, 0, 1);
  FillBox(kit, 0, 16, 720, 36, 0, c.MenuBarColour, 1);
  screenkit::DrawScreenFrame(kit, {.palette = false});
  FillBox(kit, 105, 65, 530, 280, 0, 0, 1);
  FillBox(kit, 100, 60, 520, 270, c.FieldTextColour, c.FieldColour, 1);

  g.SetColor(0);
  g.Rectangle(100, 60, 520, 270);
  g.Rectangle(110, 70, 510, 140);
  g.Rectangle(110, 150, 510, 220);
  g.OutTextXY(610, 4, "ESC");
  g.OutTextXY(5, 4, "Help");
  g.SetColor(4);
  g.OutTextXY(5, 4, "H");
  screenkit::DrawMenuBar(kit, kLabelerMenu);
  screenkit::ShowClock(kit, 525, 3, false);
  g.SetColor(0);
  g.OutTextXY(50, 340, kBannerLine);
  g.OutTextXY(250, 2, "  [LABELER]");

  g.SetColor(4);
  g.OutTextXY(120, 75, "Change Label Parameters [Y/N] ?");
  g.SetColor(0);
  g.OutTextXY(120, 100, "Number of lines on label       :");
  g.OutTextXY(120, 110, "Number of lines between labels :");
  g.OutTextXY(120, 120, "Number of labels to print      :");
  // The x values here match the columns EditDesign gives its fields, at 8 pixels a column: 48 is
  // 384 and 14 is 112. Change both together, or a text jumps when its field opens.
  for (size_t i = 0; i < 3; ++i) g.OutTextXY(384, kNumberRows[i], lb.design[i]);
  for (int k = 1; k <= kLabelLines; ++k)
    g.OutTextXY(112, LabelLineY(k), lb.design[LabelLineText(k)]);
}

void EditDesign(Labeler& lb) {
  LabelDesign& d = lb.design;
  for (size_t i = 0; i < 3; ++i) {
    screenkit::InputField(lb.kit, lb.field, 48, kNumberRows[i], 4, d[i]);
    // All the fields share lb.field, so each text is copied into the design before the next field
    // takes it over.
    d[i] = lb.field.FieldText;
  }
  for (int k = 1; k <= kLabelLines; ++k) {
    if (!LineUsed(d[kLinesOnLabel], k)) continue;
    std::string& line = d[LabelLineText(k)];
    screenkit::InputField(lb.kit, lb.field, 14, LabelLineY(k), 49, line);
    line = lb.field.FieldText;
  }
}

}  // namespace

void MakeLabel(Labeler& lb) {
  Kit& kit = lb.kit;
  DrawMakeLabelScreen(lb);
  screenkit::WaitEvent(kit);
  // Any other answer leaves the design as it is and goes on to the print question.
  if (IsYes(kit.input)) EditDesign(lb);
  // The field leaves its own background colour selected; the question is drawn in black so
  // that it shows after an edit too.
  kit.graph.SetColor(0);
  kit.graph.OutTextXY(120, 240, "Print Labels [Y/N] ?");
  screenkit::WaitKey(kit);
  if (IsYes(kit.input)) PrintLabels(lb);
}

}  // namespace pw::labeler
