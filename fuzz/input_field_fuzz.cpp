// The one-line input field with any keys, at the lengths and places the screens use: the text
// never grows beyond the field.
#include <string>

#include "fuzz/fuzz_kit.h"
#include "fuzz/fuzz_target.h"
#include "platform/platform.h"
#include "screenkit/input_field.h"

PW_FUZZ_TARGET(input_field) {
  if (size < 2) return 0;
  const int max_len = 1 + data[0] % pw::screenkit::kFieldPlaces;
  const size_t initial = std::min<size_t>(data[1] % 100, size - 2);
  pw::fuzz::FuzzKit fk(pw::fuzz::KeyScript(data + 2 + initial, size - 2 - initial));
  pw::screenkit::FieldState field;
  try {
    pw::screenkit::InputField(fk.kit(), field, 80 - max_len, 117, max_len,
                              std::string(reinterpret_cast<const char*>(data) + 2, initial));
  } catch (const pw::platform::Halt&) {
    return 0;
  }
  if (field.FieldText.size() > static_cast<size_t>(max_len)) __builtin_trap();
  return 0;
}
