// Printing the label: its used lines, then the blank lines between labels, as many times as
// the design says.
#pragma once

#include <cstdint>
#include <string_view>

#include "labeler/labeler.h"

namespace pw::labeler {

// A number of the design as printing reads it: leading blanks skipped, an optional sign, then
// decimal digits to the end, kept as an unsigned 16-bit value. Anything else gives 0.
uint16_t LabelNumber(std::string_view text);

// Whether label line k (from 1) is used: the lines-on-label text is compared as a text with
// the digit k, so "3" uses lines 1 to 3 and "10" only line 1.
bool LineUsed(std::string_view lines_on_label, int k);

// The most printer text one print command sends; a design that would make more gets the
// printer error instead of a job no printer could take.
inline constexpr uint64_t kMaxPrintBytes = 64ull << 20;

// Checks the printer and prints the copies; not-ready gives the printer error box.
void PrintLabels(Labeler& lb);

}  // namespace pw::labeler
