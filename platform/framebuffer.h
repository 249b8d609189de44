// The screen the programs draw into: 640 x 350 pixels, one palette index a byte.
// It is a plain object; whatever presents it (a window, a PNG snapshot) reads it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pw::platform {

class Framebuffer {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 350;

  Framebuffer() { pixels_.fill(0); }

  uint8_t At(int x, int y) const { return pixels_[Index(x, y)]; }
  void Set(int x, int y, uint8_t colour) {
    pixels_[Index(x, y)] = colour;
    Mark(y);
  }
  // Row access for bulk fills: the row counts as changed from the moment it is handed out, so
  // callers write through the pointer before the next frame is shown and keep it no longer.
  uint8_t* Row(int y) {
    Mark(y);
    return &pixels_[Index(0, y)];
  }
  const uint8_t* Row(int y) const { return &pixels_[static_cast<std::size_t>(y) * kWidth]; }
  // Ends a bulk fill; the rows it wrote are already marked by Row().
  void Touch() { ++generation_; }

  // Palette entry 2 is the only one the suite reprograms; it holds a 6-bit EGA value.
  uint8_t Palette2() const { return palette2_; }
  void SetPalette2(uint8_t ega_value) {
    palette2_ = ega_value & 0x3F;
    palette_generation_ = ++generation_;
  }

  // Changes whenever a pixel or the palette changes, so a presenter draws only new frames.
  uint64_t Generation() const { return generation_; }
  // Whether row `y` shows anything new since the frame of generation `shown`: a presenter that
  // keeps the generation it last showed redraws only the rows for which this holds.
  bool RowChangedSince(int y, uint64_t shown) const {
    return row_generation_[static_cast<std::size_t>(y)] > shown || palette_generation_ > shown;
  }

 private:
  void Mark(int y) { row_generation_[static_cast<std::size_t>(y)] = ++generation_; }
  static std::size_t Index(int x, int y) {
    return static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
  }

  std::array<uint8_t, kWidth * kHeight> pixels_;
  std::array<uint64_t, kHeight> row_generation_{};
  uint8_t palette2_ = 2;
  uint64_t palette_generation_ = 1;
  uint64_t generation_ = 1;
};

// The 24-bit colour of a 6-bit EGA colour value (bits: blue, green, red at 2/3, then at 1/3).
uint32_t EgaValueToRgb(uint8_t ega_value);
// The 24-bit colour a pixel of the given palette index shows.
uint32_t IndexToRgb(const Framebuffer& fb, uint8_t index);

}  // namespace pw::platform
