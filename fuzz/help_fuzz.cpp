// HELP.DAT as the help screens show it: any text, any page.
#include <string>

#include "fuzz/fuzz_kit.h"
#include "fuzz/fuzz_target.h"
#include "screenkit/help.h"

PW_FUZZ_TARGET(help) {
  if (size == 0) return 0;
  pw::fuzz::FuzzKit fk("");
  pw::screenkit::Kit& kit = fk.kit();
  kit.help_text.assign(reinterpret_cast<const char*>(data) + 1,
                       std::min(size - 1, pw::screenkit::kHelpBufferSize));
  pw::screenkit::ShowHelp(kit, data[0] % 24);
  return 0;
}
