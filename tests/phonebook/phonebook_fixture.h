// planwick as a user starts it, for the phonebook tests: the built program, headless in a
// fresh directory with our HELP.DAT, the settings of a phonebook style and no start-up
// pop-ups, a phonebook file of the test's cards, a printer file, driven by a script.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "phonebook/phone_record.h"
#include "tests/notes/screen_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/settings_file.h"

namespace pw::phonebook {

using notes::CountLine;
using notes::HasLine;
using notes::LogLines;
using notes::TextsAt;

// A card with the given texts: Card1 ... Card9, then Note1 ... Note7.
inline PhoneRecord Card(const std::vector<std::string>& texts) {
  PhoneRecord card;
  card.Clear();
  for (size_t i = 0; i < texts.size(); ++i) card.SetText(static_cast<int>(i), texts[i]);
  return card;
}

inline std::string Bytes(const PhoneRecord& card) {
  std::string bytes(PhoneRecord::kSize, '\0');
  card.ToBytes(std::span<uint8_t, PhoneRecord::kSize>(reinterpret_cast<uint8_t*>(bytes.data()),
                                                      PhoneRecord::kSize));
  return bytes;
}

inline std::string Bytes(const std::vector<PhoneRecord>& cards) {
  std::string bytes;
  for (const PhoneRecord& c : cards) bytes += Bytes(c);
  return bytes;
}

// Cards whose first field is "Card 1", "Card 2" ... and whose second is "Contact N".
inline std::vector<PhoneRecord> NumberedCards(int n) {
  std::vector<PhoneRecord> cards;
  for (int i = 1; i <= n; ++i) {
    cards.push_back(Card({"Card " + std::to_string(i), "Contact " + std::to_string(i)}));
  }
  return cards;
}

// The record numbers the status line showed, in order, each repeat of the same one dropped.
inline std::vector<int> ShownRecords(const std::string& log) {
  std::vector<int> shown;
  for (const std::string& text : TextsAt(log, 120, 340)) {
    const int n = std::atoi(text.c_str());
    if (shown.empty() || shown.back() != n) shown.push_back(n);
  }
  return shown;
}

// The card numbers the search's bottom strip showed, in order.
inline std::vector<std::string> Found(const std::string& log) {
  std::vector<std::string> found;
  const std::vector<std::string> lines = LogLines(log);
  for (size_t i = 0; i + 2 < lines.size(); ++i) {
    if (lines[i] != "text 20 340 0 RECORD COUNT") continue;
    // The count's box is cleared between the heading and the number.
    for (size_t j = i + 1; j < lines.size() && j < i + 4; ++j) {
      if (lines[j].rfind("text 120 340 0 ", 0) == 0) found.push_back(lines[j].substr(15));
    }
  }
  return found;
}

class PhonebookRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", dir.File("HELP.DAT"));
    Style(1);
  }

  // The phonebook style of the settings (line 16); line 15 keeps the start-up pop-ups away.
  void Style(int style) {
    testing::WriteFile(dir.File("PWPLUS.cfg"),
                       testing::SettingsText({{15, "5"}, {16, std::to_string(style)}}));
  }
  void Cards(const std::vector<PhoneRecord>& cards) {
    testing::WriteFile(dir.File("HBPHONE.dat"), Bytes(cards));
  }

  // Runs planwick on `script`, with the suite's other programs on the PATH.
  testing::ProgramRun Run(const std::string& script,
                          const std::string& clock = "2026-12-16T09:41:30",
                          const std::string& printer = "printer.txt") {
    testing::WriteFile(dir.File("script.txt"), script);
    const char* path = std::getenv("PATH");
    const std::string system_path = path != nullptr ? path : "/usr/bin:/bin";
    const std::vector<std::pair<std::string, std::string>> env = {
        {"PLANWICK_VIDEO", "headless"},
        {"PLANWICK_SCRIPT", "script.txt"},
        {"PLANWICK_CLOCK", clock},
        {"PLANWICK_TEXTLOG", text_log ? "text.log" : ""},
        {"PLANWICK_PRINTER", printer},
        {"PATH", std::string(PW_BUILD_DIR) + "/bin:" + system_path}};
    std::vector<std::pair<std::string, std::string>> all = env;
    all.insert(all.end(), extra_env.begin(), extra_env.end());
    return testing::RunIn(dir.path().string(), std::string(PW_BUILD_DIR) + "/bin/planwick", all);
  }
  std::string Log() { return testing::ReadFile(dir.File("text.log")); }
  std::string File() { return testing::ReadFile(dir.File("HBPHONE.dat")); }
  std::string Printed() { return testing::ReadFile(dir.File("printer.txt")); }

  testing::TempDir dir;
  bool text_log = true;                                        // whether the run keeps a text log
  std::vector<std::pair<std::string, std::string>> extra_env;  // more variables for the run
};

}  // namespace pw::phonebook
