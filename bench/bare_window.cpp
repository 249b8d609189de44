// The floor for planwick's window: a bare SDL window drawn through the window's own framebuffer,
// with nothing of the suite in it. It fills itself once, then answers each key by changing a
// character cell's worth of rows (as a key in the note editor does) and handing only those to
// the display; Alt+Enter switches to full screen and back, as planwick's window does.
//
// usage: bare_window [fullscreen]
#include <SDL.h>

#include <cstdint>
#include <cstring>

namespace {

// The picture at the window's size: stripes, so that a changed cell shows.
void Fill(SDL_Surface* surface) {
  for (int y = 0; y < surface->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                            static_cast<ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x)
      row[x] = ((x / 24 + y / 42) % 2) != 0 ? 0xAAAAAA : 0x0000AA;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool fullscreen = argc > 1 && std::strcmp(argv[1], "fullscreen") == 0;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow(
      "bare framebuffer window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (window == nullptr) return 1;
  SDL_Surface* surface = nullptr;
  int cell = 0;
  bool whole = true;
  for (;;) {
    SDL_Surface* now = SDL_GetWindowSurface(window);
    if (now == nullptr) return 1;
    if (now != surface || whole) {
      surface = now;
      Fill(surface);
      SDL_UpdateWindowSurface(window);
      whole = false;
    }
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) continue;
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_WINDOWEVENT && event.window.event != SDL_WINDOWEVENT_FOCUS_LOST &&
        event.window.event != SDL_WINDOWEVENT_FOCUS_GAINED) {
      whole = true;
    }
    if (event.type != SDL_KEYDOWN) continue;
    if (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0) {
      const bool is_full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
      SDL_SetWindowFullscreen(window, is_full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      continue;
    }
    // One character cell of the 640 x 350 screen at this size, in a row of cells across the
    // middle, inverted in turn.
    const int w = surface->w * 8 / 640, h = surface->h * 14 / 350;
    SDL_Rect rect{(cell % 60) * w, surface->h / 2, w, h};
    ++cell;
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                              static_cast<ptrdiff_t>(y) * surface->pitch);
      for (int x = rect.x; x < rect.x + rect.w; ++x) row[x] ^= 0xFFFFFF;
    }
    // The rows the cell lies in, across the window, as planwick hands them over.
    SDL_Rect rows{0, rect.y, surface->w, rect.h};
    SDL_UpdateWindowSurfaceRects(window, &rows, 1);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
