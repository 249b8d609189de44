/*
 * Turns characters and key names into pairs of character and scan code. A table built from the
 * rows of a US keyboard gives the scan code of a character, and KeyForName goes to it for a single
 * character and for the letter of a Ctrl name. Keys that type nothing, and the keypad digits, take
 * fixed codes instead. A name that fits none of the forms gives nullopt.
 */
#include "platform/pc_keys.h"

#include <array>
#include <cctype>
#include <string>

namespace pw::platform {
namespace {

// Set-1 scan codes of the US layout, indexed by the unshifted and shifted characters.
struct KeyRow {
  const char* chars;  // unshifted characters of the row, in key order
  // Must be as long as chars: one index walks both, and only chars is tested for its end.
  const char* shifted;
  uint8_t first_scan;
};

constexpr KeyRow kRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 2},
    {"qwertyuiop[]", "QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43},
};

std::array<uint8_t, 128> BuildScanTable() {
  std::array<uint8_t, 128> table{};
  for (const KeyRow& row : kRows) {
    for (int i = 0; row.chars[i] != '\0'; ++i) {
      // Codes go up by one along a row: 'e' is third in the row that starts at 16, so 'e' and 'E'
      // both get 18.
      table[static_cast<uint8_t>(row.chars[i])] = static_cast<uint8_t>(row.first_scan + i);
      table[static_cast<uint8_t>(row.shifted[i])] = static_cast<uint8_t>(row.first_scan + i);
    }
  }
  table[' '] = kScanSpace;
  table[8] = kScanBackspace;
  table[9] = kScanTab;
  table[13] = kScanEnter;
  table[27] = kScanEsc;
  return table;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

KeyStroke KeyForChar(uint8_t ch) {
  static const std::array<uint8_t, 128> kScan = BuildScanTable();
  // The table covers ASCII only, so a byte from 128 up keeps its character and gets scan code 0.
  return KeyStroke{ch, ch < 128 ? kScan[ch] : uint8_t{0}};
}

std::optional<KeyStroke> KeyForName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (name.size() == 1) {
    const auto ch = static_cast<uint8_t>(name[0]);
    if (ch < 32 || ch == 127) return std::nullopt;
    return KeyForChar(ch);
  }
  struct Named {
    const char* name;
    KeyStroke key;
  };
  static constexpr Named kNamed[] = {
      {"Space", {' ', kScanSpace}},
      {"Enter", {13, kScanEnter}},
      {"Esc", {27, kScanEsc}},
      {"Tab", {9, kScanTab}},
      {"Backspace", {8, kScanBackspace}},
      {"Up", {0, kScanUp}},
      {"Down", {0, kScanDown}},
      {"Left", {0, kScanLeft}},
      {"Right", {0, kScanRight}},
      {"PgUp", {0, kScanPgUp}},
      {"PgDn", {0, kScanPgDn}},
      {"Home", {0, kScanHome}},
      {"End", {0, kScanEnd}},
      {"Ins", {0, kScanIns}},
      {"Del", {0, kScanDel}},
  };
  for (const Named& n : kNamed) {
    if (EqualsNoCase(name, n.name)) return n.key;
  }
  if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3) {
    // A lone F has already been taken as a letter above, so one or two characters are left here
    // and stoi has a digit to read.
    const std::string digits(name.substr(1));
    if (digits.find_first_not_of("0123456789") == std::string::npos) {
      const int n = std::stoi(digits);
      if (n >= 1 && n <= 10) return KeyStroke{0, static_cast<uint8_t>(kScanF1 + n - 1)};
    }
    return std::nullopt;
  }
  if (name.size() == 6 && EqualsNoCase(name.substr(0, 5), "Ctrl-")) {
    const int letter = std::toupper(static_cast<unsigned char>(name[5]));
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    // Ctrl-C gives character 3 with the scan code of the C key, 46.
    return KeyStroke{static_cast<uint8_t>(letter - 'A' + 1),
                     KeyForChar(static_cast<uint8_t>(std::tolower(letter))).scan};
  }
  if (name.size() == 3 && EqualsNoCase(name.substr(0, 2), "KP") &&
      std::isdigit(static_cast<unsigned char>(name[2]))) {
    // Keypad digits keep the keypad's own scan codes.
    static constexpr uint8_t kKeypadScan[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
    // KP7 gives the character '7' with scan code 71, the one Home has.
    return KeyStroke{static_cast<uint8_t>(name[2]), kKeypadScan[name[2] - '0']};
  }
  return std::nullopt;
}

}  // namespace pw::platform
