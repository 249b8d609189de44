// The graphics operations every screen draws with, over our own framebuffer: bars in fill
// patterns, lines, rectangles, pixels, text in the 8 x 8 font and the small stroked font,
// palette entry 2, saving and restoring screen strips, clipping at the screen edge.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/platform.h"

namespace pw::screenkit {

// Graphics result codes.
enum GraphCode : int {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grNoScanMem = -6,
  grNoFloodMem = -7,
  grFontNotFound = -8,
  grNoFontMem = -9,
  grInvalidMode = -10,
  grError = -11,
  grIOerror = -12,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
};
// The message text for a graphics result code.
std::string GraphErrorMsg(int code);

// Fill patterns: 0 empty, 1 solid, 2 lines, 3 light slashes, 4 slashes, 5 back slashes,
// 6 light back slashes, 7 hatch, 8 cross hatch, 9 interleave, 10 wide dots, 11 close dots.
inline constexpr int kSolidFill = 1;
inline constexpr int kCloseDotFill = 11;

// Fonts of SetTextStyle: 0 the 8 x 8 bitmap font, 2 the small stroked font.
inline constexpr int kDefaultFont = 0;
inline constexpr int kSmallFont = 2;

// A saved rectangle of the screen.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

class Graph {
 public:
  // `log` receives a "text" or "stroke" line for every text drawn.
  Graph(platform::Framebuffer& fb, platform::TextLog& log);

  platform::Framebuffer& Frame() { return fb_; }

  void ClearDevice();  // all pixels 0, palette entry 2 back to its default
  void SetColor(int colour);
  int GetColor() const { return colour_; }
  void SetFillStyle(int pattern, int colour);
  int FillPattern() const { return fill_pattern_; }
  int FillColour() const { return fill_colour_; }

  // Filled rectangle including both corners, no outline; the corners may come in any order.
  void Bar(int x1, int y1, int x2, int y2);
  void Line(int x1, int y1, int x2, int y2);  // current colour
  void Rectangle(int x1, int y1, int x2, int y2);
  void PutPixel(int x, int y, int colour);
  int GetPixel(int x, int y) const;  // 0 off the screen

  // Text in the current colour and font; (x, y) is the top-left corner. Bytes are code page 437.
  void OutTextXY(int x, int y, std::string_view text);
  void SetTextStyle(int font, int direction, int size);
  int TextWidth(std::string_view text) const;

  void SetPalette(int entry, int ega_value);  // only entry 2 is used by the suite

  // Save a rectangle (both corners included) and copy it back unchanged at (x, y).
  Image GetImage(int x1, int y1, int x2, int y2) const;
  void PutImage(int x, int y, const Image& image);
  // Bytes a saved rectangle takes in the original graphics library (6 + planes); the screen
  // saver's memory test is stated in these units.
  static uint32_t ImageSize(int x1, int y1, int x2, int y2);

  // Text of the BIOS console in graphics: an 8 x 14 cell at text row and column (from 0),
  // foreground `colour`, background 0.
  void ConsoleChar(int row, int col, uint8_t ch, int colour);

  int GetMaxX() const { return platform::Framebuffer::kWidth - 1; }
  int GetMaxY() const { return platform::Framebuffer::kHeight - 1; }
  int GetMaxColor() const { return 15; }

 private:
  platform::Framebuffer& fb_;
  platform::TextLog& log_;
  int colour_ = 15;
  int fill_pattern_ = kSolidFill;
  int fill_colour_ = 15;
  int font_ = kDefaultFont;
  int font_size_ = 1;
};

}  // namespace pw::screenkit
