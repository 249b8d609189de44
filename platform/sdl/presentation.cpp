#include "platform/sdl/presentation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
  const double kGoodEnough = std::log(1.1);
  const int max_fx = std::max(1, out_w / kW);
  const int max_fy = std::max(1, out_h / kH);
  best_fx = best_fy = 1;
  double best_error = ShapeError(kW, kH);
  bool best_good = best_error <= kGoodEnough;
  for (int fy = 1; fy <= max_fy; ++fy) {
    for (int fx = 1; fx <= max_fx; ++fx) {
      const double error = ShapeError(fx * kW, fy * kH);
      const bool good = error <= kGoodEnough;
      bool better;
      if (good != best_good) {
        better = good;
      } else if (good) {
        better = fy > best_fy || (fy == best_fy && error < best_error);
      } else {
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

ViewRect LetterboxRect(int out_w, int out_h) {
  if (out_w <= 0 || out_h <= 0) return ViewRect{};
  ViewRect view;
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

Layout LayoutFor(ScaleMode mode, int out_w, int out_h, int max_stage) {
  Layout layout;
  if (out_w <= 0 || out_h <= 0) return layout;
  switch (mode) {
    case ScaleMode::kNearest:
      layout.view = LetterboxRect(out_w, out_h);
      break;
    case ScaleMode::kSharp: {
      layout.view = LetterboxRect(out_w, out_h);
      const int fx = std::clamp(CeilDiv(layout.view.w, kW), 1, std::max(1, max_stage / kW));
      const int fy = std::clamp(CeilDiv(layout.view.h, kH), 1, std::max(1, max_stage / kH));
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
      layout.view.x = (out_w - layout.view.w) / 2;
      layout.view.y = (out_h - layout.view.h) / 2;
      break;
    }
  }
  return layout;
}

void WindowToScreen(const ViewRect& view, int win_x, int win_y, int& screen_x, int& screen_y) {
  auto map = [](int pos, int origin, int extent, int size) {
    if (extent <= 0 || pos < origin) return 0;
    const int64_t scaled = static_cast<int64_t>(pos - origin) * size / extent;
    return static_cast<int>(std::min<int64_t>(scaled, size - 1));
  };
  screen_x = map(win_x, view.x, view.w, kW);
  screen_y = map(win_y, view.y, view.h, kH);
}

}  // namespace pw::platform::sdl
