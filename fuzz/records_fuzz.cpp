// The note and phonebook records as the screens read them: one of HAPPOINT.DAT, Hnote.dat,
// HREMIND.DAT and HBPHONE.dat holds any bytes, and planwick starts (start-up pop-ups included)
// and is driven by keys over it.
#include <string_view>

#include "fuzz/fuzz_kit.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/planwick_run.h"

PW_FUZZ_TARGET(records) {
  if (size < 3) return 0;
  static constexpr const char* kFiles[] = {"HAPPOINT.dat", "Hnote.dat", "HREMIND.DAT",
                                           "HBPHONE.dat"};
  const size_t length = std::min<size_t>(size - 3, (size_t{data[1]} << 8 | data[2]) * 8);
  pw::fuzz::ResetDataFiles();
  pw::fuzz::PutFile(kFiles[data[0] % 4],
                    std::string_view(reinterpret_cast<const char*>(data) + 3, length));
  pw::fuzz::RunPlanwick(pw::fuzz::KeyScript(data + 3 + length, size - 3 - length, 64), true);
  return 0;
}
