/*
 * Arithmetic and decimal conversion for the 6-byte real, worked in 128-bit integers. An operation
 * splits its operands with Unpack, computes a magnitude and a power of two with more bits than the
 * format keeps, and hands both to Real48::Round, which does the rounding, the range check and the
 * packing. Zero has no hidden bit and would unpack as a nonzero number, so the callers of Unpack
 * deal with it first.
 */
#include "calculator/real48.h"

#include <bit>
#include <cmath>

namespace pw::calculator {
namespace {

using U128 = unsigned __int128;

constexpr int kBias = 129;
constexpr int kFractionBits = 39;
// value = Mantissa * 2^(Exponent - kScaleOffset), the mantissa carrying its hidden bit.
constexpr int kScaleOffset = kBias + kFractionBits;
// Bit 39, the leading 1 that the stored bytes leave out. 1.0 is kHidden with exponent 129, since
// 2^39 * 2^(129 - 168) = 1.
constexpr uint64_t kHidden = uint64_t{1} << kFractionBits;

struct Parts {
  bool negative;
  int exponent;  // the biased exponent byte, 1-255
  uint64_t mantissa;
};

Parts Unpack(const Real48& r) {
  const Real48::Bytes& b = r.bytes();
  // Bit 7 of byte 5 is the sign, so it is masked off before bytes 4 down to 1 are appended.
  uint64_t fraction = b[5] & 0x7F;
  for (size_t i = 4; i >= 1; --i) fraction = (fraction << 8) | b[i];
  return {r.IsNegative(), b[0], kHidden | fraction};
}

// Gives 0 for v = 0, because countl_zero of a 64-bit zero is 64; 25 gives 5.
int BitLength(U128 v) {
  const auto high = static_cast<uint64_t>(v >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<uint64_t>(v));
}

// The exact sum of two magnitudes, both scaled by 2^64 below their value so that the bits
// shifted out of the smaller one can be kept as one sticky bit.
std::optional<Real48> AddParts(Parts a, Parts b) {
  // With the larger exponent in `a`, shift is never negative. As both mantissas have their top bit
  // set, big can be below small only when the exponents are equal.
  if (a.exponent < b.exponent) std::swap(a, b);
  const int shift = a.exponent - b.exponent;
  const U128 big = U128{a.mantissa} << 64;
  const U128 small_full = U128{b.mantissa} << 64;
  U128 small;
  if (shift >= 128) {
    // Shifting a 128-bit value by 128 or more is undefined. The smaller magnitude is under 2^104
    // here, so nothing of it is left but the sticky bit.
    small = 1;
  } else {
    const U128 lost = small_full & ((U128{1} << shift) - 1);
    small = (small_full >> shift) | (lost != 0 ? 1 : 0);
  }
  const int scale = a.exponent - kScaleOffset - 64;
  if (a.negative == b.negative) return Real48::Round(a.negative, big + small, scale);
  if (big >= small) return Real48::Round(a.negative, big - small, scale);
  return Real48::Round(b.negative, small - big, scale);
}

std::string ToDecimal(U128 v) {
  if (v == 0) return "0";
  std::string digits;
  while (v != 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  }
  return digits;
}

}  // namespace

// Keeps the top 40 bits of the magnitude. Magnitude 1 with scale 0 moves up by 39 to 2^39 and gets
// exponent 0 - 39 + 168 = 129, which is 1.0.
std::optional<Real48> Real48::Round(bool negative, U128 magnitude, int scale) {
  if (magnitude == 0) return Real48{};
  int shift = BitLength(magnitude) - 1 - kFractionBits;
  uint64_t mantissa;
  if (shift > 0) {
    const U128 rest = magnitude & ((U128{1} << shift) - 1);
    const U128 half = U128{1} << (shift - 1);
    mantissa = static_cast<uint64_t>(magnitude >> shift);
    if (rest >= half) ++mantissa;  // halfway rounds away from zero
    // Rounding up forty 1 bits carries to 2^40, one bit too long, as magnitude 2^41 - 1 does.
    // Halving the mantissa and raising shift keeps the value.
    if (mantissa == kHidden << 1) {
      mantissa >>= 1;
      ++shift;
    }
  } else {
    mantissa = static_cast<uint64_t>(magnitude << -shift);
  }
  const long exponent = long{scale} + shift + kScaleOffset;
  if (exponent > 255) return std::nullopt;
  if (exponent < 1) return Real48{};  // too small: zero
  Bytes b{};
  b[0] = static_cast<uint8_t>(exponent);
  // The hidden bit lies where the sign goes, bit 7 of byte 5, so it must be cleared before the
  // sign is set.
  uint64_t fraction = mantissa & (kHidden - 1);
  for (size_t i = 1; i <= 5; ++i) {
    b[i] = static_cast<uint8_t>(fraction & 0xFF);
    fraction >>= 8;
  }
  if (negative) b[5] |= 0x80;
  return FromBytes(b);
}

double Real48::ToDouble() const {
  if (IsZero()) return 0.0;
  const Parts p = Unpack(*this);
  // The 40-bit mantissa fits the 53 bits of a double, so neither the cast nor ldexp rounds.
  const double magnitude = std::ldexp(static_cast<double>(p.mantissa), p.exponent - kScaleOffset);
  return p.negative ? -magnitude : magnitude;
}

std::optional<Real48> Add(Real48 a, Real48 b) {
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;
  return AddParts(Unpack(a), Unpack(b));
}

std::optional<Real48> Subtract(Real48 a, Real48 b) {
  // Flipping the sign byte of a zero does no harm, because FromBytes turns it back into the one
  // zero.
  Real48::Bytes negated = b.bytes();
  negated[5] ^= 0x80;
  return Add(a, Real48::FromBytes(negated));
}

std::optional<Real48> Multiply(Real48 a, Real48 b) {
  if (a.IsZero() || b.IsZero()) return Real48{};
  const Parts x = Unpack(a), y = Unpack(b);
  // Two 40-bit mantissas make at most 80 bits, so the product is exact until Round.
  return Real48::Round(x.negative != y.negative, U128{x.mantissa} * y.mantissa,
                       x.exponent + y.exponent - 2 * kScaleOffset);
}

std::optional<Real48> Divide(Real48 a, Real48 b) {
  if (b.IsZero()) return std::nullopt;
  if (a.IsZero()) return Real48{};
  const Parts x = Unpack(a), y = Unpack(b);
  const U128 dividend = U128{x.mantissa} << 64;
  const U128 quotient = dividend / y.mantissa;
  const U128 sticky = dividend % y.mantissa != 0 ? 1 : 0;
  // The quotient has at least 64 bits, well over the 40 kept. Making room for the sticky bit
  // doubles it, which the extra -1 in the scale undoes.
  return Real48::Round(x.negative != y.negative, (quotient << 1) | sticky,
                       x.exponent - y.exponent - 64 - 1);
}

Real48 ReadDecimal(std::string_view text) {
  // Twenty digits stay below 2^67, so neither digits nor power can overflow.
  if (text.size() > 20) return Real48{};
  U128 digits = 0;
  int decimals = 0;
  bool point = false;
  for (const char c : text) {
    if (c == '.') {
      if (point) return Real48{};
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = digits * 10 + static_cast<unsigned>(c - '0');
      if (point) ++decimals;
    } else {
      return Real48{};
    }
  }
  if (digits == 0) return Real48{};
  U128 power = 1;
  for (int i = 0; i < decimals; ++i) power *= 10;
  // digits / 10^decimals, with the digits moved up to the top of 128 bits first so that the
  // quotient has bits to spare below the 40 the format keeps.
  const int up = 127 - BitLength(digits);
  // Filling 127 bits leaves one for the doubling below, even when power is 1. For "2.5", digits is
  // 25 and up is 122, so Round gets 2.5 * 2^123 with scale -123.
  const U128 dividend = digits << up;
  const U128 quotient = dividend / power;
  const U128 sticky = dividend % power != 0 ? 1 : 0;
  // At most 20 digits keep the value far inside the range of the format, so Round has a value to
  // dereference.
  return *Real48::Round(false, (quotient << 1) | sticky, -up - 1);
}

std::string FormatFixed(Real48 value, int width, int decimals) {
  U128 power = 1;
  for (int i = 0; i < decimals; ++i) power *= 10;
  std::string text;
  if (value.IsZero()) {
    text = "0";
    if (decimals > 0) {
      text.push_back('.');
      text.append(static_cast<size_t>(decimals), '0');
    }
  } else {
    const Parts p = Unpack(value);
    const int scale = p.exponent - kScaleOffset;
    std::string whole, fraction(static_cast<size_t>(decimals), '0');
    if (scale >= 0) {
      whole = ToDecimal(U128{p.mantissa} << scale);  // at most 2^127
    } else {
      const int down = -scale;
      U128 scaled = 0;
      // From 100 on the value is below 2^-60 and prints as zero digits; under 100 the sum fits 128
      // bits. Adding half a unit before the shift rounds: 0.125 with two decimals gives 12.5 + 0.5
      // = 13, hence "0.13".
      if (down < 100) {
        scaled = (U128{p.mantissa} * power + (U128{1} << (down - 1))) >> down;
      }
      whole = ToDecimal(scaled / power);
      // The remainder loses its leading zeros, so it overwrites the right end of a row of zeros:
      // 1.0625 gives 106, and "6" becomes "06". With no decimals the row is empty and could not
      // take the "0".
      if (decimals > 0) {
        const std::string f = ToDecimal(scaled % power);
        fraction.replace(fraction.size() - f.size(), f.size(), f);
      }
    }
    text = (p.negative ? "-" : "") + whole + (decimals > 0 ? "." + fraction : "");
  }
  if (static_cast<int>(text.size()) < width) {
    text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  }
  return text;
}

}  // namespace pw::calculator
