// The phonebook card: nine one-line card fields and seven lines of notes, each a text field
// of its own capacity, packed with no gaps into 1196 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "notes/text_field.h"

namespace pw::phonebook {

struct PhoneRecord {
  static constexpr size_t kSize = 1196;
  static constexpr int kFields = 16;  // Card1 to Card9, then Note1 to Note7

  notes::TextField<80> Card1, Card2, Card3, Card4, Card5, Card6;
  notes::TextField<70> Card7, Card8, Card9;
  notes::TextField<70> Note1, Note2, Note3, Note4, Note5, Note6, Note7;

  // Field i (0 = Card1 ... 8 = Card9, 9 = Note1 ... 15 = Note7); out of range gives "".
  std::string_view Text(int i) const {
    const auto [offset, capacity] = Place(i);
    if (capacity == 0) return {};
    const uint8_t* field = Bytes() + offset;
    const size_t length = field[0] < capacity ? field[0] : capacity;
    return {reinterpret_cast<const char*>(field + 1), length};
  }
  // Stores `text` in field i, cut at its capacity; the bytes behind it become zeros.
  void SetText(int i, std::string_view text) {
    const auto [offset, capacity] = Place(i);
    if (capacity == 0) return;
    uint8_t* field = Bytes() + offset;
    std::memset(field, 0, capacity + 1);
    const size_t length = text.size() < capacity ? text.size() : capacity;
    field[0] = static_cast<uint8_t>(length);
    std::memcpy(field + 1, text.data(), length);
  }

  // Empties all sixteen texts, every byte of the card becoming 0.
  void Clear() { std::memset(Bytes(), 0, kSize); }

  // A blank card (a free slot for a new one) has an empty Card1 and Card2.
  bool IsBlank() const { return Card1.Empty() && Card2.Empty(); }

  // Cards are equal when their sixteen texts are, whatever lies behind the texts.
  bool operator==(const PhoneRecord& other) const {
    for (int i = 0; i < kFields; ++i) {
      if (Text(i) != other.Text(i)) return false;
    }
    return true;
  }

  // The card exactly as it lies in the file.
  void ToBytes(std::span<uint8_t, kSize> out) const { std::memcpy(out.data(), Bytes(), kSize); }
  void FromBytes(std::span<const uint8_t, kSize> in) { std::memcpy(Bytes(), in.data(), kSize); }

 private:
  struct FieldPlace {
    size_t offset;
    size_t capacity;
  };
  static constexpr FieldPlace Place(int i) {
    if (i < 0 || i >= kFields) return {0, 0};
    if (i < 6) return {static_cast<size_t>(i) * 81, 80};
    return {6 * 81 + static_cast<size_t>(i - 6) * 71, 70};
  }
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
};

// The fields are byte arrays, so the card has no padding and its bytes are the file's.
static_assert(sizeof(PhoneRecord) == PhoneRecord::kSize);
static_assert(alignof(PhoneRecord) == 1);
static_assert(offsetof(PhoneRecord, Card7) == 486 && offsetof(PhoneRecord, Note7) == 1125);

}  // namespace pw::phonebook
