// The screen as the user sees it, written as a PNG in the EGA colours.
#pragma once

#include <string>

#include "platform/framebuffer.h"

namespace pw::platform {

// Writes a 640 x 350 RGB PNG; false when the file cannot be written.
bool WritePng(const Framebuffer& fb, const std::string& path);

}  // namespace pw::platform
