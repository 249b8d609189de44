// The record of the appointment, note and reminder files: a one-line heading and a block of
// free text laid out in cells by the editor pane.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "notes/text_field.h"

namespace pw::notes {

struct NoteRecord {
  static constexpr size_t kBodyCells = 1501;
  static constexpr size_t kSize = 1582;

  TextField<80> Heading;
  // Cell 0 holds no character of the text; cells 1 to 1500 are the note, row by row.
  std::array<uint8_t, kBodyCells> Body{};

  // The record exactly as it lies in the file.
  void ToBytes(std::span<uint8_t, kSize> out) const {
    std::memcpy(out.data(), Heading.bytes.data(), Heading.kSize);
    std::memcpy(out.data() + Heading.kSize, Body.data(), Body.size());
  }
  void FromBytes(std::span<const uint8_t, kSize> in) {
    std::memcpy(Heading.bytes.data(), in.data(), Heading.kSize);
    std::memcpy(Body.data(), in.data() + Heading.kSize, Body.size());
  }

  // A note has text when any cell is not 0; a body of blanks has text.
  bool HasText() const {
    return std::any_of(Body.begin(), Body.end(), [](uint8_t c) { return c != 0; });
  }
  // Empties the note as a new or cleared note is: every cell 0. The heading stays.
  void ClearBody() { Body.fill(0); }
};

static_assert(decltype(NoteRecord::Heading)::kSize + NoteRecord::kBodyCells == NoteRecord::kSize);

}  // namespace pw::notes
