/*
 * Works out where the screen goes in a window, draws it there and maps pointer positions back.
 * LayoutFor turns a mode and a drawable size into a Layout, and SharpScaler turns that once into
 * one table of taps per axis. Draw and ViewRows both read these tables, so the rows reported for a
 * change match the rows that drawing would alter. A scaler keeps its layout for life, so a new
 * drawable size needs a new one.
 */
#include "platform/sdl/presentation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"

namespace pw::platform::sdl {
namespace {

constexpr int kW = Framebuffer::kWidth;
constexpr int kH = Framebuffer::kHeight;

int CeilDiv(int a, int b) {
  return (a + b - 1) / b;
}

// How far a picture's shape is from 4:3, as the logarithm of the ratio of the two shapes.
double ShapeError(int w, int h) {
  return std::abs(std::log(static_cast<double>(w) * 3.0 / (static_cast<double>(h) * 4.0)));
}

// Whole factors for the screen's two sides. The 640 x 350 screen's pixels are taller than
// wide, so equal factors would show it squat: of the pairs that fit, those within a tenth of
// 4:3 are good enough and the tallest of them wins; a window too small for any of them gets the
// pair nearest 4:3, the larger on a tie.
void IntegerFactors(int out_w, int out_h, int& best_fx, int& best_fy) {
  // Being a logarithm, the limit treats a shape a tenth too wide and one a tenth too tall alike.
  const double kGoodEnough = std::log(1.1);
  const int max_fx = std::max(1, out_w / kW);
  const int max_fy = std::max(1, out_h / kH);
  // The search starts from 1 by 1, so a window smaller than the screen still gets usable factors.
  best_fx = best_fy = 1;
  double best_error = ShapeError(kW, kH);
  bool best_good = best_error <= kGoodEnough;
  for (int fy = 1; fy <= max_fy; ++fy) {
    for (int fx = 1; fx <= max_fx; ++fx) {
      const double error = ShapeError(fx * kW, fy * kH);
      const bool good = error <= kGoodEnough;
      bool better;
      // A good pair beats a poor one whatever their sizes. In 1920 x 1080 both factors may reach
      // 3, and 2 by 3 (1280 x 1050) wins as the sole good pair.
      if (good != best_good) {
        better = good;
      } else if (good) {
        better = fy > best_fy || (fy == best_fy && error < best_error);
      } else {
        // Equal factors have the same shape apart from rounding, which the 1e-9 margin absorbs so
        // that size decides. In 1280 x 720 the pair 2 by 2 thus beats 1 by 1.
        better =
            error < best_error - 1e-9 || (error < best_error + 1e-9 && fx * fy > best_fx * best_fy);
      }
      if (better) {
        best_fx = fx;
        best_fy = fy;
        best_error = error;
        best_good = good;
      }
    }
  }
}

}  // namespace

std::optional<ScaleMode> ParseScaleMode(std::string_view text) {
  if (text.empty() || text == "sharp") return ScaleMode::kSharp;
  if (text == "nearest") return ScaleMode::kNearest;
  if (text == "integer") return ScaleMode::kInteger;
  return std::nullopt;
}

std::optional<PresentMode> ParsePresentMode(std::string_view text) {
  if (text.empty() || text == "framebuffer") return PresentMode::kFramebuffer;
  if (text == "renderer") return PresentMode::kRenderer;
  return std::nullopt;
}

std::vector<std::pair<int, int>> ChangedRows(const Framebuffer& fb, uint64_t shown) {
  constexpr int kJoinGap = 2;
  std::vector<std::pair<int, int>> spans;
  for (int y = 0; y < kH; ++y) {
    if (!fb.RowChangedSince(y, shown)) continue;
    // A span's end is exclusive: after row 3 the span is [3, 4), so a change in row 6 stretches it
    // to [3, 7), while one in row 7 starts a new span.
    if (!spans.empty() && y - spans.back().second <= kJoinGap) {
      spans.back().second = y + 1;
    } else {
      spans.emplace_back(y, y + 1);
    }
  }
  return spans;
}

ViewRect LetterboxRect(int out_w, int out_h) {
  if (out_w <= 0 || out_h <= 0) return ViewRect{};
  ViewRect view;
  // Cross-multiplying compares the shapes without division, in 64 bits so that large sizes cannot
  // overflow. 1920 x 1080 is wider than 4:3 and gives a 1440 x 1080 view at x = 240.
  if (static_cast<int64_t>(out_w) * 3 > static_cast<int64_t>(out_h) * 4) {
    view.h = out_h;
    view.w = static_cast<int>(static_cast<int64_t>(out_h) * 4 / 3);
  } else {
    view.w = out_w;
    view.h = static_cast<int>(static_cast<int64_t>(out_w) * 3 / 4);
  }
  view.x = (out_w - view.w) / 2;
  view.y = (out_h - view.h) / 2;
  return view;
}

Layout LayoutFor(ScaleMode mode, int out_w, int out_h) {
  Layout layout;
  if (out_w <= 0 || out_h <= 0) return layout;
  switch (mode) {
    case ScaleMode::kNearest:
      layout.view = LetterboxRect(out_w, out_h);
      break;
    case ScaleMode::kSharp: {
      layout.view = LetterboxRect(out_w, out_h);
      // Rounding up makes the stage at least as large as the view, so filtering only ever shrinks.
      // A 1440 x 1080 view gets factors 3 and 4 and a 1920 x 1400 stage.
      const int fx = std::max(1, CeilDiv(layout.view.w, kW));
      const int fy = std::max(1, CeilDiv(layout.view.h, kH));
      layout.stage_w = fx * kW;
      layout.stage_h = fy * kH;
      layout.linear = layout.stage_w != layout.view.w || layout.stage_h != layout.view.h;
      break;
    }
    case ScaleMode::kInteger: {
      int fx = 1, fy = 1;
      IntegerFactors(out_w, out_h, fx, fy);
      layout.view.w = fx * kW;
      layout.view.h = fy * kH;
      // In a drawable smaller than the picture these offsets turn negative, and the picture hangs
      // over on both sides.
      layout.view.x = (out_w - layout.view.w) / 2;
      layout.view.y = (out_h - layout.view.h) / 2;
      break;
    }
  }
  return layout;
}

SharpScaler::SharpScaler(const Layout& layout)
    : layout_(layout),
      xs_(layout.linear ? Taps(kW, layout.stage_w, layout.view.w) : NearestTaps(kW, layout.view.w)),
      ys_(layout.linear ? Taps(kH, layout.stage_h, layout.view.h)
                        : NearestTaps(kH, layout.view.h)) {}

// Linear filtering samples the stage at the centre of each view pixel, (x + 1/2) * stage / view
// - 1/2 in stage pixels, clamped at the edges; here in 256ths of a pixel, as a renderer's filter
// weighs too.
std::vector<SharpScaler::Tap> SharpScaler::Taps(int screen, int stage, int view) {
  std::vector<Tap> taps(static_cast<size_t>(std::max(view, 0)));
  // The division is exact because LayoutFor makes the stage a whole multiple of the screen; s0 /
  // factor below relies on that to find the screen pixel.
  const int factor = stage / screen;
  for (int x = 0; x < view; ++x) {
    const int64_t at =
        std::max<int64_t>(0, (int64_t{2 * x + 1} * stage * 256) / (int64_t{2} * view) - 128);
    const int s0 = static_cast<int>(std::min<int64_t>(at >> 8, stage - 1));
    const int s1 = std::min(s0 + 1, stage - 1);
    Tap& tap = taps[static_cast<size_t>(x)];
    tap.first = static_cast<uint16_t>(s0 / factor);
    tap.second = static_cast<uint16_t>(s1 / factor);
    // Two stage pixels from the same screen pixel need no blending. With 640 screen, 1920 stage
    // and 1440 view pixels, x = 1 falls on stage pixels 1 and 2, both screen pixel 0. x = 2 gives
    // at = 725, stage pixels 2 and 3, hence screen pixels 0 and 1 with weight 213.
    tap.weight = tap.first == tap.second ? 0 : static_cast<uint16_t>(at & 0xFF);
  }
  return taps;
}

// Nearest neighbour takes the screen pixel in which each view pixel's top left corner lies,
// x * screen / view, as SDL's renderers sample it.
std::vector<SharpScaler::Tap> SharpScaler::NearestTaps(int screen, int view) {
  std::vector<Tap> taps(static_cast<size_t>(std::max(view, 0)));
  for (int x = 0; x < view; ++x) {
    const int64_t at = int64_t{x} * screen / view;
    const auto s = static_cast<uint16_t>(std::min<int64_t>(at, screen - 1));
    // Weight 0 tells Draw to take the first pixel unblended. From 640 to 1440 the screen pixels
    // come out 3, 2, 2, 2 view pixels wide, and so on.
    taps[static_cast<size_t>(x)] = Tap{s, s, 0};
  }
  return taps;
}

namespace {

uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  // The weights add up to 256, so a channel's sum stays below 16 bits before the shift and blue
  // cannot spill into red, which lets one multiplication serve both.
  const uint32_t keep = 256 - weight;
  const uint32_t red_blue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8;
  const uint32_t green = ((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8;
  return 0xFF000000u | (red_blue & 0xFF00FF) | (green & 0x00FF00);
}

}  // namespace

void SharpScaler::Draw(const Framebuffer& fb, void* out, int pitch) const {
  Draw(fb, ViewRect{0, 0, layout_.view.w, layout_.view.h}, out, pitch);
}

void SharpScaler::Draw(const Framebuffer& fb, const ViewRect& part, void* out, int pitch) const {
  // `out` stands for the first pixel left after clamping, which is why the part has to lie inside
  // the view.
  const int x0 = std::clamp(part.x, 0, static_cast<int>(xs_.size()));
  const int x1 = std::clamp(part.x + part.w, x0, static_cast<int>(xs_.size()));
  const int y0 = std::clamp(part.y, 0, static_cast<int>(ys_.size()));
  const int y1 = std::clamp(part.y + part.h, y0, static_cast<int>(ys_.size()));
  if (x0 == x1 || y0 == y1) return;
  uint32_t colours[16];
  // The palette is resolved once per call, so a pixel costs a table lookup; the mask below keeps
  // its index within the 16 entries.
  for (int i = 0; i < 16; ++i) colours[i] = 0xFF000000u | IndexToRgb(fb, static_cast<uint8_t>(i));
  const size_t width = static_cast<size_t>(x1 - x0);
  // One screen row across the part's width; most view rows are a copy of one such row.
  auto spread = [&](int y, std::vector<uint32_t>& row) {
    const uint8_t* src = fb.Row(y);
    for (size_t x = 0; x < width; ++x) {
      const Tap& t = xs_[static_cast<size_t>(x0) + x];
      const uint32_t c = colours[src[t.first] & 0x0F];
      row[x] = t.weight == 0 ? c : Blend(c, colours[src[t.second] & 0x0F], t.weight);
    }
  };
  std::vector<uint32_t> upper(width), lower(width);
  int upper_y = -1, lower_y = -1;
  for (int y = y0; y < y1; ++y) {
    const Tap& t = ys_[static_cast<size_t>(y)];
    auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) +
                                            static_cast<ptrdiff_t>(y - y0) * pitch);
    if (t.first != upper_y) {
      // Going down the view, the lower screen row of one blend often becomes the upper row of the
      // next. Swapping reuses it instead of spreading it again.
      if (t.first == lower_y) {
        std::swap(upper, lower);
        std::swap(upper_y, lower_y);
      } else {
        spread(t.first, upper);
        upper_y = t.first;
      }
    }
    if (t.weight == 0) {
      std::copy(upper.begin(), upper.end(), dst);
      continue;
    }
    if (t.second != lower_y) {
      spread(t.second, lower);
      lower_y = t.second;
    }
    for (size_t x = 0; x < width; ++x) dst[x] = Blend(upper[x], lower[x], t.weight);
  }
}

void SharpScaler::ViewRows(int first, int end, int& top, int& bottom) const {
  top = bottom = 0;
  bool found = false;
  for (size_t y = 0; y < ys_.size(); ++y) {
    const Tap& t = ys_[y];
    // A blended view row shows two screen rows and must be redrawn when either changes. With 1080
    // view rows in sharp mode, view row 6 mixes screen rows 1 and 2 and is returned for both.
    const int last_shown = t.weight == 0 ? t.first : t.second;
    // Taps never go backwards down the view, so no later row can show the range either.
    if (t.first >= end) break;
    if (last_shown < first) continue;
    if (!found) top = static_cast<int>(y);
    found = true;
    bottom = static_cast<int>(y) + 1;
  }
}

void WindowToScreen(const ViewRect& view, int win_x, int win_y, int& screen_x, int& screen_y) {
  auto map = [](int pos, int origin, int extent, int size) {
    // Positions in the bar before the picture give 0 and those past it give the last pixel; an
    // empty view gives 0 rather than a division by zero. With the view at x = 240 and 1440 wide,
    // 960 maps to 720 * 640 / 1440 = 320.
    if (extent <= 0 || pos < origin) return 0;
    const int64_t scaled = static_cast<int64_t>(pos - origin) * size / extent;
    return static_cast<int>(std::min<int64_t>(scaled, size - 1));
  };
  screen_x = map(win_x, view.x, view.w, kW);
  screen_y = map(win_y, view.y, view.h, kH);
}

}  // namespace pw::platform::sdl
