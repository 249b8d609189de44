// The package's icon (packaging/planwick-48.png, drawn from planwick.svg), carried inside the
// program so that the window shows it wherever the program was unpacked.
#pragma once

#include <cstdint>
#include <vector>

namespace pw::platform::sdl {

struct WindowIcon {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, a row after another from the top
};

// The icon's pixels; empty when they cannot be read.
WindowIcon LoadWindowIcon();

}  // namespace pw::platform::sdl
