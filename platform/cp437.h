// Code page 437, the PC character set every data file of the suite is written in, and the
// Unicode characters it stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pw::platform {

// The Unicode character of each byte: the standard table, with the graphic characters the
// screen shows for bytes 1-31 and 127 (☺ ☻ ♥ … ⌂). Byte 0 gives U+0000.
extern const char16_t kCp437ToUnicode[256];

// The byte of a printable Unicode character, or -1 when the code page has none: ASCII 32-126,
// the characters of bytes 128-255 and a few look-alikes (Greek beta for the sharp s, the micro
// sign's Greek mu ...). With `graphics` the graphic characters of bytes 1-31 and 127 count too.
int UnicodeToCp437(char32_t code_point, bool graphics = false);

// Appends the UTF-8 form of a character.
void AppendUtf8(std::string& out, char32_t code_point);

// Decodes the UTF-8 character at `pos` and moves `pos` past it; -1 for a byte that starts no
// well-formed character (an overlong form, a surrogate, a cut sequence), `pos` then moving one.
int32_t NextUtf8(std::string_view text, size_t& pos);

}  // namespace pw::platform
