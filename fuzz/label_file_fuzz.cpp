// Label files: any bytes give a design of eight texts of at most 255 characters, without line
// ends; written back and read again the design is the same.
#include <string_view>

#include "fuzz/fuzz_kit.h"
#include "fuzz/fuzz_target.h"
#include "labeler/label_files.h"

PW_FUZZ_TARGET(label_file) {
  pw::fuzz::EnterWorkFolder();
  pw::fuzz::PutFile("FUZZ.LBL", std::string_view(reinterpret_cast<const char*>(data), size));
  const auto design = pw::labeler::ReadLabelFile("FUZZ.LBL");
  if (!design) __builtin_trap();
  for (const std::string& text : *design) {
    if (text.size() > pw::labeler::kLabelTextMax) __builtin_trap();
    if (text.find_first_of("\r\n\x1a") != std::string::npos) __builtin_trap();
  }
  if (!pw::labeler::WriteLabelFile("COPY.LBL", *design)) __builtin_trap();
  if (pw::labeler::ReadLabelFile("COPY.LBL") != design) __builtin_trap();
  return 0;
}
