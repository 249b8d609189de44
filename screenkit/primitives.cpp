/*
 * Builds bevelled controls from overlapping solid bars, each shifted or shrunk so that a thin edge
 * of the one beneath stays visible as highlight or shadow; reordering them would change the look.
 * Drawing goes through kit.graph, whose colour and fill style are left changed, so a caller sets
 * its own colour before drawing on.
 */
#include "screenkit/primitives.h"

namespace pw::screenkit {
namespace {

// Both ends belong to the bar, so equal x1 and x2 still paint one column.
void SolidBar(Graph& g, int x1, int y1, int x2, int y2, int colour) {
  g.SetFillStyle(kSolidFill, colour);
  g.Bar(x1, y1, x2, y2);
}

// Caption in black with its first character drawn again in red: the hot letter.
void HotCaption(Graph& g, int x, int y, std::string_view caption) {
  g.SetColor(0);
  g.OutTextXY(x, y, caption);
  g.SetColor(4);
  // The red glyph lands exactly on the black one; an empty caption gives an empty substr, not a
  // throw. Red stays selected.
  g.OutTextXY(x, y, caption.substr(0, 1));
}

}  // namespace

void FillBox(Kit& kit, int x1, int y1, int x2, int y2, int draw_colour, int fill_colour,
             int pattern) {
  Graph& g = kit.graph;
  g.SetFillStyle(pattern, fill_colour);
  g.Bar(x1, y1, x2, y2);
  // Bar colours from the fill style, so this serves only what is drawn next.
  g.SetColor(draw_colour);
}

void DrawPanel(Kit& kit, int x, int y, int w, int h) {
  Graph& g = kit.graph;
  const int r = x + w, b = y + h;
  // The shadow goes down first because the dark lower edge and the face overlap its top rows.
  SolidBar(g, r + 5, y + 15, r + 15, b + 10, 0);
  SolidBar(g, x + 5, b, r + 15, b + 10, 0);
  SolidBar(g, x, y + 11, x + 3, b + 2, 15);
  SolidBar(g, x, y + 11, r + 3, y + 13, 15);
  SolidBar(g, r + 2, y + 13, r + 4, b + 2, 8);
  SolidBar(g, x + 2, b, r + 4, b + 3, 8);
  SolidBar(g, x + 3, y + 13, r + kit.variant.panel_face_extra, b, 7);
  // These strokes slant the joints where white and dark edges meet, at the top right and bottom
  // left.
  g.SetColor(8);
  g.Line(r + 4, y + 10, r + 4, y + 12);
  g.Line(r + 3, y + 11, r + 3, y + 12);
  g.PutPixel(r + 2, y + 12, 8);
  g.PutPixel(x, b + 2, 8);
  g.PutPixel(x + 1, b + 2, 8);
  g.PutPixel(x + 1, b + 1, 8);
}

void DrawTitleBar(Kit& kit, int x, int y) {
  Graph& g = kit.graph;
  SolidBar(g, x, y, x + 639, y + 13, 15);
  SolidBar(g, x + 1, y + 1, x + 639, y + 14, 8);
  SolidBar(g, x + 2, y + 1, x + 636, y + 12, 7);
  SolidBar(g, x + 41, y + 1, x + 43, y + 12, 8);
  SolidBar(g, x + 595, y + 2, x + 597, y + 12, 8);
  SolidBar(g, x + 44, y, x + 44, y + 13, 0);
  SolidBar(g, x + 598, y - 2, x + 598, y + 13, 0);
  const int* strips = kit.variant.title_highlights;
  SolidBar(g, x + strips[0], y + 1, x + strips[1], y + 11, 15);
  SolidBar(g, x + strips[2], y + 1, x + strips[3], y + 11, 15);
  g.SetColor(8);
  for (const int column : {638, 639, 598, 597, 42, 43}) g.Line(column, y, column, y + 8);
}

void DrawButton(Kit& kit, int x, int y, int w, int h, std::string_view caption) {
  Graph& g = kit.graph;
  const int r = x + w, b = y + h;
  // With w = 60 the face ends at x + 60, the dark edge at x + 62 and the black shadow at x + 64.
  SolidBar(g, x + 2, y + 1, r + 4, b + 3, 0);
  SolidBar(g, x, y, r + 1, b + 1, 15);
  SolidBar(g, x + 1, y + 1, r + 2, b + 1, 8);
  SolidBar(g, x + 2, y + 1, r, b, 7);
  HotCaption(g, x + 5, y + 4, caption);
  g.SetColor(0);
}

void DrawLabelBox(Kit& kit, int x1, int y1, int x2, int y2, int draw_colour, int fill_colour,
                  std::string_view caption) {
  Graph& g = kit.graph;
  FillBox(kit, x1 - 1, y1 - 1, x2, y2, 0, 7, kSolidFill);
  FillBox(kit, x1, y1, x2 + 1, y2 + 1, 0, 0, kSolidFill);
  FillBox(kit, x1, y1, x2, y2, draw_colour, fill_colour, kSolidFill);
  g.SetColor(8);
  g.Rectangle(x1, y1, x2, y2);
  g.Rectangle(x1, y1, x2 + 1, y2 + 1);
  g.SetColor(0);
  // The three outlines share their top left corner, so this last one turns the top and left edges
  // black; right and bottom keep two grey lines inside the black.
  g.Rectangle(x1, y1, x2 + 2, y2 + 2);
  HotCaption(g, x1 + 5, y1 + 4, caption);
}

void DrawStepArrow(Kit& kit, int x, int y, int direction) {
  if (direction != 0 && direction != 1) return;
  Graph& g = kit.graph;
  FillBox(kit, x, y, x + 35, y + 15, 0, 3, kSolidFill);
  g.SetColor(0);
  if (direction == 0) {
    g.OutTextXY(x + 23, y + 1, "\\");
    g.OutTextXY(x + 23, y + 7, "/");
    g.Line(x + 23, y + 1, x + 23, y + 14);
  } else {
    g.OutTextXY(x + 5, y + 1, "/");
    g.OutTextXY(x + 5, y + 7, "\\");
    g.Line(x + 12, y + 1, x + 12, y + 14);
  }
}

void DrawScrollArrow(Kit& kit, int x, int y, int direction) {
  if (direction != 0 && direction != 1) return;
  Graph& g = kit.graph;
  // The box starts six rows below y: for y = 50 it spans rows 56 to 71, with the down triangle's
  // tip at row 68.
  FillBox(kit, x - 1, y + 6, x + 21, y + 21, 0, 7, kSolidFill);
  g.SetColor(0);
  if (direction == 0) {
    g.Line(x + 2, y + 10, x + 10, y + 18);
    g.Line(x + 10, y + 18, x + 18, y + 10);
    g.Line(x + 2, y + 10, x + 18, y + 10);
  } else {
    g.Line(x + 2, y + 18, x + 10, y + 10);
    g.Line(x + 10, y + 10, x + 18, y + 18);
    g.Line(x + 2, y + 18, x + 18, y + 18);
  }
  g.Rectangle(x - 1, y + 6, x + 21, y + 21);
  g.Line(x + 22, y + 7, x + 22, y + 22);
  g.Line(x + 1, y + 22, x + 22, y + 22);
  g.Line(x + 23, y + 7, x + 23, y + 22);
}

void Beep(Kit& kit) {
  if (kit.platform.text_log.Enabled()) kit.platform.text_log.Line("beep");
  kit.platform.speaker.Tone(900, 25);
}

void PaintBackground(Kit& kit, int x1, int y1, int x2, int y2) {
  kit.graph.SetPalette(2, kit.colours.Palette2Colour);
  kit.graph.SetFillStyle(kSolidFill, kit.colours.BackColour);
  // The pattern comes from kit.back_pattern, not from the colours, so it must be current before
  // painting.
  FillBox(kit, x1, y1, x2, y2, kit.colours.BackPenColour, kit.colours.BackColour, kit.back_pattern);
}

}  // namespace pw::screenkit
