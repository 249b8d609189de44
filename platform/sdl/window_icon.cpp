#include "platform/sdl/window_icon.h"

#include <png.h>

#include <cstddef>

namespace pw::platform::sdl {

// The icon's PNG bytes, embedded at build time.
extern const unsigned char kWindowIconPng[];
extern const size_t kWindowIconPng_size;

WindowIcon LoadWindowIcon() {
  WindowIcon icon;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, kWindowIconPng, kWindowIconPng_size) == 0)
    return icon;
  // Each pixel as one 32-bit word 0xAARRGGBB: its bytes in memory go B, G, R, A on a
  // little-endian machine and A, R, G, B on a big-endian one.
  const uint16_t probe = 1;
  const bool little_endian = *reinterpret_cast<const uint8_t*>(&probe) == 1;
  image.format = little_endian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return icon;
  }
  icon.width = static_cast<int>(image.width);
  icon.height = static_cast<int>(image.height);
  icon.pixels = std::move(pixels);
  return icon;
}

}  // namespace pw::platform::sdl
