#include "screenkit/editor_pane.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc_keys.h"
#include "screenkit/events.h"
#include "screenkit/primitives.h"
#include "screenkit/printer.h"

namespace pw::screenkit {
namespace {

constexpr uint8_t kBlank = 32;
constexpr uint8_t kKeyCtrlD = 4;
constexpr uint8_t kKeyCtrlY = 25;
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 12;
// Characters pushed off a line beyond this many are dropped.
constexpr size_t kOverflowCapacity = kLastTextCell;

// Where the pane lies and how the text is cut into its lines.
struct Pane {
  int c0 = 0;
  int r0 = 0;
  int line_len = 1;  // cells a line
  int lines = 1;     // lines shown, never reaching past the last text cell

  int X(int k) const { return (c0 + k - 1) * kCellWidth; }
  int Y(int line) const { return (r0 + line) * kCellHeight; }
  int Cell(int line, int k) const { return line * line_len + k; }
  int LineStart(int line) const { return Cell(line, 1); }
};

// Cell `i` of a body; the callers keep `i` within the body.
template <class Cells>
auto& CellAt(Cells body, int i) {
  return body[static_cast<size_t>(i)];
}

// The pane of a caller's geometry; none for a geometry that holds no cell.
std::optional<Pane> MakePane(int c0, int r0, int w, int h) {
  const int line_len = w - 1;
  if (line_len < 1 || line_len > kLastTextCell || h < 0) return std::nullopt;
  const int lines = std::min(h + 1, kLastTextCell / line_len);
  return Pane{c0, r0, line_len, lines};
}

void PaintCell(Kit& kit, const Pane& pane, ConstBodyCells body, int line, int k) {
  const int x = pane.X(k), y = pane.Y(line);
  FillBox(kit, x, y, x + 8, y + 9, kit.colours.FieldTextColour, kit.colours.FieldColour,
          kSolidFill);
  const uint8_t code = CellAt(body, pane.Cell(line, k));
  if (code == kGapCell) return;
  const char ch = static_cast<char>(code);
  kit.graph.OutTextXY(x, y, std::string_view(&ch, 1));
}

void PaintPane(Kit& kit, const Pane& pane, ConstBodyCells body) {
  for (int line = 0; line < pane.lines; ++line) {
    for (int k = 1; k <= pane.line_len; ++k) PaintCell(kit, pane, body, line, k);
  }
}

// A menu-strip box with its label: "EDIT" or "INS".
void DrawIndicator(Kit& kit, int x, std::string_view label) {
  DrawButton(kit, x, 19, 40, 12, "    ");
  kit.graph.SetColor(1);
  kit.graph.OutTextXY(x + 5, 22, label);
}

class Editor {
 public:
  Editor(Kit& kit, BodyCells body, const Pane& pane) : kit_(kit), body_(body), pane_(pane) {}

  void Run() {
    overflow_.clear();
    DrawIndicator(kit_, 500, "EDIT");
    DrawIndicator(kit_, 560, "INS");
    DrawCursor(kit_.colours.FieldTextColour);
    kit_.platform.clock.Delay(100);
    for (;;) {
      WaitEvent(kit_);
      const InputState& in = kit_.input;
      if (in.MouseButtons == 1) continue;
      if (in.Key == kKeyEsc) break;
      DrawCursor(kit_.colours.FieldColour);
      Handle(in.Key, in.ExtKey);
      DrawCursor(kit_.colours.FieldTextColour);
    }
    FillBox(kit_, 498, 17, 545, 34, 1, kit_.colours.MenuBarColour, kSolidFill);
    FillBox(kit_, 558, 17, 605, 34, 1, kit_.colours.MenuBarColour, kSolidFill);
    DrawCursor(7);
    kit_.graph.SetColor(0);
  }

 private:
  int L() const { return pane_.line_len; }
  uint8_t& At(int line, int k) { return CellAt(body_, pane_.Cell(line, k)); }
  bool HasNextLine() const { return line_ + 1 < pane_.lines; }

  void DrawCursor(int colour) {
    const int x = pane_.X(q_), y = pane_.Y(line_) + 8;
    kit_.graph.SetColor(colour);
    kit_.graph.Line(x, y, x + 9, y);
  }
  void PaintFrom(int k) {
    for (; k <= L(); ++k) PaintCell(kit_, pane_, body_, line_, k);
  }
  void Redraw() { PaintPane(kit_, pane_, body_); }

  void Push(uint8_t c) {
    if (overflow_.size() < kOverflowCapacity) overflow_.push_back(c);
  }
  // The most recently pushed character, or a blank when none is left.
  uint8_t Pop() {
    if (overflow_.empty()) return kBlank;
    const uint8_t c = overflow_.back();
    overflow_.pop_back();
    return c;
  }

  // L blanks enter at text cell `first`; what follows moves L cells on and what passes the
  // last text cell is lost.
  void InsertBlankLine(int first) {
    if (first > kLastTextCell) return;
    for (int i = kLastTextCell; i >= first + L(); --i) CellAt(body_, i) = CellAt(body_, i - L());
    for (int i = first; i < first + L() && i <= kLastTextCell; ++i) CellAt(body_, i) = kBlank;
  }
  // The L cells from text cell `first` go; what follows moves L cells back and the freed
  // cells at the end of the text become blanks.
  void DeleteLine(int first) {
    for (int i = first; i + L() <= kLastTextCell; ++i) CellAt(body_, i) = CellAt(body_, i + L());
    for (int i = std::max(first, kLastTextCell - L() + 1); i <= kLastTextCell; ++i) {
      CellAt(body_, i) = kBlank;
    }
  }
  // The cells right of column k move one to the left; the last cell takes back the most
  // recently pushed-off character, or a blank.
  void CloseGapAt(int k) {
    for (; k < L(); ++k) At(line_, k) = At(line_, k + 1);
    At(line_, L()) = Pop();
    PaintFrom(q_);
  }

  void Handle(uint8_t key, uint8_t ext) {
    if (key == kKeyExtended) {
      switch (ext) {
        case platform::kScanIns:
          ToggleInsert();
          return;
        case platform::kScanDel:
          CloseGapAt(q_);
          return;
        case platform::kScanDown:
          if (HasNextLine()) {
            ++line_;
            overflow_.clear();
          }
          return;
        case platform::kScanUp:
          if (line_ > 0) {
            --line_;
            overflow_.clear();
          }
          return;
        case platform::kScanRight:
          if (q_ < L()) ++q_;
          return;
        case platform::kScanLeft:
          if (q_ > 1) --q_;
          return;
        default:
          break;  // any other extended key is typed as its character code, 0
      }
    } else {
      switch (key) {
        case kKeyTab:
          InsertBlankLine(pane_.LineStart(line_));
          Redraw();
          return;
        case kKeyCtrlD:
          DeleteLine(pane_.LineStart(line_));
          Redraw();
          return;
        case kKeyEnter:
          Enter();
          return;
        case kKeyCtrlY:
          for (int k = 1; k <= L(); ++k) At(line_, k) = kBlank;
          q_ = 1;
          PaintFrom(1);
          return;
        case kKeyBackspace:
          Backspace();
          return;
        default:
          break;
      }
    }
    if (q_ < L()) {
      Type(key);
    } else {
      TypeAndWrap(key);
    }
  }

  void ToggleInsert() {
    insert_ = !insert_;
    if (insert_) {
      DrawIndicator(kit_, 560, "INS");
    } else {
      FillBox(kit_, 558, 16, 608, 34, 1, kit_.colours.MenuBarColour, kSolidFill);
    }
  }

  void Enter() {
    if (!insert_) {
      if (HasNextLine()) {
        ++line_;
        q_ = 1;
      }
      return;
    }
    InsertBlankLine(pane_.LineStart(line_ + 1));
    if (!HasNextLine()) return;
    for (int k = q_; k <= L(); ++k) {
      At(line_ + 1, k - q_ + 1) = At(line_, k);
      At(line_, k) = kBlank;
    }
    ++line_;
    q_ = 1;
    Redraw();
    overflow_.clear();
  }

  void Backspace() {
    if (q_ > 1) {
      --q_;
      CloseGapAt(q_);
      return;
    }
    if (line_ == 0) return;
    // Join the line to the one above: after the last character that stands before the
    // above line's last cell come as many characters of this line as reach its end.
    const int above = line_ - 1;
    int last = L() - 1;
    while (last >= 1 && (At(above, last) == 0 || At(above, last) == kBlank)) --last;
    for (int k = 1; last + k <= L(); ++k) At(above, last + k) = At(line_, k);
    DeleteLine(pane_.LineStart(line_));
    line_ = above;
    q_ = last + 1;
    Redraw();
  }

  void Type(uint8_t c) {
    if (insert_) {
      const uint8_t pushed = At(line_, L());
      if (pushed != 0) Push(pushed);
      for (int k = L(); k > q_; --k) At(line_, k) = At(line_, k - 1);
      PaintFrom(q_);
    }
    At(line_, q_) = c;
    PaintCell(kit_, pane_, body_, line_, q_);
    ++q_;
  }

  // Typing at the last cell: the character ends the line and the line's last word, with
  // what insertions pushed off the line, goes on to a new line below.
  void TypeAndWrap(uint8_t c) {
    InsertBlankLine(pane_.LineStart(line_ + 1));
    // On the pane's last row there is no line to go on to: the character is not taken.
    if (!HasNextLine()) return;
    At(line_, L()) = c;
    const int above = line_;
    ++line_;
    q_ = 1;
    int word = 0;
    while (word < L() && At(above, L() - word) != kBlank) ++word;
    if (word >= L()) {
      Redraw();
      return;
    }
    for (int i = 1; i <= word; ++i) {
      uint8_t& from = At(above, L() - word + i);
      At(line_, i) = from;
      from = kBlank;
    }
    q_ = word + 1;
    const bool blanks_only =
        std::all_of(overflow_.begin(), overflow_.end(), [](uint8_t ch) { return ch == kBlank; });
    if (!blanks_only) {
      // The pushed-off characters follow the word in the order they stood in the text: the
      // one pushed last stood first.
      int k = q_;
      for (auto it = overflow_.rbegin(); it != overflow_.rend() && k <= L(); ++it, ++k) {
        At(line_, k) = *it;
      }
    }
    Redraw();
    overflow_.clear();
  }

  Kit& kit_;
  BodyCells body_;
  Pane pane_;
  int line_ = 0;  // the cursor's line: screen row r0 + line_
  int q_ = 1;     // the cursor's column in the line: screen column c0 + q_ - 1
  bool insert_ = true;
  std::vector<uint8_t> overflow_;  // characters insertions pushed off the line, latest last
};

}  // namespace

void EditText(Kit& kit, BodyCells body, int c0, int r0, int w, int h, int /*mode*/) {
  const std::optional<Pane> pane = MakePane(c0, r0, w, h);
  if (!pane) return;
  Editor(kit, body, *pane).Run();
}

void RedrawPane(Kit& kit, ConstBodyCells body, int c0, int r0, int w, int h) {
  if (const std::optional<Pane> pane = MakePane(c0, r0, w, h)) PaintPane(kit, *pane, body);
}

void PrintPane(Kit& kit, ConstBodyCells body, int c0, int r0, int w, int h) {
  const std::optional<Pane> pane = MakePane(c0, r0, w, h);
  if (!pane) return;
  for (int line = 0; line < pane->lines; ++line) {
    std::string text(10, ' ');
    for (int k = 1; k <= pane->line_len; ++k) {
      text += static_cast<char>(CellAt(body, pane->Cell(line, k)));
    }
    PrinterWriteLn(kit, text);
  }
}

}  // namespace pw::screenkit
