// A text inside a fixed record: one length byte, then as many character bytes as the
// capacity. The bytes behind the text mean nothing, but they are kept as they were read so
// that a record read and written back is the same record byte for byte.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pw::notes {

template <size_t Capacity>
struct TextField {
  static_assert(Capacity <= 255, "the length is one byte");
  static constexpr size_t kCapacity = Capacity;
  static constexpr size_t kSize = Capacity + 1;

  std::array<uint8_t, kSize> bytes{};

  // The text; a length byte above the capacity (a damaged file) is read as the capacity.
  std::string_view Text() const {
    const size_t length = std::min<size_t>(bytes[0], Capacity);
    return {reinterpret_cast<const char*>(bytes.data() + 1), length};
  }
  bool Empty() const { return Text().empty(); }

  // Stores `text`, cut at the capacity; the bytes behind it become zeros.
  void SetText(std::string_view text) {
    bytes.fill(0);
    const size_t length = std::min(text.size(), Capacity);
    bytes[0] = static_cast<uint8_t>(length);
    std::memcpy(bytes.data() + 1, text.data(), length);
  }

  // Two fields are equal when their texts are, whatever lies behind them.
  bool operator==(const TextField& other) const { return Text() == other.Text(); }
};

}  // namespace pw::notes
