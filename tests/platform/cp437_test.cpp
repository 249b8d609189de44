#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace pw::platform {
namespace {

TEST(Cp437, EveryByteButZeroComesBackFromItsCharacterWithTheGraphics) {
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp437(kCp437ToUnicode[b], true), b) << b;
  }
  // Without the graphics the control bytes have no character: a keyboard types none of them.
  EXPECT_EQ(UnicodeToCp437(U'\u263A'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\u263A', true), 1);
  EXPECT_EQ(UnicodeToCp437(U'\u20AC', true), -1);
  EXPECT_EQ(UnicodeToCp437(U'\0', true), -1);
}

TEST(Cp437, Utf8DecodingRefusesWhatIsNotWellFormed) {
  const struct {
    std::string text;
    int32_t first;
    size_t next;
  } cases[] = {
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x98\xBA", 0x263A, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xC0\xAF", -1, 1},          // overlong slash
      {"\xED\xA0\x80", -1, 1},      // a surrogate
      {"\xE2\x98", -1, 1},          // cut short
      {"\x80", -1, 1},              // a continuation byte alone
      {"\xF4\x90\x80\x80", -1, 1},  // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    size_t pos = 0;
    EXPECT_EQ(NextUtf8(c.text, pos), c.first) << c.text;
    EXPECT_EQ(pos, c.next) << c.text;
    if (c.first < 0) continue;
    std::string back;
    AppendUtf8(back, static_cast<char32_t>(c.first));
    EXPECT_EQ(back, c.text);
  }
}

}  // namespace
}  // namespace pw::platform
