// The one-line input field of the reminder, phonebook, alarm and label screens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screenkit/kit.h"

namespace pw::screenkit {

// Places of the field text.
inline constexpr int kFieldPlaces = 80;

// What the input field leaves behind: the field text and how the edit ended. One set a
// program, kept in its context; both exit codes are cleared at the start of every edit.
struct FieldState {
  std::string FieldText;   // at most kFieldPlaces characters
  uint8_t ExitKey = 0;     // 13 Enter, 27 Esc, else 0
  uint8_t ExitExtKey = 0;  // scan code 72 Up, 80 Down, 73 PgUp, 81 PgDn, else 0
};

// Edits `initial` in a field whose first cell is at text column c0 (cells 8 pixels wide) and
// pixel row y, keeping at most max_len characters (max_len is at most kFieldPlaces). Reads
// keys with WaitKey until Enter, Esc, Up, Down, PgUp or PgDn, and leaves the text and the
// exit codes in `field`. The caller draws the field beforehand.
void InputField(Kit& kit, FieldState& field, int c0, int y, int max_len, std::string_view initial);

}  // namespace pw::screenkit
