#include "platform/framebuffer.h"

namespace pw::platform {

uint32_t EgaValueToRgb(uint8_t ega_value) {
  // Each gun has a 2/3 bit (0xAA) and a 1/3 bit (0x55).
  const uint32_t value = ega_value;
  auto gun = [value](int high_bit, int low_bit) -> uint32_t {
    return ((value >> high_bit) & 1u) * 0xAAu + ((value >> low_bit) & 1u) * 0x55u;
  };
  return (gun(2, 5) << 16) | (gun(1, 4) << 8) | gun(0, 3);
}

uint32_t IndexToRgb(const Framebuffer& fb, uint8_t index) {
  // The default EGA palette: entry i shows these 6-bit values.
  static constexpr uint8_t kDefaultPalette[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                                  56, 57, 58, 59, 60, 61, 62, 63};
  index &= 0x0F;
  return EgaValueToRgb(index == 2 ? fb.Palette2() : kDefaultPalette[index]);
}

}  // namespace pw::platform
