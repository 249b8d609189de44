/*
 * Turns a window's position, size and full-screen flag into one line of text and back, and keeps
 * that line in a file. Both file functions check the folder first. A read then passes a bounded
 * amount of text through the strict parser, so a damaged file gives no place at all instead of a
 * strange one. A RuntimeError while writing comes back as false.
 */
#include "platform/sdl/window_place.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/file_io.h"
#include "platform/folders.h"

namespace pw::platform::sdl {
namespace {

constexpr int kMaxCoordinate = 32767;
constexpr size_t kMaxFileBytes = 128;

// Only a folder of the user's own that nobody else may enter holds the place: in any other
// a file could be planted or read by someone else.
bool PrivateFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A bare name, or a file directly under the root such as "/place", has no folder part to check
  // and is refused.
  if (slash == std::string::npos || slash == 0) return false;
  return IsPrivateFolder(path.substr(0, slash));
}

}  // namespace

std::string FormatWindowPlace(const WindowPlace& place) {
  // Four numbers of at most 11 characters, four spaces, the flag and the newline come to 50, so
  // any place fits, even one the parser would refuse.
  char text[80];
  std::snprintf(text, sizeof text, "%d %d %d %d %d\n", place.x, place.y, place.width, place.height,
                place.fullscreen ? 1 : 0);
  return text;
}

std::optional<WindowPlace> ParseWindowPlace(const std::string& text) {
  if (text.empty() || text.back() != '\n') return std::nullopt;
  int values[5] = {};
  std::string_view rest(text.data(), text.size() - 1);
  for (int i = 0; i < 5; ++i) {
    if (i > 0) {
      if (rest.empty() || rest.front() != ' ') return std::nullopt;
      rest.remove_prefix(1);
    }
    // from_chars skips no blanks, so "10  20" with two spaces fails here after the one separator
    // is removed.
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), values[i]);
    if (error != std::errc{}) return std::nullopt;
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
  }
  if (!rest.empty()) return std::nullopt;
  const auto within = [](int v, int low) { return v >= low && v <= kMaxCoordinate; };
  if (!within(values[0], -kMaxCoordinate) || !within(values[1], -kMaxCoordinate) ||
      !within(values[2], 1) || !within(values[3], 1) || (values[4] != 0 && values[4] != 1))
    return std::nullopt;
  return WindowPlace{values[0], values[1], values[2], values[3], values[4] == 1};
}

std::optional<WindowPlace> ReadWindowPlace(const std::string& path) {
  if (!PrivateFolderOf(path)) return std::nullopt;
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::string text;
  const bool read = ReadBounded(fd, text, kMaxFileBytes);
  // Closed before the result is looked at, so a failed read leaves no descriptor open.
  close(fd);
  if (!read) return std::nullopt;
  return ParseWindowPlace(text);
}

bool WriteWindowPlace(const std::string& path, const WindowPlace& place) {
  if (!PrivateFolderOf(path)) return false;
  try {
    NewFile file(path, NewFile::AtLink::kReplace);
    file.Write(FormatWindowPlace(place));
    file.Replace();
    return true;
  } catch (const RuntimeError&) {
    return false;
  }
}

}  // namespace pw::platform::sdl
