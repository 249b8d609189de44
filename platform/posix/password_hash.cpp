#include "platform/password_hash.h"

#include <crypt.h>

#include <cstdint>
#include <cstring>

namespace pw::platform {
namespace {

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

// Only methods that read every byte of the text, within a cost that a start can afford: any
// other stored line never matches, as a malformed one does. bcrypt would read only the first
// 72 bytes of the hex text (36 characters of the password), and an absurd cost would hold
// up the start for hours.
constexpr int kMaxYescryptCost = 8;            // libxcrypt's default is 5
constexpr uint64_t kMaxShaRounds = 1'000'000;  // the default is 5000

bool YescryptParamsAllowed(std::string_view params) {
  for (int cost = 1; cost <= kMaxYescryptCost; ++cost) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    static constexpr char kSalt[] = "0123456789abcdef";
    if (crypt_gensalt_rn("$y$", static_cast<unsigned long>(cost), kSalt, sizeof kSalt - 1, setting,
                         sizeof setting) == nullptr)
      continue;
    const std::string_view made = std::string_view(setting).substr(3);
    if (made.substr(0, made.find('$')) == params) return true;
  }
  return false;
}

bool MethodAllowed(std::string_view stored) {
  if (stored.starts_with("$y$")) {
    const std::string_view rest = stored.substr(3);
    const size_t end = rest.find('$');
    return end != std::string_view::npos && YescryptParamsAllowed(rest.substr(0, end));
  }
  if (!stored.starts_with("$5$") && !stored.starts_with("$6$")) return false;
  std::string_view rest = stored.substr(3);
  if (!rest.starts_with("rounds=")) return true;
  rest.remove_prefix(7);
  const size_t end = rest.find('$');
  if (end == std::string_view::npos || end == 0 || end > 10) return false;
  uint64_t rounds = 0;
  for (const char c : rest.substr(0, end)) {
    if (c < '0' || c > '9') return false;
    rounds = rounds * 10 + static_cast<uint64_t>(c - '0');
  }
  return rounds <= kMaxShaRounds;
}

}  // namespace

std::optional<std::string> HashPassword(std::string_view typed) {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  if (crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting) == nullptr)
    return std::nullopt;
  crypt_data data{};
  const char* hash = crypt_rn(Hex(typed).c_str(), setting, &data, sizeof data);
  if (hash == nullptr || hash[0] == '*') return std::nullopt;
  return std::string(hash);
}

bool PasswordMatches(std::string_view stored, std::string_view typed) {
  const std::string setting(stored);
  if (setting.find('\0') != std::string::npos || !MethodAllowed(setting)) return false;
  crypt_data data{};
  const char* hash = crypt_rn(Hex(typed).c_str(), setting.c_str(), &data, sizeof data);
  if (hash == nullptr || hash[0] == '*') return false;
  const size_t length = std::strlen(hash);
  if (length != setting.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < length; ++i)
    difference |= static_cast<unsigned char>(hash[i] ^ setting[i]);
  return difference == 0;
}

}  // namespace pw::platform
