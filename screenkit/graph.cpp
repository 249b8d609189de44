#include "screenkit/graph.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "screenkit/fonts/fonts.h"

namespace pw::screenkit {

namespace {

using platform::Framebuffer;
constexpr int kW = Framebuffer::kWidth;
constexpr int kH = Framebuffer::kHeight;

// The fill patterns, 8 rows of 8 pixels; bit 7 is the leftmost pixel. A pattern lies on the
// screen's own grid: pixel (x, y) takes bit (7 - x % 8) of row (y % 8), wherever the bar starts.
constexpr uint8_t kPatterns[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 0 empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 1 solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // 2 lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // 3 light slashes
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // 4 slashes
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // 5 back slashes
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // 6 light back slashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // 7 hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // 8 cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // 9 interleave
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // 10 wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // 11 close dots
};

bool OnScreen(int x, int y) {
  return x >= 0 && x < kW && y >= 0 && y < kH;
}

// Puts the corners of a rectangle in order and cuts it to the screen; false when no part of it
// is on the screen.
bool ClipToScreen(int& x1, int& y1, int& x2, int& y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kW - 1);
  y2 = std::min(y2, kH - 1);
  return x1 <= x2 && y1 <= y2;
}

// Floor of a / b for b > 0, also for negative a.
int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// A font unit of the stroked font is size / 10 pixels, so that at size 6 two digits take the
// 23 pixels the alarm control's clock leaves them; rounds to the nearest pixel.
int StrokeUnitsToPixels(int units, int size) {
  return FloorDiv(2 * units * size + 10, 20);
}

const fonts::StrokeGlyph* StrokeGlyphOf(uint8_t ch) {
  if (ch < fonts::kStrokeFirst || ch > fonts::kStrokeLast) ch = '?';
  return &fonts::kStrokeGlyphs[ch - fonts::kStrokeFirst];
}

// The text as a log line shows it: ASCII stays, the other code page 437 bytes (control bytes
// and 128-255) become the UTF-8 of the character the screen shows for them, and byte 0 a blank.
std::string LogText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
      continue;
    }
    platform::AppendUtf8(out, b == 0 ? U' ' : platform::kCp437ToUnicode[b]);
  }
  return out;
}

}  // namespace

std::string GraphErrorMsg(int code) {
  static constexpr const char* kMessages[] = {
      "No error",
      "(BGI) graphics not installed",
      "Graphics hardware not detected",
      "Device driver file not found",
      "Invalid device driver file",
      "Not enough memory to load driver",
      "Out of memory in scan fill",
      "Out of memory in flood fill",
      "Font file not found",
      "Not enough memory to load font",
      "Invalid graphics mode for selected driver",
      "Graphics error",
      "Graphics I/O error",
      "Invalid font file",
      "Invalid font number",
  };
  if (code <= 0 && code >= grInvalidFontNum) return kMessages[-code];
  return "Graphics error (" + std::to_string(code) + ")";
}

Graph::Graph(platform::Framebuffer& fb, platform::TextLog& log) : fb_(fb), log_(log) {}

void Graph::ClearDevice() {
  for (int y = 0; y < kH; ++y) std::memset(fb_.Row(y), 0, kW);
  fb_.Touch();
  fb_.SetPalette2(2);
}

void Graph::SetColor(int colour) {
  colour_ = colour;
}

void Graph::SetFillStyle(int pattern, int colour) {
  fill_pattern_ = pattern;
  fill_colour_ = colour;
}

void Graph::Bar(int x1, int y1, int x2, int y2) {
  if (!ClipToScreen(x1, y1, x2, y2)) return;
  // Patterns outside the table (such as a user pattern) fill solid.
  const uint8_t* pattern = kPatterns[fill_pattern_ >= 0 && fill_pattern_ < 12 ? fill_pattern_ : 1];
  const auto colour = static_cast<uint8_t>(fill_colour_ & 0x0F);
  for (int y = y1; y <= y2; ++y) {
    uint8_t* row = fb_.Row(y);
    const uint8_t bits = pattern[y % 8];
    if (bits == 0xFF || bits == 0x00) {
      std::memset(row + x1, bits ? colour : 0, static_cast<size_t>(x2 - x1 + 1));
      continue;
    }
    // One period of the row, indexed by x % 8, then copied on in doubling blocks: a block
    // whose length is a multiple of 8 repeats the pattern wherever it lands.
    uint8_t period[8];
    for (int i = 0; i < 8; ++i) period[i] = (bits >> (7 - i)) & 1 ? colour : 0;
    const int width = x2 - x1 + 1;
    for (int x = x1; x < x1 + std::min(width, 8); ++x) row[x] = period[x % 8];
    for (int done = 8; done < width; done *= 2) {
      std::memcpy(row + x1 + done, row + x1, static_cast<size_t>(std::min(done, width - done)));
    }
  }
  fb_.Touch();
}

void Graph::Line(int x1, int y1, int x2, int y2) {
  const auto colour = static_cast<uint8_t>(colour_ & 0x0F);
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  bool drawn = false;
  for (;;) {
    if (OnScreen(x1, y1)) {
      fb_.Row(y1)[x1] = colour;
      drawn = true;
    }
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
  if (drawn) fb_.Touch();
}

void Graph::Rectangle(int x1, int y1, int x2, int y2) {
  Line(x1, y1, x2, y1);
  Line(x2, y1, x2, y2);
  Line(x2, y2, x1, y2);
  Line(x1, y2, x1, y1);
}

void Graph::PutPixel(int x, int y, int colour) {
  if (OnScreen(x, y)) fb_.Set(x, y, static_cast<uint8_t>(colour & 0x0F));
}

int Graph::GetPixel(int x, int y) const {
  return OnScreen(x, y) ? fb_.At(x, y) : 0;
}

void Graph::SetTextStyle(int font, int /*direction*/, int size) {
  // Only horizontal text is drawn; the suite never asks for vertical text.
  font_ = font == kSmallFont ? kSmallFont : kDefaultFont;
  font_size_ = std::clamp(size, 1, 10);
}

int Graph::TextWidth(std::string_view text) const {
  if (font_ == kDefaultFont) return static_cast<int>(text.size()) * 8 * font_size_;
  int units = 0;
  for (char c : text) units += StrokeGlyphOf(static_cast<uint8_t>(c))->width;
  return StrokeUnitsToPixels(units, font_size_);
}

void Graph::OutTextXY(int x, int y, std::string_view text) {
  const auto colour = static_cast<uint8_t>(colour_ & 0x0F);
  if (log_.Enabled()) {
    log_.Line((font_ == kDefaultFont ? "text " : "stroke ") + std::to_string(x) + " " +
              std::to_string(y) + " " + std::to_string(colour) + " " + LogText(text));
  }
  if (font_ == kDefaultFont) {
    // Each set bit of a glyph becomes a square of size x size pixels.
    const int s = font_size_;
    for (size_t i = 0; i < text.size(); ++i) {
      const uint8_t* glyph = fonts::kFont8x8[static_cast<uint8_t>(text[i])];
      const int left = x + static_cast<int>(i) * 8 * s;
      if (left >= kW) break;
      for (int r = 0; r < 8 * s; ++r) {
        const int py = y + r;
        if (py < 0 || py >= kH) continue;
        const uint8_t bits = glyph[r / s];
        if (bits == 0) continue;
        uint8_t* row = fb_.Row(py);
        for (int c = 0; c < 8 * s; ++c) {
          const int px = left + c;
          if ((bits >> (7 - c / s)) & 1 && px >= 0 && px < kW) row[px] = colour;
        }
      }
    }
    fb_.Touch();
    return;
  }
  // The stroked font: each glyph's strokes scaled from font units, pen advancing by its width.
  int pen_units = 0;
  for (char c : text) {
    const fonts::StrokeGlyph* glyph = StrokeGlyphOf(static_cast<uint8_t>(c));
    const fonts::StrokePoint* points = &fonts::kStrokePoints[glyph->first];
    for (int i = 1; i < glyph->count; ++i) {
      const fonts::StrokePoint a = points[i - 1];
      const fonts::StrokePoint b = points[i];
      if (a.x == fonts::kPenUp || b.x == fonts::kPenUp) continue;
      Line(x + StrokeUnitsToPixels(pen_units + a.x, font_size_),
           y + StrokeUnitsToPixels(a.y, font_size_),
           x + StrokeUnitsToPixels(pen_units + b.x, font_size_),
           y + StrokeUnitsToPixels(b.y, font_size_));
    }
    if (glyph->count == 1) {
      const fonts::StrokePoint a = points[0];
      PutPixel(x + StrokeUnitsToPixels(pen_units + a.x, font_size_),
               y + StrokeUnitsToPixels(a.y, font_size_), colour);
    }
    pen_units += glyph->width;
  }
}

void Graph::SetPalette(int entry, int ega_value) {
  if (entry == 2) fb_.SetPalette2(static_cast<uint8_t>(ega_value & 0x3F));
}

Image Graph::GetImage(int x1, int y1, int x2, int y2) const {
  // The part of the rectangle on the screen is saved.
  Image image;
  if (!ClipToScreen(x1, y1, x2, y2)) return image;
  image.width = x2 - x1 + 1;
  image.height = y2 - y1 + 1;
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (int y = y1; y <= y2; ++y) {
    std::memcpy(&image.pixels[static_cast<size_t>(y - y1) * static_cast<size_t>(image.width)],
                fb_.Row(y) + x1, static_cast<size_t>(image.width));
  }
  return image;
}

void Graph::PutImage(int x, int y, const Image& image) {
  if (image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    return;
  const int from_col = std::max(0, -x);
  const int to_col = std::min(image.width, kW - x);  // exclusive
  if (from_col >= to_col) return;
  bool drawn = false;
  for (int r = std::max(0, -y); r < image.height && y + r < kH; ++r) {
    std::memcpy(fb_.Row(y + r) + x + from_col,
                &image.pixels[static_cast<size_t>(r) * static_cast<size_t>(image.width) +
                              static_cast<size_t>(from_col)],
                static_cast<size_t>(to_col - from_col));
    drawn = true;
  }
  if (drawn) fb_.Touch();
}

uint32_t Graph::ImageSize(int x1, int y1, int x2, int y2) {
  // Four bit planes of (width + 7) / 8 bytes a row, after a 6-byte header.
  const auto width = static_cast<uint32_t>(std::abs(x2 - x1) + 1);
  const auto height = static_cast<uint32_t>(std::abs(y2 - y1) + 1);
  return 6 + (width + 7) / 8 * 4 * height;
}

void Graph::ConsoleChar(int row, int col, uint8_t ch, int colour) {
  const int left = col * 8;
  const int top = row * 14;
  if (left < 0 || left + 8 > kW || top < 0 || top >= kH) return;
  const auto fg = static_cast<uint8_t>(colour & 0x0F);
  const uint8_t* glyph = fonts::kFont8x14[ch];
  for (int r = 0; r < 14 && top + r < kH; ++r) {
    uint8_t* p = fb_.Row(top + r) + left;
    for (int c = 0; c < 8; ++c) p[c] = (glyph[r] >> (7 - c)) & 1 ? fg : 0;
  }
  fb_.Touch();
}

}  // namespace pw::screenkit
