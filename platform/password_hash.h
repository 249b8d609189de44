// The start-up password as the settings file keeps it: a salted one-way hash (crypt(3)) of
// the typed bytes written as lowercase hexadecimal, so that the bytes 0 and 255 that clicks
// and extended keys add survive.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pw::platform {

// The stored form of `typed` (yescrypt with a fresh salt); nullopt when no hash can be made.
std::optional<std::string> HashPassword(std::string_view typed);

// Whether `typed` is the password `stored` was made from. Only yescrypt (cost up to 8) and
// SHA-crypt ($5$ and $6$, up to 1 000 000 rounds) are accepted, the methods that read every
// byte of a password of any length; anything else never matches. The final comparison takes the
// same time whatever the input.
bool PasswordMatches(std::string_view stored, std::string_view typed);

}  // namespace pw::platform
