// The pixels of a snapshot that a scripted program took ("snap FILE.png"), for tests of built
// programs.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pw::testing {

// The EGA colours a snapshot shows, as 0xRRGGBB (palette entry 2 at its default).
inline constexpr uint32_t kEgaRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

class Snapshot {
 public:
  // An unreadable file gives a snapshot of no pixels.
  explicit Snapshot(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return;
    width_ = static_cast<int>(image.width);
    height_ = static_cast<int>(image.height);
    rgb_ = std::move(rgb);
  }

  bool Empty() const { return rgb_.empty(); }

  // The pixel as 0xRRGGBB; 0xFFFFFFFF outside the picture.
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFF;
    const uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }

  // The EGA colour number of the pixel, or -1 for none of the sixteen.
  int Colour(int x, int y) const {
    const uint32_t rgb = At(x, y);
    for (int i = 0; i < 16; ++i) {
      if (kEgaRgb[i] == rgb) return i;
    }
    return -1;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> rgb_;
};

}  // namespace pw::testing
