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
    ++generation_;
  }
  // Row access for bulk fills; callers that write through it must call Touch().
  uint8_t* Row(int y) { return &pixels_[static_cast<std::size_t>(y) * kWidth]; }
  const uint8_t* Row(int y) const { return &pixels_[static_cast<std::size_t>(y) * kWidth]; }
  void Touch() { ++generation_; }

  // Palette entry 2 is the only one the suite reprograms; it holds a 6-bit EGA value.
  uint8_t Palette2() const { return palette2_; }
  void SetPalette2(uint8_t ega_value) {
    palette2_ = ega_value & 0x3F;
    ++generation_;
  }

  // Changes whenever a pixel or the palette changes, so a presenter draws only new frames.
  uint64_t Generation() const { return generation_; }

 private:
  static std::size_t Index(int x, int y) {
    return static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
  }

  std::array<uint8_t, kWidth * kHeight> pixels_;
  uint8_t palette2_ = 2;
  uint64_t generation_ = 1;
};

// The 24-bit colour of a 6-bit EGA colour value (bits: blue, green, red at 2/3, then at 1/3).
uint32_t EgaValueToRgb(uint8_t ega_value);
// The 24-bit colour a pixel of the given palette index shows.
uint32_t IndexToRgb(const Framebuffer& fb, uint8_t index);

}  // namespace pw::platform
