// How the Notes and Reminders screens test the event that answers a question or a window: a
// hot letter in either case, or a click inside a rectangle with strict
// bounds. Their loops' rules are in notes_rules.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "screenkit/kit.h"

namespace pw::notes {

// The key is `letter` (given in lower case) or its capital.
inline bool IsHotKey(const screenkit::InputState& in, char letter) {
  return in.Key == static_cast<uint8_t>(letter) ||
         in.Key == static_cast<uint8_t>(letter - 'a' + 'A');
}

// x_lo < X < x_hi and y_lo < Y < y_hi, with buttons `buttons` (0: any).
inline bool ClickIn(const screenkit::InputState& in, int x_lo, int x_hi, int y_lo, int y_hi,
                    int buttons = 1) {
  const bool pressed = buttons == 0 ? in.MouseButtons != 0 : in.MouseButtons == buttons;
  return pressed && x_lo < in.MouseX && in.MouseX < x_hi && y_lo < in.MouseY && in.MouseY < y_hi;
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

}  // namespace pw::notes
