// Where the suite's window stands, carried from window to window: a program's window closes
// whenever it starts another program of the suite, and the started program's window, and the
// starter's own when it comes back, open where the last one was, at its size, full screen if
// it was.
//
// The place goes through a small file in the user's private runtime folder (that of the
// handler registry), written when a window closes and read when one opens. The first program
// of a chain that opens a window names the file after its own process and hands the name down
// to the programs it starts (PLANWICK_WINDOW_PLACE), so the programs of one chain share it
// while another chain (a suite open on another data folder) keeps its own; the program that
// named it removes it when it ends.
#pragma once

#include <optional>
#include <string>

namespace pw::platform::sdl {

struct WindowPlace {
  int x = 0, y = 0;           // the window's top left corner on the desktop when not full screen
  int width = 0, height = 0;  // its size when not full screen
  bool fullscreen = false;

  bool operator==(const WindowPlace&) const = default;
};

// The place as the file holds it: "X Y WIDTH HEIGHT FULL" on one line.
std::string FormatWindowPlace(const WindowPlace& place);
// Nullopt for anything but that line with a size from 1 to 32767 and coordinates within
// +-32767.
std::optional<WindowPlace> ParseWindowPlace(const std::string& text);

// The file: read and written only in a folder of the user's own that is closed to others.
std::optional<WindowPlace> ReadWindowPlace(const std::string& path);
// False when it cannot be written; the window then opens where the desktop puts it.
bool WriteWindowPlace(const std::string& path, const WindowPlace& place);

}  // namespace pw::platform::sdl
