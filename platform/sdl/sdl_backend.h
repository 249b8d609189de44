// The desktop backend: the screen in an SDL window, the keyboard and mouse from its events, the
// speaker through SDL audio and the real clock. Nothing of SDL shows through this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/presentation.h"

namespace pw::platform {

// The file that carries the window's place from window to window (sdl/window_place.h): `own`
// when this program named it and removes it when it ends.
struct WindowPlaceFile {
  std::string path;
  bool own = false;
};

// Makes the backend without touching the display; the window appears at Video::Open, which
// answers -2 (no graphics hardware) when no display can be reached. `log` and `terminal` must
// outlive the backend. `scale_mode` is how the screen is enlarged to the window, `present_mode`
// how the picture reaches it, `day_offset` the days the clock starts ahead of the real date.
// With no display SDL falls back to drivers that show nothing, which count as no display unless
// `video_driver_chosen` (the user asked SDL for its driver). SDL itself is loaded only when a
// window or a tone is first needed. A window opens where `place_file` says the last one was.
std::unique_ptr<Backend> CreateSdlBackend(TextLog& log, Terminal& terminal,
                                          sdl::ScaleMode scale_mode, sdl::PresentMode present_mode,
                                          int64_t day_offset, bool video_driver_chosen,
                                          WindowPlaceFile place_file);

}  // namespace pw::platform
