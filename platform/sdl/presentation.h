// Where and how the 640 x 350 screen is shown in a window: the scaling modes that
// PLANWICK_SCALE picks, and the way back from a pointer position to a screen pixel.
// Pure functions of sizes, so they can be checked without a display.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace pw::platform {
class Framebuffer;
}

namespace pw::platform::sdl {

enum class ScaleMode {
  // Whole-factor nearest neighbour up to the smallest size at least as large as the picture's
  // place, then linear filtering down to it: even pixels, no blur beyond one pixel's edge.
  kSharp,
  // Nearest neighbour straight to the picture's place: crisp, but uneven pixel sizes.
  kNearest,
  // Whole factors only, centred, at the shape nearest 4:3 that fits.
  kInteger,
};

// "sharp" (or empty), "nearest" or "integer"; nullopt for anything else.
std::optional<ScaleMode> ParseScaleMode(std::string_view text);

enum class PresentMode {
  // The picture is written into the window's own framebuffer (shared memory with the display
  // server), only the rows that changed.
  kFramebuffer,
  // Through SDL's renderer, as a texture: for displays where SDL offers no framebuffer of the
  // window's own.
  kRenderer,
};

// "framebuffer" (or empty) or "renderer"; nullopt for anything else.
std::optional<PresentMode> ParsePresentMode(std::string_view text);

// The screen rows that changed since the frame of generation `shown`, as spans [first, end)
// from the top; spans only a row or two apart are joined, as one rectangle costs less to send
// than two.
std::vector<std::pair<int, int>> ChangedRows(const Framebuffer& fb, uint64_t shown);

// A rectangle in the drawable's pixels.
struct ViewRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ViewRect&) const = default;
};

// Where the picture goes in a drawable of the given size: as large as fits at the 4:3 shape of
// the monitor it was made for, centred, with black bars on the other sides.
ViewRect LetterboxRect(int out_w, int out_h);

// How a frame is drawn: the screen is first enlarged by whole factors with nearest neighbour to
// `stage_w` x `stage_h` (640 x 350 when not at all), then scaled to `view`, filtered linearly
// when `linear` is set and by nearest neighbour otherwise.
struct Layout {
  ViewRect view;
  int stage_w = 640, stage_h = 350;
  bool linear = false;
  bool operator==(const Layout&) const = default;
};

// The layout of a drawable `out_w` x `out_h` pixels.
Layout LayoutFor(ScaleMode mode, int out_w, int out_h);

// Draws a layout's picture as the program's own work, so that the window shows the same pixels
// whatever presents it and a frame costs no more than writing them once. With linear filtering
// each pixel of the view takes the colour that filtering the whole-factor enlargement gives it,
// which is one screen pixel's colour except where the view pixel lies across the edge of two;
// without, each takes the colour of the screen pixel its top left corner lies in, as SDL's
// renderers show it.
class SharpScaler {
 public:
  explicit SharpScaler(const Layout& layout);
  const Layout& layout() const { return layout_; }
  // Writes the view's view.w x view.h pixels (0xAARRGGBB) to `out`, rows `pitch` bytes apart.
  void Draw(const Framebuffer& fb, void* out, int pitch) const;
  // Writes the pixels of `part` (in the view's own coordinates, inside it) to `out`, which is
  // where the part's first pixel goes; rows `pitch` bytes apart.
  void Draw(const Framebuffer& fb, const ViewRect& part, void* out, int pitch) const;
  // The view rows [top, bottom) that show anything of the screen rows [first, end); top ==
  // bottom when none does.
  void ViewRows(int first, int end, int& top, int& bottom) const;

 private:
  // Along one side: the two screen pixels a view pixel lies between, and the second's weight
  // in 256ths.
  struct Tap {
    uint16_t first = 0, second = 0, weight = 0;
  };
  static std::vector<Tap> Taps(int screen, int stage, int view);
  static std::vector<Tap> NearestTaps(int screen, int view);

  Layout layout_;
  std::vector<Tap> xs_, ys_;
};

// A pointer position in the drawable's pixels mapped back to the screen, clamped to 0-639, 0-349.
void WindowToScreen(const ViewRect& view, int win_x, int win_y, int& screen_x, int& screen_y);

}  // namespace pw::platform::sdl
