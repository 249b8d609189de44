// pwconvert from its start to its end on any input: the bytes imported into a fresh data
// folder, then what the folder now holds exported and imported again. An import ends with its
// report or its input error, never a fault, and whatever the suite then holds it writes out
// as calendars and cards that it reads back itself.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_kit.h"
#include "fuzz/fuzz_target.h"
#include "interchange/pwconvert.h"

namespace {

int Pwconvert(std::vector<std::string> args, std::string& err) {
  // The fuzzer's own folder is the data folder.
  args.insert(args.begin(), {"pwconvert", "--dir", "."});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream out, errors;
  const int code = pw::interchange::RunPwconvert(static_cast<int>(args.size()), argv.data(), out,
                                                 errors, pw::interchange::RunConversions);
  err = errors.str();
  return code;
}

}  // namespace

PW_FUZZ_TARGET(pwconvert) {
  pw::fuzz::ResetDataFiles();
  pw::fuzz::PutFile("in", std::string_view(reinterpret_cast<const char*>(data), size));
  std::string err;
  const int imported = Pwconvert({"import", "in"}, err);
  if (imported != 0 && imported != 1) {
    std::fprintf(stderr, "import ended with %d: %s", imported, err.c_str());
    std::abort();
  }
  if (Pwconvert({"export", "--ics", "out.ics", "--vcf", "out.vcf", "--csv", "out.csv"}, err) != 0) {
    std::fprintf(stderr, "the export failed: %s", err.c_str());
    std::abort();
  }
  // A folder without cards exports an empty vCard file, which an import refuses as empty.
  std::vector<std::string> back = {"import", "--dry-run", "out.ics", "out.csv"};
  std::error_code ec;
  if (std::filesystem::file_size("out.vcf", ec) > 0) back.push_back("out.vcf");
  if (Pwconvert(back, err) != 0) {
    std::fprintf(stderr, "the suite's own export did not read back: %s", err.c_str());
    std::abort();
  }
  return 0;
}
