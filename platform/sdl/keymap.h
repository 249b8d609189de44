// How SDL's keyboard is turned into what a PC program sees: BIOS key pairs (character, set-1
// scan code). Pure functions and one small state machine, so they can be checked without a
// display.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/platform.h"

namespace pw::platform::sdl {

// The set-1 scan code of a physical key; 0 for a key the PC keyboard does not have.
uint8_t ScanCodeOf(SDL_Scancode scancode);

// The code-page-437 byte of a Unicode character, or -1 when the code page has none.
// Only printable characters map: ASCII 32-126 and the upper half 128-255.
int UnicodeToCp437(char32_t code_point);

// What a key press means before any text it may produce has arrived.
struct KeyDownMeaning {
  enum Kind {
    kNothing,    // a modifier or a key the BIOS does not report
    kComplete,   // `key` is the whole BIOS key
    kAwaitText,  // a printable key: its character comes as text input, `key.scan` goes with it
  };
  Kind kind = kNothing;
  KeyStroke key;
  // True when text input may still arrive for this press and must be dropped, because the
  // press already stands complete (Ctrl or Alt combinations, keypad keys).
  bool swallow_text = false;
};

KeyDownMeaning MapKeyDown(SDL_Keycode keycode, SDL_Scancode scancode, uint16_t modifiers);

// Alt+Enter, which switches between a window and full screen and never reaches the program.
bool IsFullscreenToggle(SDL_Keycode keycode, uint16_t modifiers);

// Pairs each key-down event with the text input it produces, so that a printable key gives one
// BIOS key carrying both its code-page-437 character and its scan code, and other keys give
// their pair from the key-down event alone.
class KeyPairer {
 public:
  void OnKeyDown(SDL_Keycode keycode, SDL_Scancode scancode, uint16_t modifiers,
                 std::deque<KeyStroke>& out);
  void OnText(std::string_view utf8, std::deque<KeyStroke>& out);

 private:
  enum class Pending { kNone, kPair, kSwallow };
  Pending pending_ = Pending::kNone;
  uint8_t pending_scan_ = 0;
};

}  // namespace pw::platform::sdl
