// The text of a settings file: the default lines with some of them replaced.
#pragma once

#include <map>
#include <string>

#include "screenkit/settings.h"

namespace pw::testing {

// `lines` maps line numbers (from 1) to their text; every line ends in CR LF.
inline std::string SettingsText(const std::map<int, std::string>& lines = {}) {
  std::string text;
  for (int n = 1; n <= 19; ++n) {
    const auto replaced = lines.find(n);
    text += (replaced != lines.end() ? replaced->second
                                     : std::string(screenkit::kDefaultSettingsLines[n - 1])) +
            "\r\n";
  }
  return text;
}

}  // namespace pw::testing
