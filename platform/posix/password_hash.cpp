#include "platform/password_hash.h"

#include <crypt.h>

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
  if (setting.empty() || setting[0] != '$' || setting.find('\0') != std::string::npos) return false;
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
