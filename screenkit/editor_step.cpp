#include "screenkit/editor_step.h"

#include <algorithm>
#include <utility>

#include "platform/pc_keys.h"

namespace pw::screenkit {
namespace {

constexpr uint8_t kBlank = 32;
constexpr uint8_t kKeyCtrlD = 4;
constexpr uint8_t kKeyCtrlY = 25;
// Characters pushed off a line beyond this many are dropped.
constexpr size_t kOverflowCapacity = kLastTextCell;

// One step's work on the state, and the drawings it asks for.
class Step {
 public:
  Step(const Pane& pane, EditorState state) : pane_(pane), s_(std::move(state)) {}

  EditorStep Run(const InputState& in) {
    if (in.MouseButtons == 1) return Done(EditorOutcome::kIgnored);
    if (in.Key == kKeyEsc) return Done(EditorOutcome::kLeave);
    Handle(in.Key, in.ExtKey);
    return Done(EditorOutcome::kHandled);
  }

 private:
  EditorStep Done(EditorOutcome outcome) { return {std::move(s_), outcome, std::move(draw_)}; }

  int L() const { return pane_.line_len; }
  uint8_t& At(int line, int k) { return s_.body[static_cast<size_t>(pane_.Cell(line, k))]; }
  uint8_t& Body(int i) { return s_.body[static_cast<size_t>(i)]; }
  bool HasNextLine() const { return s_.line + 1 < pane_.lines; }

  // The cursor's line is painted from column k to its end, as the text stands now.
  void PaintFrom(int k) {
    PaneDraw d{PaneDraw::Kind::kCells, s_.line, k, {}};
    for (; k <= L(); ++k) d.codes += static_cast<char>(At(s_.line, k));
    draw_.push_back(std::move(d));
  }
  void PaintCursorCell() {
    draw_.push_back({PaneDraw::Kind::kCells, s_.line, s_.q,
                     std::string(1, static_cast<char>(At(s_.line, s_.q)))});
  }
  void Redraw() { draw_.push_back({PaneDraw::Kind::kPane, 0, 1, {}}); }

  void Push(uint8_t c) {
    if (s_.overflow.size() < kOverflowCapacity) s_.overflow.push_back(c);
  }
  // The most recently pushed character, or a blank when none is left.
  uint8_t Pop() {
    if (s_.overflow.empty()) return kBlank;
    const uint8_t c = s_.overflow.back();
    s_.overflow.pop_back();
    return c;
  }

  // L blanks enter at text cell `first`; what follows moves L cells on and what passes the
  // last text cell is lost.
  void InsertBlankLine(int first) {
    if (first > kLastTextCell) return;
    for (int i = kLastTextCell; i >= first + L(); --i) Body(i) = Body(i - L());
    for (int i = first; i < first + L() && i <= kLastTextCell; ++i) Body(i) = kBlank;
  }
  // The L cells from text cell `first` go; what follows moves L cells back and the freed
  // cells at the end of the text become blanks.
  void DeleteLine(int first) {
    for (int i = first; i + L() <= kLastTextCell; ++i) Body(i) = Body(i + L());
    for (int i = std::max(first, kLastTextCell - L() + 1); i <= kLastTextCell; ++i) {
      Body(i) = kBlank;
    }
  }
  // The cells right of column k move one to the left; the last cell takes back the most
  // recently pushed-off character, or a blank.
  void CloseGapAt(int k) {
    for (; k < L(); ++k) At(s_.line, k) = At(s_.line, k + 1);
    At(s_.line, L()) = Pop();
    PaintFrom(s_.q);
  }

  void Handle(uint8_t key, uint8_t ext) {
    if (key == kKeyExtended) {
      switch (ext) {
        case platform::kScanIns:
          ToggleInsert();
          return;
        case platform::kScanDel:
          CloseGapAt(s_.q);
          return;
        case platform::kScanDown:
          if (HasNextLine()) {
            ++s_.line;
            s_.overflow.clear();
          }
          return;
        case platform::kScanUp:
          if (s_.line > 0) {
            --s_.line;
            s_.overflow.clear();
          }
          return;
        case platform::kScanRight:
          if (s_.q < L()) ++s_.q;
          return;
        case platform::kScanLeft:
          if (s_.q > 1) --s_.q;
          return;
        default:
          break;  // any other extended key is typed as its character code, 0
      }
    } else {
      switch (key) {
        case kKeyTab:
          InsertBlankLine(pane_.LineStart(s_.line));
          Redraw();
          return;
        case kKeyCtrlD:
          DeleteLine(pane_.LineStart(s_.line));
          Redraw();
          return;
        case kKeyEnter:
          Enter();
          return;
        case kKeyCtrlY:
          for (int k = 1; k <= L(); ++k) At(s_.line, k) = kBlank;
          s_.q = 1;
          PaintFrom(1);
          return;
        case kKeyBackspace:
          Backspace();
          return;
        default:
          break;
      }
    }
    if (s_.q < L()) {
      Type(key);
    } else {
      TypeAndWrap(key);
    }
  }

  void ToggleInsert() {
    s_.insert = !s_.insert;
    draw_.push_back({s_.insert ? PaneDraw::Kind::kInsOn : PaneDraw::Kind::kInsOff, 0, 1, {}});
  }

  void Enter() {
    if (!s_.insert) {
      if (HasNextLine()) {
        ++s_.line;
        s_.q = 1;
      }
      return;
    }
    InsertBlankLine(pane_.LineStart(s_.line + 1));
    if (!HasNextLine()) return;
    for (int k = s_.q; k <= L(); ++k) {
      At(s_.line + 1, k - s_.q + 1) = At(s_.line, k);
      At(s_.line, k) = kBlank;
    }
    ++s_.line;
    s_.q = 1;
    Redraw();
    s_.overflow.clear();
  }

  void Backspace() {
    if (s_.q > 1) {
      --s_.q;
      CloseGapAt(s_.q);
      return;
    }
    if (s_.line == 0) return;
    // Join the line to the one above: after the last character that stands before the
    // above line's last cell come as many characters of this line as reach its end.
    const int above = s_.line - 1;
    int last = L() - 1;
    while (last >= 1 && (At(above, last) == 0 || At(above, last) == kBlank)) --last;
    for (int k = 1; last + k <= L(); ++k) At(above, last + k) = At(s_.line, k);
    DeleteLine(pane_.LineStart(s_.line));
    s_.line = above;
    s_.q = last + 1;
    Redraw();
  }

  void Type(uint8_t c) {
    if (s_.insert) {
      const uint8_t pushed = At(s_.line, L());
      if (pushed != 0) Push(pushed);
      for (int k = L(); k > s_.q; --k) At(s_.line, k) = At(s_.line, k - 1);
      // The line is painted before the character goes in, then the character's cell again.
      PaintFrom(s_.q);
    }
    At(s_.line, s_.q) = c;
    PaintCursorCell();
    ++s_.q;
  }

  // Typing at the last cell: the character ends the line and the line's last word, with
  // what insertions pushed off the line, goes on to a new line below.
  void TypeAndWrap(uint8_t c) {
    InsertBlankLine(pane_.LineStart(s_.line + 1));
    // On the pane's last row there is no line to go on to: the character is not taken.
    if (!HasNextLine()) return;
    At(s_.line, L()) = c;
    const int above = s_.line;
    ++s_.line;
    s_.q = 1;
    int word = 0;
    while (word < L() && At(above, L() - word) != kBlank) ++word;
    if (word >= L()) {
      Redraw();
      return;
    }
    for (int i = 1; i <= word; ++i) {
      uint8_t& from = At(above, L() - word + i);
      At(s_.line, i) = from;
      from = kBlank;
    }
    s_.q = word + 1;
    const std::vector<uint8_t>& pushed = s_.overflow;
    const bool blanks_only =
        std::all_of(pushed.begin(), pushed.end(), [](uint8_t ch) { return ch == kBlank; });
    if (!blanks_only) {
      // The pushed-off characters follow the word in the order they stood in the text: the
      // one pushed last stood first.
      int k = s_.q;
      for (auto it = pushed.rbegin(); it != pushed.rend() && k <= L(); ++it, ++k) {
        At(s_.line, k) = *it;
      }
    }
    Redraw();
    s_.overflow.clear();
  }

  const Pane& pane_;
  EditorState s_;
  std::vector<PaneDraw> draw_;
};

}  // namespace

std::optional<Pane> MakePane(int c0, int r0, int w, int h) {
  const int line_len = w - 1;
  if (line_len < 1 || line_len > kLastTextCell || h < 0) return std::nullopt;
  const int lines = std::min(h + 1, kLastTextCell / line_len);
  return Pane{c0, r0, line_len, lines};
}

EditorStep StepEditor(const Pane& pane, EditorState state, const InputState& in) {
  return Step(pane, std::move(state)).Run(in);
}

}  // namespace pw::screenkit
