// The desktop keyboard and pointer as a PC program sees them: BIOS key pairs and screen pixels.
#include "platform/sdl/keymap.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace pw::platform::sdl {
namespace {

// One event from SDL: a key going down, or the text it typed.
struct Event {
  // Stays 0 in a text event, since SDL's text input carries no key. It follows the layout while
  // scancode follows the key's place, so the two may name different letters, as in GermanZ.
  SDL_Keycode keycode = 0;
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  uint16_t mods = KMOD_NONE;
  // Borrowed, not owned: the cases pass string literals, which outlive the table.
  const char* text = nullptr;  // set for a text input event
};

// The null text is what marks the event as a key press when the test replays it.
Event Down(SDL_Keycode keycode, SDL_Scancode scancode, uint16_t mods = KMOD_NONE) {
  return Event{keycode, scancode, mods, nullptr};
}
// Takes UTF-8 as SDL delivers it, so one character may be several bytes: "\xC3\xA9" is the single
// character U+00E9.
Event Text(const char* utf8) {
  return Event{0, SDL_SCANCODE_UNKNOWN, KMOD_NONE, utf8};
}

// The events of a case run in order through one pairer. An empty expected list means that the
// whole sequence must produce no key.
struct KeyCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // characters that googletest accepts there, which rules out spaces and hyphens.
  const char* name;
  std::vector<Event> events;
  // The character is a code page 437 value, not Unicode: U+00E9 is expected as 130. It is 0 for a
  // key without a character, and the scan code is 0 when text came without a key.
  std::vector<std::pair<int, int>> expected;  // (character, scan code)
};

// A printable key takes two events. In DeadKeyThenE the caret press gives nothing by itself; the
// press of E follows, and the text U+00EA then gives character 136 with scan code 18, the place of
// E and not of the caret. Ctrl with a letter gives the letter's number in the alphabet, so S, the
// 19th, gives 19.
const std::vector<KeyCase> kKeyCases = {
    // Keys that type no text come whole from the key-down event.
    {"Esc", {Down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)}, {{27, 1}}},
    {"Enter", {Down(SDLK_RETURN, SDL_SCANCODE_RETURN)}, {{13, 28}}},
    {"KeypadEnter", {Down(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER)}, {{13, 28}}},
    {"Backspace", {Down(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE)}, {{8, 14}}},
    {"Tab", {Down(SDLK_TAB, SDL_SCANCODE_TAB)}, {{9, 15}}},
    {"ShiftTab", {Down(SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT)}, {{0, 15}}},
    {"F1", {Down(SDLK_F1, SDL_SCANCODE_F1)}, {{0, 59}}},
    {"F10", {Down(SDLK_F10, SDL_SCANCODE_F10)}, {{0, 68}}},
    {"ShiftF1", {Down(SDLK_F1, SDL_SCANCODE_F1, KMOD_RSHIFT)}, {{0, 84}}},
    {"Home", {Down(SDLK_HOME, SDL_SCANCODE_HOME)}, {{0, 71}}},
    {"Up", {Down(SDLK_UP, SDL_SCANCODE_UP)}, {{0, 72}}},
    {"PgUp", {Down(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP)}, {{0, 73}}},
    {"Left", {Down(SDLK_LEFT, SDL_SCANCODE_LEFT)}, {{0, 75}}},
    {"Right", {Down(SDLK_RIGHT, SDL_SCANCODE_RIGHT)}, {{0, 77}}},
    {"End", {Down(SDLK_END, SDL_SCANCODE_END)}, {{0, 79}}},
    {"Down", {Down(SDLK_DOWN, SDL_SCANCODE_DOWN)}, {{0, 80}}},
    {"PgDn", {Down(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN)}, {{0, 81}}},
    {"Ins", {Down(SDLK_INSERT, SDL_SCANCODE_INSERT)}, {{0, 82}}},
    {"Del", {Down(SDLK_DELETE, SDL_SCANCODE_DELETE)}, {{0, 83}}},
    {"CtrlLeft", {Down(SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL)}, {{0, 115}}},

    // The keypad keeps its own scan codes; NumLock decides between digit and cursor key, and
    // the text the digit also types is not a second key.
    {"Keypad7NumLock", {Down(SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM), Text("7")}, {{'7', 71}}},
    {"Keypad8NumLock", {Down(SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM), Text("8")}, {{'8', 72}}},
    {"Keypad5NumLock", {Down(SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NUM), Text("5")}, {{'5', 76}}},
    {"Keypad0NumLock", {Down(SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM), Text("0")}, {{'0', 82}}},
    {"KeypadPointNumLock",
     {Down(SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM), Text(".")},
     {{'.', 83}}},
    {"Keypad7", {Down(SDLK_KP_7, SDL_SCANCODE_KP_7)}, {{0, 71}}},
    {"Keypad3", {Down(SDLK_KP_3, SDL_SCANCODE_KP_3)}, {{0, 81}}},
    {"Keypad5", {Down(SDLK_KP_5, SDL_SCANCODE_KP_5)}, {{0, 76}}},
    {"KeypadPoint", {Down(SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD)}, {{0, 83}}},
    {"ShiftKeypad9NumLock",
     {Down(SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NUM | KMOD_LSHIFT)},
     {{0, 73}}},
    {"KeypadMinus", {Down(SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS), Text("-")}, {{'-', 74}}},
    {"KeypadPlus", {Down(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS), Text("+")}, {{'+', 78}}},
    {"KeypadStar", {Down(SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY), Text("*")}, {{'*', 55}}},

    // Ctrl and Alt combinations stand complete; stray text after them is dropped.
    {"CtrlA", {Down(SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL)}, {{1, 30}}},
    {"CtrlS", {Down(SDLK_s, SDL_SCANCODE_S, KMOD_RCTRL)}, {{19, 31}}},
    {"CtrlShiftZ", {Down(SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LSHIFT)}, {{26, 44}}},
    {"AltX", {Down(SDLK_x, SDL_SCANCODE_X, KMOD_LALT), Text("x")}, {{0, 45}}},
    {"Alt1", {Down(SDLK_1, SDL_SCANCODE_1, KMOD_LALT), Text("1")}, {{0, 120}}},

    // Printable keys: the character from the text, the scan code from the key's place.
    {"Space", {Down(SDLK_SPACE, SDL_SCANCODE_SPACE), Text(" ")}, {{32, 57}}},
    {"LetterA", {Down(SDLK_a, SDL_SCANCODE_A), Text("a")}, {{'a', 30}}},
    {"ShiftM", {Down(SDLK_m, SDL_SCANCODE_M, KMOD_LSHIFT), Text("M")}, {{'M', 50}}},
    {"Digit1", {Down(SDLK_1, SDL_SCANCODE_1), Text("1")}, {{'1', 2}}},
    {"Exclamation", {Down(SDLK_1, SDL_SCANCODE_1, KMOD_LSHIFT), Text("!")}, {{'!', 2}}},
    {"Slash", {Down(SDLK_SLASH, SDL_SCANCODE_SLASH), Text("/")}, {{'/', 53}}},
    {"GermanZ", {Down(SDLK_z, SDL_SCANCODE_Y), Text("z")}, {{'z', 21}}},
    {"AltGrQ", {Down(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT), Text("@")}, {{'@', 16}}},
    {"FrenchEAcute", {Down(0xE9, SDL_SCANCODE_2), Text("\xC3\xA9")}, {{130, 3}}},
    {"DeadKeyThenE",
     {Down(SDLK_CARET, SDL_SCANCODE_LEFTBRACKET), Down(SDLK_e, SDL_SCANCODE_E), Text("\xC3\xAA")},
     {{136, 18}}},
    {"KeyRepeat",
     {Down(SDLK_b, SDL_SCANCODE_B), Text("b"), Down(SDLK_b, SDL_SCANCODE_B), Text("b")},
     {{'b', 48}, {'b', 48}}},
    {"TextWithoutKey", {Text("\xC3\xBC")}, {{129, 0}}},

    // What the PC has no key for gives nothing.
    {"ShiftAlone", {Down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT)}, {}},
    {"CapsLock", {Down(SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK)}, {}},
    {"EuroSign", {Down(SDLK_e, SDL_SCANCODE_E, KMOD_RALT), Text("\xE2\x82\xAC")}, {}},
};

class KeyPairerTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyPairerTest, GivesTheBiosKeys) {
  // A fresh pairer for each case keeps a key press still waiting for its text, as in ShiftAlone or
  // EuroSign, from leaking into the next case.
  KeyPairer pairer;
  std::deque<KeyStroke> out;
  for (const Event& e : GetParam().events) {
    // The choice rests on the pointer and not on the keycode, so an empty string would still count
    // as a text event.
    if (e.text != nullptr) {
      pairer.OnText(e.text, out);
    } else {
      pairer.OnKeyDown(e.keycode, e.scancode, e.mods, out);
    }
  }
  // Plain pairs of int compare directly with the expected list, and googletest can print them when
  // they differ.
  std::vector<std::pair<int, int>> got;
  for (const KeyStroke& k : out) got.emplace_back(k.ch, k.scan);
  // Comparing whole lists catches surplus keys as well as missing ones: if the "x" after Alt+X
  // were not dropped, a second pair would appear here.
  EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyPairerTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The answer is -1 for a code point that has no key character. That covers the euro sign, which
// the code page lacks, but also control codes, U+007F and U+263A, although the PC draws a glyph
// for that last one at code 1.
TEST(UnicodeToCp437, MapsTheCodePage) {
  const struct {
    char32_t code_point;
    int expected;
  } cases[] = {
      {U'A', 65},       {U'~', 126},      {U'\u00E9', 130}, {U'\u00FC', 129}, {U'\u2591', 176},
      {U'\u00A3', 156}, {U'\u2550', 205}, {U'\u00DF', 225}, {U'\u00A0', 255}, {U'\u20AC', -1},
      {U'\u0007', -1},  {U'\u007F', -1},  {U'\u263A', -1},
  };
  for (const auto& c : cases) {
    // The cast makes the code point print as a number, in hexadecimal to match the U+ notation.
    EXPECT_EQ(UnicodeToCp437(c.code_point), c.expected) << "U+" << std::hex << int(c.code_point);
  }
}

TEST(UnicodeToCp437, EveryUpperCharacterIsReachable) {
  // A slip in the table (a code point written twice) leaves some character untypable.
  std::vector<int> hits(256, 0);
  // The highest code point in the upper half of code page 437 is U+25A0, so stopping before U+2600
  // still covers all 128 characters.
  for (char32_t cp = 0; cp < 0x2600; ++cp) {
    const int ch = UnicodeToCp437(cp);
    // The test also keeps the -1 of unmapped code points from being used as an index.
    if (ch >= 128) ++hits[ch];
  }
  // At least one hit is asked for, not exactly one, so several code points may share a character.
  for (int ch = 128; ch < 256; ++ch) EXPECT_GE(hits[ch], 1) << ch;
}

// Either Alt key will do and NumLock is ignored, but Ctrl held as well spoils the combination. The
// keypad's Enter does not count, although it gives the program the same key pair as the main one.
TEST(FullscreenToggle, IsAltEnterAlone) {
  EXPECT_TRUE(IsFullscreenToggle(SDLK_RETURN, KMOD_LALT));
  EXPECT_TRUE(IsFullscreenToggle(SDLK_RETURN, KMOD_RALT | KMOD_NUM));
  EXPECT_FALSE(IsFullscreenToggle(SDLK_RETURN, KMOD_NONE));
  EXPECT_FALSE(IsFullscreenToggle(SDLK_RETURN, KMOD_LALT | KMOD_LCTRL));
  EXPECT_FALSE(IsFullscreenToggle(SDLK_KP_ENTER, KMOD_LALT));
  EXPECT_FALSE(IsFullscreenToggle(SDLK_a, KMOD_LALT));
}

}  // namespace
}  // namespace pw::platform::sdl
