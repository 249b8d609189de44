/*
 * Paints, edits and prints a rectangular pane of text held in a flat array of cells, which Pane
 * indexes by line and column. RunEditor waits for an event and hands the input and current state
 * to StepEditor, which returns a new state and a list of things to draw. The new text goes into
 * the caller's body before the drawing. When MakePane gives no pane, the public functions do
 * nothing.
 */
#include "screenkit/editor_pane.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "screenkit/events.h"
#include "screenkit/primitives.h"
#include "screenkit/printer.h"

namespace pw::screenkit {
namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 12;

int CellX(const Pane& pane, int k) {
  // Columns k count from 1, so c0 = 10 and k = 1 give x = 90; lines count from 0.
  return (pane.c0 + k - 1) * kCellWidth;
}
int CellY(const Pane& pane, int line) {
  return (pane.r0 + line) * kCellHeight;
}

void PaintCell(Kit& kit, const Pane& pane, int line, int k, uint8_t code) {
  const int x = CellX(pane, k), y = CellY(pane, line);
  // The fill wipes the old character and any underline in the cell, so a gap cell needs nothing
  // more.
  FillBox(kit, x, y, x + 8, y + 9, kit.colours.FieldTextColour, kit.colours.FieldColour,
          kSolidFill);
  if (code == kGapCell) return;
  const char ch = static_cast<char>(code);
  kit.graph.OutTextXY(x, y, std::string_view(&ch, 1));
}

void PaintPane(Kit& kit, const Pane& pane, ConstBodyCells body) {
  for (int line = 0; line < pane.lines; ++line) {
    for (int k = 1; k <= pane.line_len; ++k) {
      PaintCell(kit, pane, line, k, body[static_cast<size_t>(pane.Cell(line, k))]);
    }
  }
}

// A menu-strip box with its label: "EDIT" or "INS".
void DrawIndicator(Kit& kit, int x, std::string_view label) {
  DrawButton(kit, x, 19, 40, 12, "    ");
  kit.graph.SetColor(1);
  kit.graph.OutTextXY(x + 5, 22, label);
}

// The underline under the cursor's cell.
void DrawCursor(Kit& kit, const Pane& pane, const EditorState& s, int colour) {
  const int x = CellX(pane, s.q), y = CellY(pane, s.line) + 8;
  kit.graph.SetColor(colour);
  kit.graph.Line(x, y, x + 9, y);
}

// Draws one thing a step asks for; the pane from the text as the step left it.
void Draw(Kit& kit, const Pane& pane, const PaneDraw& d, ConstBodyCells body) {
  switch (d.kind) {
    case PaneDraw::Kind::kCells:
      for (size_t i = 0; i < d.codes.size(); ++i) {
        // The codes run rightwards from d.from on a single line, and come from the step itself,
        // not from the body.
        PaintCell(kit, pane, d.line, d.from + static_cast<int>(i),
                  static_cast<uint8_t>(d.codes[i]));
      }
      return;
    case PaneDraw::Kind::kPane:
      PaintPane(kit, pane, body);
      return;
    case PaneDraw::Kind::kInsOn:
      DrawIndicator(kit, 560, "INS");
      return;
    case PaneDraw::Kind::kInsOff:
      FillBox(kit, 558, 16, 608, 34, 1, kit.colours.MenuBarColour, kSolidFill);
      return;
  }
}

// Edits `body` until Esc; the text goes back into `body` after every event.
void RunEditor(Kit& kit, BodyCells body, const Pane& pane) {
  EditorState state;
  // The state works on its own copy, whose array must be at least as long as the caller's body.
  std::copy(body.begin(), body.end(), state.body.begin());
  DrawIndicator(kit, 500, "EDIT");
  DrawIndicator(kit, 560, "INS");
  DrawCursor(kit, pane, state, kit.colours.FieldTextColour);
  kit.platform.clock.Delay(100);
  for (;;) {
    WaitEvent(kit);
    EditorStep step = StepEditor(pane, state, kit.input);
    if (step.outcome == EditorOutcome::kIgnored) continue;
    // The body already holds the text of the last accepted step, so leaving has nothing to save.
    if (step.outcome == EditorOutcome::kLeave) break;
    // The old underline must go before the state is replaced, because DrawCursor takes its
    // position from the state.
    DrawCursor(kit, pane, state, kit.colours.FieldColour);
    state = std::move(step.state);
    // Copied before the drawing, since a kPane request paints from the body.
    std::copy(state.body.begin(), state.body.end(), body.begin());
    for (const PaneDraw& d : step.draw) Draw(kit, pane, d, body);
    // Drawn last, as repainting the cell would wipe the underline.
    DrawCursor(kit, pane, state, kit.colours.FieldTextColour);
  }
  FillBox(kit, 498, 17, 545, 34, 1, kit.colours.MenuBarColour, kSolidFill);
  FillBox(kit, 558, 17, 605, 34, 1, kit.colours.MenuBarColour, kSolidFill);
  DrawCursor(kit, pane, state, 7);
  kit.graph.SetColor(0);
}

}  // namespace

void EditText(Kit& kit, BodyCells body, int c0, int r0, int w, int h, int /*mode*/) {
  if (const std::optional<Pane> pane = MakePane(c0, r0, w, h)) RunEditor(kit, body, *pane);
}

void RedrawPane(Kit& kit, ConstBodyCells body, int c0, int r0, int w, int h) {
  if (const std::optional<Pane> pane = MakePane(c0, r0, w, h)) PaintPane(kit, *pane, body);
}

void PrintPane(Kit& kit, ConstBodyCells body, int c0, int r0, int w, int h) {
  const std::optional<Pane> pane = MakePane(c0, r0, w, h);
  if (!pane) return;
  for (int line = 0; line < pane->lines; ++line) {
    // Ten spaces form the left margin of each printed line; every cell of the line follows,
    // trailing blanks included.
    std::string text(10, ' ');
    for (int k = 1; k <= pane->line_len; ++k) {
      text += static_cast<char>(body[static_cast<size_t>(pane->Cell(line, k))]);
    }
    PrinterWriteLn(kit, text);
  }
}

}  // namespace pw::screenkit
