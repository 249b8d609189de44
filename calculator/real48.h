// The calculator's number: the 6-byte real of the DOS compilers. Byte 0 is the exponent with
// bias 129 (0 means the value is zero), bytes 1-5 hold the 39 mantissa bits below a hidden
// leading 1, least significant byte first, and bit 7 of byte 5 is the sign. Magnitudes run from
// 2^-128 (about 2.9e-39) to just under 2^127 (about 1.7e38), with about 12 significant digits.
//
// Every operation rounds its exact result to the nearest value of the format, halfway cases
// away from zero. A result too small for the format becomes 0; a result too large has no
// value of the format and is reported as std::nullopt.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pw::calculator {

class Real48 {
 public:
  using Bytes = std::array<uint8_t, 6>;

  constexpr Real48() = default;  // zero
  static constexpr Real48 FromBytes(const Bytes& bytes) {
    Real48 r;
    r.bytes_ = bytes;
    if (bytes[0] == 0) r.bytes_ = {};  // every zero is the one zero
    return r;
  }
  constexpr const Bytes& bytes() const { return bytes_; }

  constexpr bool IsZero() const { return bytes_[0] == 0; }
  constexpr bool IsNegative() const { return !IsZero() && (bytes_[5] & 0x80) != 0; }
  // The exact value; a double holds every value of the format.
  double ToDouble() const;

  // The value rounded from sign * magnitude * 2^scale; nullopt when it is too large.
  static std::optional<Real48> Round(bool negative, unsigned __int128 magnitude, int scale);

  friend constexpr bool operator==(const Real48&, const Real48&) = default;

 private:
  Bytes bytes_{};
};

std::optional<Real48> Add(Real48 a, Real48 b);
std::optional<Real48> Subtract(Real48 a, Real48 b);
std::optional<Real48> Multiply(Real48 a, Real48 b);
// nullopt also when b is zero.
std::optional<Real48> Divide(Real48 a, Real48 b);

// Reads digits with at most one decimal point ("12", "12.", ".5", "12.34"). An empty text and
// a point alone are 0, and so is a text with two or more points or any other character.
Real48 ReadDecimal(std::string_view text);

// Fixed-point text with `decimals` digits after the point (0-9), rounded halfway away from
// zero, with a leading "-" for a negative value, right-aligned in `width` characters (longer
// when it needs more).
std::string FormatFixed(Real48 value, int width, int decimals);

}  // namespace pw::calculator
