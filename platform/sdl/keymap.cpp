/*
 * Turns SDL key presses and text input into the character and scan code pairs a PC BIOS would
 * report. MapKeyDown sorts a press into one of three kinds: complete at once, waiting for its
 * text, or nothing. KeyPairer acts on that answer and remembers between events whether the next
 * text is to be paired with the waiting scan code or dropped. A press therefore has to go to
 * OnKeyDown before its text goes to OnText; both append to the caller's queue.
 */
#include "platform/sdl/keymap.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace pw::platform::sdl {

namespace {

// Set-1 scan codes of the letter keys a-z.
constexpr std::array<uint8_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                 36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                 31, 20, 22, 47, 17, 45, 21, 44};

// The ranges lean on SDL's numbering, where A-Z, 1-9 and 0 follow one another, and so do the
// punctuation keys from minus to slash. Enter, Escape, Backspace, Tab and Space lie between the
// two ranges and stay out.
bool IsCharacterKey(SDL_Scancode sc) {
  return (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_0) ||
         (sc >= SDL_SCANCODE_MINUS && sc <= SDL_SCANCODE_SLASH) ||
         sc == SDL_SCANCODE_NONUSBACKSLASH;
}

// The letter a Ctrl or Alt combination stands for: the layout's letter, or for a layout without
// Latin letters the letter of the key's place on a US keyboard.
char LetterOf(SDL_Keycode keycode, SDL_Scancode sc) {
  if (keycode >= 'a' && keycode <= 'z') return static_cast<char>(keycode);
  // On a Cyrillic layout the key at the A place has a keycode above 127 and counts as 'a'. An
  // ASCII punctuation mark at a letter's place does not pass this test and gives 0.
  if (keycode >= 128 && sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    return static_cast<char>('a' + (sc - SDL_SCANCODE_A));
  }
  return 0;
}

// Ctrl with a cursor key gives its own extended code on the PC.
uint8_t CtrlCursorCode(uint8_t scan) {
  switch (scan) {
    case 75:
      return 115;  // Left
    case 77:
      return 116;  // Right
    case 79:
      return 117;  // End
    case 81:
      return 118;  // PgDn
    case 71:
      return 119;  // Home
    case 73:
      return 132;  // PgUp
    // Up, Down, Ins, Del and keypad 5 have no entry above and keep their plain code.
    default:
      return scan;
  }
}

KeyDownMeaning Complete(uint8_t ch, uint8_t scan, bool swallow_text = false) {
  return KeyDownMeaning{KeyDownMeaning::kComplete, KeyStroke{ch, scan}, swallow_text};
}

KeyDownMeaning Nothing(bool swallow_text = false) {
  return KeyDownMeaning{KeyDownMeaning::kNothing, KeyStroke{}, swallow_text};
}

KeyDownMeaning MapKeypad(SDL_Scancode sc, uint8_t scan, bool digits, bool ctrl) {
  char ch = 0;
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) {
    ch = static_cast<char>('1' + (sc - SDL_SCANCODE_KP_1));
  } else if (sc == SDL_SCANCODE_KP_0) {
    ch = '0';
  } else {
    ch = '.';
  }
  // Keypad 7 gives '7' with scan code 71 as a digit, otherwise character 0 with 71, or with 119
  // under Ctrl. The text is swallowed either way, since a digit that SDL also sends as text would
  // count twice.
  if (digits) return Complete(static_cast<uint8_t>(ch), scan, true);
  return Complete(0, ctrl ? CtrlCursorCode(scan) : scan, true);
}

}  // namespace

uint8_t ScanCodeOf(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return kLetterScan[static_cast<size_t>(sc - SDL_SCANCODE_A)];
  // SDL numbers 0 after 9, as the PC's top row does, so 1 gives 2 and 0 gives 2 + 9 = 11.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0)
    return static_cast<uint8_t>(2 + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
    return static_cast<uint8_t>(59 + (sc - SDL_SCANCODE_F1));
  // Keypad and cursor keys share codes, such as 71 for both Home and keypad 7, so MapKeyDown has
  // to tell them apart by the SDL scancode and not by this result.
  switch (sc) {
    case SDL_SCANCODE_ESCAPE:
      return 1;
    case SDL_SCANCODE_MINUS:
      return 12;
    case SDL_SCANCODE_EQUALS:
      return 13;
    case SDL_SCANCODE_BACKSPACE:
      return 14;
    case SDL_SCANCODE_TAB:
      return 15;
    case SDL_SCANCODE_LEFTBRACKET:
      return 26;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 27;
    case SDL_SCANCODE_RETURN:
      return 28;
    case SDL_SCANCODE_KP_ENTER:
      return 28;
    case SDL_SCANCODE_LCTRL:
      return 29;
    case SDL_SCANCODE_RCTRL:
      return 29;
    case SDL_SCANCODE_SEMICOLON:
      return 39;
    case SDL_SCANCODE_APOSTROPHE:
      return 40;
    case SDL_SCANCODE_GRAVE:
      return 41;
    case SDL_SCANCODE_LSHIFT:
      return 42;
    case SDL_SCANCODE_BACKSLASH:
      return 43;
    case SDL_SCANCODE_NONUSHASH:
      return 43;
    case SDL_SCANCODE_COMMA:
      return 51;
    case SDL_SCANCODE_PERIOD:
      return 52;
    case SDL_SCANCODE_SLASH:
      return 53;
    case SDL_SCANCODE_KP_DIVIDE:
      return 53;
    case SDL_SCANCODE_RSHIFT:
      return 54;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 55;
    case SDL_SCANCODE_LALT:
      return 56;
    case SDL_SCANCODE_RALT:
      return 56;
    case SDL_SCANCODE_SPACE:
      return 57;
    case SDL_SCANCODE_CAPSLOCK:
      return 58;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return 69;
    case SDL_SCANCODE_SCROLLLOCK:
      return 70;
    case SDL_SCANCODE_HOME:
      return 71;
    case SDL_SCANCODE_KP_7:
      return 71;
    case SDL_SCANCODE_UP:
      return 72;
    case SDL_SCANCODE_KP_8:
      return 72;
    case SDL_SCANCODE_PAGEUP:
      return 73;
    case SDL_SCANCODE_KP_9:
      return 73;
    case SDL_SCANCODE_KP_MINUS:
      return 74;
    case SDL_SCANCODE_LEFT:
      return 75;
    case SDL_SCANCODE_KP_4:
      return 75;
    case SDL_SCANCODE_KP_5:
      return 76;
    case SDL_SCANCODE_RIGHT:
      return 77;
    case SDL_SCANCODE_KP_6:
      return 77;
    case SDL_SCANCODE_KP_PLUS:
      return 78;
    case SDL_SCANCODE_END:
      return 79;
    case SDL_SCANCODE_KP_1:
      return 79;
    case SDL_SCANCODE_DOWN:
      return 80;
    case SDL_SCANCODE_KP_2:
      return 80;
    case SDL_SCANCODE_PAGEDOWN:
      return 81;
    case SDL_SCANCODE_KP_3:
      return 81;
    case SDL_SCANCODE_INSERT:
      return 82;
    case SDL_SCANCODE_KP_0:
      return 82;
    case SDL_SCANCODE_DELETE:
      return 83;
    case SDL_SCANCODE_KP_PERIOD:
      return 83;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return 86;
    case SDL_SCANCODE_F11:
      return 87;
    case SDL_SCANCODE_F12:
      return 88;
    default:
      return 0;
  }
}

int UnicodeToCp437(char32_t cp) {
  // The platform:: qualifier reaches the outer function; without it the call would find this one
  // and recurse without end.
  return platform::UnicodeToCp437(cp);
}

KeyDownMeaning MapKeyDown(SDL_Keycode keycode, SDL_Scancode sc, uint16_t modifiers) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  // Only the left Alt is the PC's Alt: the right one is AltGr on many layouts, and types.
  const bool alt = (modifiers & KMOD_LALT) != 0;
  const uint8_t scan = ScanCodeOf(sc);

  // These keys are settled before the Ctrl and Alt branches below, so a modifier changes them only
  // where a case asks for it.
  switch (sc) {
    case SDL_SCANCODE_ESCAPE:
      return Complete(27, scan);
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Complete(ctrl ? 10 : 13, scan);
    case SDL_SCANCODE_BACKSPACE:
      return Complete(ctrl ? 127 : 8, scan);
    case SDL_SCANCODE_TAB:
      return Complete(shift ? 0 : 9, scan);
    case SDL_SCANCODE_SPACE:
      return Complete(' ', scan, true);
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
      return Complete(0, ctrl ? CtrlCursorCode(scan) : scan);
    case SDL_SCANCODE_KP_1:
    case SDL_SCANCODE_KP_2:
    case SDL_SCANCODE_KP_3:
    case SDL_SCANCODE_KP_4:
    case SDL_SCANCODE_KP_5:
    case SDL_SCANCODE_KP_6:
    case SDL_SCANCODE_KP_7:
    case SDL_SCANCODE_KP_8:
    case SDL_SCANCODE_KP_9:
    case SDL_SCANCODE_KP_0:
    case SDL_SCANCODE_KP_PERIOD: {
      // Shift turns the keypad the other way round, as NumLock does.
      const bool digits = ((modifiers & KMOD_NUM) != 0) != shift;
      return MapKeypad(sc, scan, digits, ctrl);
    }
    case SDL_SCANCODE_KP_MINUS:
      return Complete('-', scan, true);
    case SDL_SCANCODE_KP_PLUS:
      return Complete('+', scan, true);
    case SDL_SCANCODE_KP_MULTIPLY:
      return Complete('*', scan, true);
    case SDL_SCANCODE_KP_DIVIDE:
      return Complete('/', scan, true);
    default:
      break;
  }

  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
    const int n = sc - SDL_SCANCODE_F1;
    // Alt outranks Ctrl, and Ctrl outranks Shift, when several are held. Ctrl+F3 gives 94 + 2 = 96
    // and Alt+F10 gives 104 + 9 = 113.
    const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    return Complete(0, static_cast<uint8_t>(base + n));
  }

  // Modifiers, F11 and F12 end here without a swallow, so an earlier press still waiting for its
  // text keeps its scan code.
  if (!IsCharacterKey(sc)) return Nothing();

  // Ctrl and left Alt held together skip both this branch and the next, and the key waits for text
  // like an unmodified one.
  if (ctrl && !alt) {
    if (char letter = LetterOf(keycode, sc); letter != 0) {
      // Letters count from 1, so Ctrl+C gives 'c' - 'a' + 1 = 3 and Ctrl+Z gives 26.
      return Complete(static_cast<uint8_t>(letter - 'a' + 1), scan, true);
    }
    switch (keycode) {
      case '[':
        return Complete(27, scan, true);
      case '\\':
        return Complete(28, scan, true);
      case ']':
        return Complete(29, scan, true);
      case '-':
        return Complete(31, scan, true);
      default:
        // An unlisted Ctrl combination reports no key, and its text is dropped too, or it would
        // arrive as a bare character.
        return Nothing(true);
    }
  }
  // Alt combinations carry character 0 and are known by the scan code alone: Alt+A on a US
  // keyboard gives 30, Alt+1 gives 2 + 118 = 120 and Alt+= gives 13 + 118 = 131.
  if (alt && !ctrl) {
    if (LetterOf(keycode, sc) != 0) return Complete(0, scan, true);
    // Alt with 1-0, - and = on the top row.
    if (scan >= 2 && scan <= 13) return Complete(0, static_cast<uint8_t>(scan + 118), true);
    return Nothing(true);
  }
  return KeyDownMeaning{KeyDownMeaning::kAwaitText, KeyStroke{0, scan}, false};
}

void KeyPairer::OnKeyDown(SDL_Keycode keycode, SDL_Scancode scancode, uint16_t modifiers,
                          std::deque<KeyStroke>& out) {
  const KeyDownMeaning meaning = MapKeyDown(keycode, scancode, modifiers);
  switch (meaning.kind) {
    case KeyDownMeaning::kNothing:
      // A modifier pressed alone leaves a pending printable key alone.
      if (meaning.swallow_text) {
        pending_ = Pending::kSwallow;
      }
      return;
    case KeyDownMeaning::kComplete:
      out.push_back(meaning.key);
      // Storing kNone matters after a key such as Escape: it clears a scan code left waiting by an
      // earlier press, which later text would otherwise take.
      pending_ = meaning.swallow_text ? Pending::kSwallow : Pending::kNone;
      return;
    case KeyDownMeaning::kAwaitText:
      // Nothing is queued yet. If no text follows before the next press that changes the state,
      // this key is never reported.
      pending_ = Pending::kPair;
      pending_scan_ = meaning.key.scan;
      return;
  }
}

void KeyPairer::OnText(std::string_view utf8, std::deque<KeyStroke>& out) {
  // The state serves one text event and is cleared at once. Text that comes with nothing pending
  // is still delivered, with scan codes looked up from its characters.
  const Pending pending = pending_;
  pending_ = Pending::kNone;
  if (pending == Pending::kSwallow) return;

  bool first = true;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    // The lead byte's high bits give the length of the UTF-8 sequence; a continuation byte or an
    // impossible lead gives 0.
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 0;
    // The second test also keeps the loop below from reading past the end when the last character
    // is cut short.
    if (length == 0 || i + length > utf8.size()) {
      ++i;  // not the start of a character
      continue;
    }
    // The shift leaves just the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For C3 A9 that is 3, and (3 << 6) | 0x29 makes U+00E9.
    char32_t cp = length == 1 ? lead : lead & (0x7Fu >> length);
    bool valid = true;
    for (size_t k = 1; k < length; ++k) {
      const auto cont = static_cast<uint8_t>(utf8[i + k]);
      if ((cont & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (cont & 0x3F);
    }
    // After a bad continuation byte only the lead is passed over, so a good character starting
    // inside the broken sequence is still found.
    i += valid ? length : 1;
    if (!valid) continue;

    const int ch = UnicodeToCp437(cp);
    if (ch < 0) {
      // A character the code page lacks still uses up the pressed key's scan code, so the next
      // character does not inherit it.
      first = false;
      continue;
    }
    const auto byte = static_cast<uint8_t>(ch);
    // The pressed key's scan code goes to the first character alone; further characters of the
    // same text get the scan code KeyForChar names for them.
    const uint8_t scan = first && pending == Pending::kPair ? pending_scan_ : KeyForChar(byte).scan;
    out.push_back(KeyStroke{byte, scan});
    first = false;
  }
}

// Either Alt counts here, and Caps Lock or NumLock does not matter. MapKeyDown would report
// Alt+Enter as a plain Enter, so a caller has to ask this first to keep the key from the program.
bool IsFullscreenToggle(SDL_Keycode keycode, uint16_t modifiers) {
  return keycode == SDLK_RETURN && (modifiers & KMOD_ALT) != 0 &&
         (modifiers & (KMOD_CTRL | KMOD_SHIFT | KMOD_GUI)) == 0;
}

}  // namespace pw::platform::sdl
