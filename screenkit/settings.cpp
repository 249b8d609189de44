#include "screenkit/settings.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/dos_files.h"
#include "platform/file_descriptor.h"
#include "platform/file_io.h"

namespace pw::screenkit {
namespace {

constexpr size_t kLineCount = 19;
// Past this many bytes a line's tail is not looked at; numbers and texts are far shorter.
constexpr size_t kLineKeep = 4096;

// A number line: blanks, an optional sign and decimal digits. The value is kept modulo 2^32,
// which keeps the low bits exact however long the number; nothing numeric gives the default.
uint32_t ReadNumber(std::string_view line, uint32_t fallback) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  uint32_t value = 0;
  const size_t first_digit = i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    value = value * 10 + static_cast<uint32_t>(line[i] - '0');
    ++i;
  }
  if (i == first_digit) return fallback;
  return negative ? 0u - value : value;
}

// Splits the text into at most 19 lines. A line ends at CR LF, LF or CR; Ctrl-Z ends the file.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size() && lines.size() < kLineCount) {
    const char c = text[i];
    if (c == '\x1a') break;
    if (c == '\r' || c == '\n') {
      lines.push_back(text.substr(start, i - start));
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? size_t{2} : size_t{1};
      start = i;
      continue;
    }
    ++i;
  }
  if (lines.size() < kLineCount && i > start) lines.push_back(text.substr(start, i - start));
  return lines;
}

}  // namespace

Settings ParseSettings(std::string_view text) {
  std::vector<std::string_view> lines = SplitLines(text);
  auto line = [&](size_t n) -> std::string_view {
    return n <= lines.size() ? lines[n - 1] : kDefaultSettingsLines[n - 1];
  };
  auto number = [&](size_t n) {
    return ReadNumber(line(n), ReadNumber(kDefaultSettingsLines[n - 1], 0));
  };
  auto text_line = [&](size_t n, size_t max) { return std::string(line(n).substr(0, max)); };

  Settings s;
  s.ComPort = static_cast<uint8_t>(number(1));
  s.DialMode = static_cast<uint8_t>(number(2));
  s.Password = text_line(3, 255);
  s.Colours.BackPattern = static_cast<uint16_t>(number(7));
  s.Colours.BackColour = static_cast<uint8_t>(number(8));
  s.Colours.BackPenColour = static_cast<uint8_t>(number(9));
  s.Colours.FieldColour = static_cast<uint8_t>(number(10));
  s.Colours.FieldTextColour = static_cast<uint8_t>(number(11));
  s.Colours.BarColour = static_cast<uint8_t>(number(12));
  s.Colours.MenuBarColour = static_cast<uint8_t>(number(13));
  s.MouseOff = static_cast<uint16_t>(number(14));
  s.StartupPopups = static_cast<uint8_t>(number(15));
  s.PhonebookStyle = static_cast<uint8_t>(number(16));
  s.Colours.Palette2Colour = static_cast<uint8_t>(number(19));
  return s;
}

Settings ReadSettingsFile(const std::string& name) {
  // Only a regular file holds settings: a FIFO or a device counts as no file. Of each line
  // only its start is kept and the rest passed over, so that a huge line neither costs memory
  // nor hides the lines after it; past platform::kPassOverMaxBytes of data nothing more is
  // read, so that no file, however long, holds up a start.
  const platform::FileDescriptor fd =
      platform::OpenDataFile(platform::FindFile(name), platform::Access::kRead);
  if (!fd.IsOpen()) return ParseSettings({});
  // Keep at most kLineKeep bytes of each of the 19 lines, streaming past the rest.
  std::string text;
  size_t lines = 0, in_line = 0;
  bool after_cr = false;
  platform::ReadPassingOver(fd.get(), [&](std::string_view block) {
    for (size_t i = 0; i < block.size() && lines < kLineCount; ++i) {
      if (in_line >= kLineKeep && !after_cr) {
        // The rest of a long line is passed over up to its end.
        i = std::min(block.find_first_of("\r\n", i), block.size());
        if (i == block.size()) break;
      }
      const char c = block[i];
      if (c == '\n' && after_cr) {
        text.push_back(c);
        after_cr = false;
        continue;
      }
      after_cr = c == '\r';
      if (c == '\r' || c == '\n') {
        text.push_back(c);
        ++lines;
        in_line = 0;
      } else if (in_line++ < kLineKeep) {
        text.push_back(c);
      }
    }
    return lines < kLineCount;
  });
  return ParseSettings(text);
}

bool SettingsFilePresent(const std::string& name) {
  return platform::OpenDataFile(platform::FindFile(name), platform::Access::kRead).IsOpen();
}

}  // namespace pw::screenkit
