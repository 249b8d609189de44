// What the Notes and Reminders screen tests share: note records built from a few texts, the
// files they lie in, a printer that keeps what it received, and the drawn texts of the log.
#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "notes/note_files.h"
#include "screenkit/events.h"
#include "tests/support/headless_kit.h"
#include "tests/support/keeping_printer.h"

namespace pw::notes {

using testing::KeepingPrinter;

// Colours the screens draw in, all different so that a test can tell them apart.
inline void SetTestColours(screenkit::Kit& kit) {
  screenkit::ColourScheme& c = kit.colours;
  c.BackColour = 7;
  c.BackPenColour = 8;
  c.FieldColour = 15;
  c.FieldTextColour = 1;
  c.BarColour = 7;
  c.MenuBarColour = 3;
}

// A record with `heading` and texts placed at body cells: {cell, text}.
inline NoteRecord MakeRecord(std::string_view heading,
                             std::vector<std::pair<int, std::string>> texts = {}) {
  NoteRecord record;
  record.Heading.SetText(heading);
  for (const auto& [cell, text] : texts) {
    for (size_t i = 0; i < text.size(); ++i) {
      record.Body[cell + i] = static_cast<uint8_t>(text[i]);
    }
  }
  return record;
}

inline std::string Bytes(const NoteRecord& record) {
  std::string bytes(NoteRecord::kSize, '\0');
  record.ToBytes(std::span<uint8_t, NoteRecord::kSize>(reinterpret_cast<uint8_t*>(bytes.data()),
                                                       NoteRecord::kSize));
  return bytes;
}

inline std::string Bytes(const std::vector<NoteRecord>& records) {
  std::string bytes;
  for (const NoteRecord& r : records) bytes += Bytes(r);
  return bytes;
}

// Record n of a file's bytes.
inline std::string RecordOf(const std::string& file, int n) {
  return file.substr(static_cast<size_t>(n) * NoteRecord::kSize, NoteRecord::kSize);
}

// The lines of the text log.
inline std::vector<std::string> LogLines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline int CountLine(const std::string& log, const std::string& line) {
  int n = 0;
  for (const std::string& l : LogLines(log)) n += l == line;
  return n;
}

inline bool HasLine(const std::string& log, const std::string& line) {
  return CountLine(log, line) > 0;
}

// Texts drawn at (x, y) in any colour.
inline std::vector<std::string> TextsAt(const std::string& log, int x, int y) {
  const std::string prefix = "text " + std::to_string(x) + " " + std::to_string(y) + " ";
  std::vector<std::string> texts;
  for (const std::string& l : LogLines(log)) {
    if (l.rfind(prefix, 0) == 0) texts.push_back(l.substr(l.find(' ', prefix.size()) + 1));
  }
  return texts;
}

}  // namespace pw::notes
