/*
 * Answers a lone --help or --version by composing the whole text first and writing it in one call,
 * with the exit code telling whether it arrived.
 */
#include "platform/program_help.h"

#include <cstdio>
#include <string>

namespace pw::platform {

std::string VersionLine(std::string_view name) {
  return std::string(name) + " (BUSINESS PLANWICK 6.0 for Linux) " + std::string(kSuiteVersion) +
         "\n";
}

std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv, std::string_view name,
                                       std::string_view usage) {
  if (argc != 2) return std::nullopt;
  const std::string_view arg = argv[1];
  std::string text;
  if (arg == "--help") {
    text = usage;
  } else if (arg == "--version") {
    text = VersionLine(name);
  } else {
    return std::nullopt;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // fwrite may merely fill stdio's buffer, so a full disk can first show in the flush.
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace pw::platform
