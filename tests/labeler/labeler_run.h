// The built labeler run headless in a fresh directory from a script, with a small help file,
// the printer a file there, and the texts it drew in its text log.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace pw::labeler {

inline const std::string kLabelerProgram = std::string(PW_BUILD_DIR) + "/bin/labeler";

// A label file's bytes: each text and CR LF.
inline std::string LabelText(const std::vector<std::string>& texts) {
  std::string bytes;
  for (const std::string& t : texts) bytes += t + "\r\n";
  return bytes;
}

// Script lines that get the label file `name` and print it without changing it.
inline std::string GetAndPrint(const std::string& name) {
  return "key s\nkey g\ntype " + name + "\nkey Enter\nkey n\nkey y\n";
}

class LabelerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Help pages 1 to 13 hold a "-", page 14 a "Q".
    std::string help;
    for (int page = 1; page <= 13; ++page) help += "$pg -\r\n";
    help += "$pg Q$";
    testing::WriteFile(data.File("HELP.DAT"), help);
  }

  // Runs the labeler in `where` (the test's folder when empty); `env` adds to or replaces the
  // headless set-up.
  testing::ProgramRun Run(const std::string& script,
                          const std::map<std::string, std::string>& env = {},
                          const std::string& where = "") {
    const std::string folder = where.empty() ? data.path().string() : where;
    testing::WriteFile(folder + "/script.txt", script);
    std::filesystem::remove(folder + "/text.log");
    std::map<std::string, std::string> all = {{"PLANWICK_VIDEO", "headless"},
                                              {"PLANWICK_SCRIPT", "script.txt"},
                                              {"PLANWICK_CLOCK", "2026-12-16T09:41:00"},
                                              {"PLANWICK_TEXTLOG", "text.log"},
                                              {"PLANWICK_PRINTER", "printer.txt"}};
    for (const auto& [k, v] : env) all[k] = v;
    log_path_ = folder + "/text.log";
    printer_path_ = folder + "/printer.txt";
    return testing::RunIn(folder, kLabelerProgram, {all.begin(), all.end()});
  }

  std::string Log() const { return testing::ReadFile(log_path_); }
  // What the printer received, as the printer file holds it.
  std::string Printed() const { return testing::ReadFile(printer_path_); }

  testing::TempDir data;

 private:
  std::string log_path_;
  std::string printer_path_;
};

inline bool Has(const std::string& log, const std::string& line) {
  return log.find(line + "\n") != std::string::npos;
}

// The log cut at its snapshot lines: a script that takes a snapshot after each step gets the
// texts of each step apart. The last piece is what came after the last snapshot.
inline std::vector<std::string> StepsOf(const std::string& log) {
  std::vector<std::string> steps(1);
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size() - 1;
    const std::string line = log.substr(at, end + 1 - at);
    if (line.rfind("snap ", 0) == 0) {
      steps.emplace_back();
    } else {
      steps.back() += line;
    }
    at = end + 1;
  }
  return steps;
}

// Every name in a folder but the run's own output files, sorted.
inline std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name != ".stdout" && name != ".stderr" && name != "script.txt" && name != "text.log")
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace pw::labeler
