#include "screenkit/input_field.h"

#include <algorithm>
#include <array>

#include "platform/pc_keys.h"
#include "screenkit/events.h"
#include "screenkit/primitives.h"

namespace pw::screenkit {
namespace {

constexpr uint8_t kBlank = 32;
constexpr int kCellWidth = 8;
// The cursor stops moving right past this text column.
constexpr int kLastCursorColumn = 74;

class Field {
 public:
  Field(Kit& kit, FieldState& state, int c0, int y, int max_len)
      : kit_(kit), state_(state), c0_(c0), y_(y), max_len_(std::clamp(max_len, 1, kFieldPlaces)) {
    text_.fill(kBlank);
  }

  void Run(std::string_view initial) {
    state_.ExitKey = 0;
    state_.ExitExtKey = 0;
    const size_t shown = std::min<size_t>(initial.size(), kFieldPlaces);
    for (size_t i = 0; i < shown; ++i) text_[i + 1] = static_cast<uint8_t>(initial[i]);
    const int len = static_cast<int>(shown);
    p_ = std::min(len + 1, max_len_);
    // A text that fills the field puts the cursor on its last character, which is kept: it
    // counts as one pending right move.
    b_ = len >= max_len_ ? 1 : 0;
    c_ = c0_ + p_ - 1;
    Cursor(c_, kit_.colours.FieldTextColour);
    while (!HandleKey()) {
    }
    Cursor(c_, kit_.colours.FieldColour);
    if (b_ < max_len_) p_ += b_;
    const int result_len = std::clamp(p_ - 1, 0, max_len_);
    state_.FieldText.assign(text_.begin() + 1, text_.begin() + 1 + result_len);
  }

 private:
  // Place i of the text (from 1); places past the field are never part of the result.
  uint8_t& Place(int i) {
    if (i < 1 || i >= static_cast<int>(text_.size())) {
      scratch_ = kBlank;
      return scratch_;
    }
    return text_[static_cast<size_t>(i)];
  }

  void PaintEmpty(int col) {
    const int x = col * kCellWidth;
    FillBox(kit_, x, y_, x + 7, y_ + 9, kit_.colours.FieldTextColour, kit_.colours.FieldColour,
            kSolidFill);
  }
  void PaintCell(int col, uint8_t ch) {
    PaintEmpty(col);
    const char c = static_cast<char>(ch);
    kit_.graph.OutTextXY(col * kCellWidth, y_, std::string_view(&c, 1));
  }
  // The cells from the cursor to the end of the field.
  void RepaintFromCursor() {
    for (int i = p_; i <= max_len_; ++i) PaintCell(c0_ + i - 1, Place(i));
  }
  void Cursor(int col, int colour) {
    const int x = col * kCellWidth;
    kit_.graph.SetColor(colour);
    kit_.graph.Line(x, y_ + 8, x + 9, y_ + 8);
  }
  void EraseCursor() { Cursor(c_, kit_.colours.FieldColour); }

  // Acts on one key; true when it ends the edit.
  bool HandleKey() {
    WaitKey(kit_);
    const uint8_t key = kit_.input.Key;
    // Cursor keys are known by their scan code alone, so the keypad keys act as cursor keys
    // whatever the NumLock state.
    const uint8_t scan = kit_.input.ExtKey;
    if (scan == platform::kScanIns) return false;
    if (key == kKeyEnter || key == kKeyEsc) {
      state_.ExitKey = key;
      return true;
    }
    switch (scan) {
      case platform::kScanDown:
      case platform::kScanUp:
      case platform::kScanPgDn:
      case platform::kScanPgUp:
        state_.ExitExtKey = scan;
        return true;
      default:
        break;
    }
    if (key == kKeyBackspace || scan == platform::kScanDel) {
      DeleteKey(key == kKeyBackspace);
    } else if (scan == platform::kScanLeft) {
      if (c_ != c0_) {
        EraseCursor();
        --p_;
        ++b_;
        Cursor(c_ - 1, 0);
        --c_;
      }
    } else if (scan == platform::kScanRight) {
      if (c_ <= kLastCursorColumn) {
        EraseCursor();
        if (b_ > 0) {
          ++p_;
          --b_;
          Cursor(c_ + 1, 0);
          ++c_;
        } else {
          Type(kBlank);
        }
      }
    } else if (key == kKeyExtended && scan == kScanF1) {
      // F1 has no use in a field.
    } else {
      Type(key);
    }
    return false;
  }

  void DeleteKey(bool backspace) {
    if (c_ == c0_) return;
    if (backspace) {
      EraseCursor();
      --p_;
      PaintEmpty(c_ - 1);
      --c_;
    } else {
      Place(p_) = kBlank;
      PaintCell(c_, kBlank);
    }
    for (int i = p_; i < max_len_; ++i) Place(i) = Place(i + 1);
    if (p_ <= max_len_) Place(max_len_) = kBlank;
    RepaintFromCursor();
    Cursor(c_, kit_.colours.FieldTextColour);
  }

  void Type(uint8_t k) {
    if (p_ >= max_len_) return;
    if (b_ > 0) {
      for (int i = max_len_; i > p_; --i) Place(i) = Place(i - 1);
      RepaintFromCursor();
    }
    PaintCell(c_, k);
    EraseCursor();
    Place(p_) = k;
    ++p_;
    Cursor(c_ + 1, 0);
    ++c_;
  }

  Kit& kit_;
  FieldState& state_;
  int c0_;
  int y_;
  int max_len_;
  std::array<uint8_t, 2 * kFieldPlaces + 2> text_{};
  uint8_t scratch_ = kBlank;
  int p_ = 1;  // insertion index into the text, from 1
  int c_ = 0;  // the cursor's text column: c0 + p - 1
  int b_ = 0;  // cells the cursor was moved left: pending right moves
};

}  // namespace

void InputField(Kit& kit, FieldState& field, int c0, int y, int max_len, std::string_view initial) {
  Field(kit, field, c0, y, max_len).Run(initial);
}

}  // namespace pw::screenkit
