// PWPLUS.CFG as every graphical program reads it: any bytes give settings, never a fault.
#include <string_view>

#include "fuzz/fuzz_kit.h"
#include "fuzz/fuzz_target.h"
#include "screenkit/settings.h"

PW_FUZZ_TARGET(settings) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const pw::screenkit::Settings parsed = pw::screenkit::ParseSettings(text);
  pw::fuzz::EnterWorkFolder();
  pw::fuzz::PutFile("PWPLUS.cfg", text);
  const pw::screenkit::Settings read = pw::screenkit::ReadSettingsFile("PWPLUS.cfg");
  // Reading the file keeps what parsing the text gives, for any text the reader keeps whole.
  if (size < 4096 && parsed.Password != read.Password) __builtin_trap();
  return 0;
}
