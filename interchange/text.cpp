/*
 * Converts between code page 437 and UTF-8 and moves text between lines and the fixed grid of a
 * note's body. On the way in, ToCp437 comes before Fit and WrapRows, which count bytes as
 * characters; PutRows then places the rows. On the way out, BodyRows makes lines of the cells, and
 * ToUtf8 converts them. Losses is added to and never reset here, so one object can gather the
 * losses of many texts.
 */
#include "interchange/text.h"

#include <algorithm>

#include "platform/cp437.h"

namespace pw::interchange {

std::string ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (const char c : cp437) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      // Byte 0x7F and the control bytes go through the table as well, since code page 437 has
      // graphic characters for them.
      platform::AppendUtf8(out, b == 0 ? U' ' : platform::kCp437ToUnicode[b]);
    }
  }
  return out;
}

std::string ToCp437(std::string_view utf8, Losses& losses) {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    const auto b = static_cast<uint8_t>(utf8[pos]);
    if (b >= 0x20 && b < 0x7F) {
      out += utf8[pos++];
      continue;
    }
    const int32_t cp = platform::NextUtf8(utf8, pos);
    // Handled before the table lookup, where a tab would count as a lost character.
    if (cp == '\t') {
      out += ' ';
      continue;
    }
    const int ch = cp < 0 ? -1 : platform::UnicodeToCp437(static_cast<char32_t>(cp), true);
    if (ch < 0) {
      out += '?';
      ++losses.replaced;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

std::string Fit(std::string text, size_t capacity, Losses& losses) {
  if (text.size() > capacity) {
    text.resize(capacity);
    // Counts texts, not characters: one cut of 30 characters adds 1.
    ++losses.cut;
  }
  return text;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise give an extra empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // What follows the last break is a line too, so "a\n" gives "a" and "", and an empty text gives
  // one empty line.
  lines.emplace_back(text.substr(start));
  return lines;
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  text = TrimRight(text);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  size_t count = lines.size();
  while (count > 0 && lines[count - 1].empty()) --count;
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

std::vector<std::string> BodyRows(Body body, size_t width) {
  std::vector<std::string> rows;
  size_t used = 0;
  for (size_t first = 1; first < kBodyCells; first += width) {
    // The last row may be short: at width 49, 30 whole rows fill cells 1 to 1470 and a row of 30
    // cells remains. It is read here, though PutRows, which keeps to whole rows, does not write
    // it.
    const size_t last = std::min(first + width, kBodyCells);
    std::string row;
    row.reserve(width);
    for (size_t cell = first; cell < last; ++cell) {
      const uint8_t b = body[cell];
      row += (b == 0 || b == 6 || b == 255) ? ' ' : static_cast<char>(b);
    }
    row.resize(TrimRight(row).size());
    // Remembers the count up to the last row with text, so empty rows between texts stay and only
    // those at the end go.
    if (!row.empty()) used = rows.size() + 1;
    rows.push_back(std::move(row));
  }
  rows.resize(used);
  return rows;
}

std::vector<std::string> WrapRows(const std::vector<std::string>& lines, size_t width) {
  std::vector<std::string> rows;
  for (const std::string& whole : lines) {
    std::string_view rest = TrimRight(whole);
    // An empty line keeps its place as an empty row.
    if (rest.empty()) rows.emplace_back();
    while (!rest.empty()) {
      if (rest.size() <= width) {
        rows.emplace_back(rest);
        break;
      }
      // The row ends at the last blank that the row can hold; the next row starts at the word
      // after it. A word longer than a row is broken where the row is full.
      size_t cut = rest.substr(0, width + 1).rfind(' ');
      size_t next = cut;
      // With only blanks before the cut the row would be empty, so it is broken at the full width:
      // at width 5, "  abcdefgh" gives "  abc" and "defgh".
      if (cut == std::string_view::npos || TrimRight(rest.substr(0, cut)).empty()) {
        cut = width;
        next = width;
      }
      rows.emplace_back(TrimRight(rest.substr(0, cut)));
      rest.remove_prefix(next);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
  }
  return rows;
}

void PutRows(std::span<uint8_t, kBodyCells> body, size_t width, size_t first_row,
             const std::vector<std::string>& rows) {
  const size_t row_count = BodyRowCount(width);
  for (size_t i = 0; i < rows.size() && first_row + i < row_count; ++i) {
    // Skips cell 0, which holds no character: at width 49, row 2 starts at cell 99.
    uint8_t* row = body.data() + 1 + (first_row + i) * width;
    std::fill(row, row + width, 0);
    // A row longer than `width` is cut here, so it cannot run into the next one.
    std::copy_n(rows[i].data(), std::min(rows[i].size(), width), row);
  }
}

}  // namespace pw::interchange
