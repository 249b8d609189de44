// Program names and command tails as the launcher takes them, and the copy command's
// wildcards: found programs lie where the rules look, a tail is split into plain words.
#include <string>
#include <string_view>

#include "fuzz/fuzz_kit.h"
#include "fuzz/fuzz_target.h"
#include "platform/launcher.h"
#include "shell/command_interpreter.h"

PW_FUZZ_TARGET(launcher) {
  pw::fuzz::EnterWorkFolder();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t split = text.find('\n');
  const std::string name(text.substr(0, split));
  const std::string tail(split == std::string_view::npos ? "" : text.substr(split + 1));
  if (const auto found = pw::platform::FindProgram(name)) {
    if (found->empty()) __builtin_trap();
  }
  for (const std::string& word : pw::platform::SplitTail(tail)) {
    if (word.empty() || word.find_first_of(" \t") != std::string::npos) __builtin_trap();
  }
  pw::shell::MatchesPattern(name, tail);
  return 0;
}
