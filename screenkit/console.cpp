/*
 * Writes text at a cursor kept in the kit, with column and row counted from 1. While graphics are
 * open each character is drawn into the frame; otherwise the text goes to the terminal and the
 * kit's cursor is moved along to follow it. NewLine ends a row for both, but scrolls only the
 * graphics screen.
 */
#include "screenkit/console.h"

#include <cstring>
#include <string>

namespace pw::screenkit {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kCellHeight = 14;
constexpr int kConsoleColour = 7;

// Moves the whole screen up one text row, as the BIOS does when output passes the last row.
void ScrollUp(Kit& kit) {
  platform::Framebuffer& fb = kit.frame;
  // Copied from the top down, so each row is read before it is overwritten; the other direction
  // would repeat the bottom rows.
  for (int y = 0; y < platform::Framebuffer::kHeight - kCellHeight; ++y)
    std::memcpy(fb.Row(y), fb.Row(y + kCellHeight), platform::Framebuffer::kWidth);
  for (int y = platform::Framebuffer::kHeight - kCellHeight; y < platform::Framebuffer::kHeight;
       ++y)
    std::memset(fb.Row(y), 0, platform::Framebuffer::kWidth);
  fb.Touch();
}

void NewLine(Kit& kit) {
  kit.console_col = 1;
  if (kit.console_row < kRows) {
    ++kit.console_row;
  } else if (kit.platform.video.IsOpen()) {
    ScrollUp(kit);
  }
}

}  // namespace

void ConsoleGotoXY(Kit& kit, int col, int row) {
  // A position off the screen is ignored and the cursor stays where it was.
  if (col < 1 || col > kColumns || row < 1 || row > kRows) return;
  kit.console_col = col;
  kit.console_row = row;
  if (!kit.platform.video.IsOpen()) kit.platform.terminal.GotoXY(col, row);
}

void ConsoleWrite(Kit& kit, std::string_view text) {
  if (text.empty()) return;
  if (kit.platform.text_log.Enabled()) {
    kit.platform.text_log.Line("console " + std::to_string(kit.console_row) + " " +
                               std::to_string(kit.console_col) + " " + std::string(text));
  }
  if (!kit.platform.video.IsOpen()) {
    kit.platform.terminal.Write(text);
    for (const char c : text) {
      if (c == '\n' || ++kit.console_col > kColumns) NewLine(kit);
    }
    return;
  }
  for (const char c : text) {
    if (c == '\r') {
      kit.console_col = 1;
    } else if (c == '\n') {
      // A line feed alone keeps the column: "A\nB" from column 1 puts B in column 2 of the next
      // row.
      const int col = kit.console_col;
      NewLine(kit);
      kit.console_col = col;
    } else {
      kit.graph.ConsoleChar(kit.console_row - 1, kit.console_col - 1, static_cast<uint8_t>(c),
                            kConsoleColour);
      // Filling column 80 moves on at once, so a character in the last cell of row 25 scrolls the
      // screen.
      if (++kit.console_col > kColumns) NewLine(kit);
    }
  }
}

void ConsoleWriteLn(Kit& kit, std::string_view text) {
  ConsoleWrite(kit, text);
  if (kit.platform.video.IsOpen()) {
    NewLine(kit);
  } else {
    kit.platform.terminal.Write("\r\n");
    NewLine(kit);
  }
}

}  // namespace pw::screenkit
