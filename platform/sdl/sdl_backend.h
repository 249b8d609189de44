// The desktop backend: the screen in an SDL window, the keyboard and mouse from its events, the
// speaker through SDL audio and the real clock. Nothing of SDL shows through this header.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace pw::platform {

// Makes the backend without touching the display; the window appears at Video::Open, which
// answers -2 (no graphics hardware) when no display can be reached. `log` and `terminal` must
// outlive the backend.
std::unique_ptr<Backend> CreateSdlBackend(TextLog& log, Terminal& terminal);

}  // namespace pw::platform
