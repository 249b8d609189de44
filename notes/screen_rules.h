// How the Notes and Reminders screens test an event against a rule of their menus: a hot
// letter in either case, an extended key, or a click inside a rectangle with strict bounds.
#pragma once

#include <climits>
#include <cstdint>
#include <string_view>

#include "platform/pc_keys.h"
#include "screenkit/kit.h"

namespace pw::notes {

inline constexpr int kNoBound = INT_MIN;  // no lower bound on Y
using platform::kScanDown;
using platform::kScanUp;
using screenkit::kKeyEnter;

// The key is `letter` (given in lower case) or its capital.
inline bool IsHotKey(const screenkit::InputState& in, char letter) {
  return in.Key == static_cast<uint8_t>(letter) ||
         in.Key == static_cast<uint8_t>(letter - 'a' + 'A');
}

inline bool IsExtendedKey(const screenkit::InputState& in, uint8_t scan) {
  return in.Key == screenkit::kKeyExtended && in.ExtKey == scan;
}

// x_lo < X < x_hi and y_lo < Y < y_hi (y_lo may be kNoBound), with buttons `buttons` (0: any).
inline bool ClickIn(const screenkit::InputState& in, int x_lo, int x_hi, int y_lo, int y_hi,
                    int buttons = 1) {
  const bool pressed = buttons == 0 ? in.MouseButtons != 0 : in.MouseButtons == buttons;
  return pressed && x_lo < in.MouseX && in.MouseX < x_hi &&
         (y_lo == kNoBound || y_lo < in.MouseY) && in.MouseY < y_hi;
}

// A decimal number as the reminder screens read one: leading blanks, then digits to the end.
// An empty text, a text of blanks or anything else gives 0.
inline int ReadDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size() || text.size() - i > 4) return 0;
  int value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The ESC compartment of the title bar.
inline bool ClickOnEsc(const screenkit::InputState& in) {
  return ClickIn(in, 0, 50, kNoBound, 15);
}

}  // namespace pw::notes
