// labeler from its start to its end, driven by any keys and clicks, with one label file of any
// bytes in the folder: Make Label, the Select menu, saving, reading and printing.
#include <algorithm>
#include <string_view>

#include "fuzz/fuzz_kit.h"
#include "fuzz/fuzz_target.h"
#include "labeler/labeler.h"
#include "platform/dos_error.h"
#include "platform/platform.h"

PW_FUZZ_TARGET(labeler) {
  if (size < 2) return 0;
  // The first two bytes give the length of the label file in units of 8 bytes; the keys follow.
  const size_t length = std::min<size_t>(size - 2, (size_t{data[0]} << 8 | data[1]) * 8);
  pw::fuzz::ResetDataFiles();
  pw::fuzz::PutFile("A.LBL", std::string_view(reinterpret_cast<const char*>(data) + 2, length));
  pw::fuzz::FuzzKit fk(pw::fuzz::KeyScript(data + 2 + length, size - 2 - length),
                       pw::labeler::LabelerKit());
  try {
    pw::labeler::RunLabeler(fk.kit());
  } catch (const pw::platform::Halt&) {
  } catch (const pw::platform::RuntimeError&) {
  }
  return 0;
}
