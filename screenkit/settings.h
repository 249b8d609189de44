// The shared settings file PWPLUS.CFG: 19 text lines, read whole by every LoadSettings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pw::screenkit {

struct ColourScheme {
  uint16_t BackPattern = 0;
  uint8_t BackColour = 0;
  uint8_t BackPenColour = 0;
  uint8_t FieldColour = 0;
  uint8_t FieldTextColour = 0;
  uint8_t BarColour = 0;
  uint8_t MenuBarColour = 0;
  uint8_t Palette2Colour = 0;
};

// All zero or empty until the first load.
struct Settings {
  uint8_t ComPort = 0;
  uint8_t DialMode = 0;
  std::string Password;  // stored form; empty = no password
  uint16_t MouseOff = 0;
  uint8_t StartupPopups = 0;
  uint8_t PhonebookStyle = 0;
  ColourScheme Colours;
};

// The lines a new settings file holds, line by line, without line ends.
inline constexpr std::string_view kDefaultSettingsLines[19] = {
    "1", "0", "", " ", "0", "", "11", "2", "0", "7", "0", "7", "8", "0", "4", "1", "6", "0", "17"};

// Reads settings from the text of a settings file. A line that is missing or holds no number
// keeps its default; numbers keep their low bits; text lines are cut at their maximum.
Settings ParseSettings(std::string_view text);

// Reads the settings file `name` (matched case-blind) from the current directory; a missing or
// unreadable file gives the defaults. The file is never written.
Settings ReadSettingsFile(const std::string& name);

// True when the settings file `name` (matched case-blind) is a regular file.
bool SettingsFilePresent(const std::string& name);

}  // namespace pw::screenkit
