// The PC keyboard's (character, scan code) pairs for the keys the suite reads.
#pragma once

#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace pw::platform {

enum Scan : uint8_t {
  kScanEsc = 1,
  kScanBackspace = 14,
  kScanTab = 15,
  kScanEnter = 28,
  kScanSpace = 57,
  kScanF1 = 59,
  kScanF2 = 60,
  kScanF10 = 68,
  kScanHome = 71,
  kScanUp = 72,
  kScanPgUp = 73,
  kScanLeft = 75,
  kScanCentre = 76,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPgDn = 81,
  kScanIns = 82,
  kScanDel = 83,
};

// The key of a US keyboard that types `ch` (an ASCII character), with its scan code.
KeyStroke KeyForChar(uint8_t ch);

// A key by the names the script player knows: a single printable character, Space, Enter,
// Esc, Tab, Backspace, Up, Down, Left, Right, PgUp, PgDn, Home, End, Ins, Del, F1-F10,
// Ctrl-A to Ctrl-Z, KP0-KP9 (keypad digits with NumLock on).
std::optional<KeyStroke> KeyForName(std::string_view name);

}  // namespace pw::platform
