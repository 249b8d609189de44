/*
 * Takes apart and builds the NAME;PARAMS:value lines of vCard and iCalendar text. The reader walks
 * the text once, joining folded lines into one logical line, splitting off its name and parameters
 * and counting physical lines for error messages. It leaves the value encoded, because only the
 * caller knows whether it is one text, a list of components or quoted-printable; the decoding
 * functions here do that step. For writing, a value is escaped first and the finished line folded
 * afterwards, since folding adds line breaks that escaping would turn into text.
 */
#include "interchange/content_lines.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "interchange/text.h"
#include "platform/cp437.h"
#include "platform/no_case.h"

namespace pw::interchange {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return platform::EqualNoCase(a, b);
}

std::string Upper(std::string_view text) {
  std::string out(text);
  // The cast matters: toupper is undefined for a negative char, which a UTF-8 byte can be.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// Splits "A,B" at the commas outside quotes, the quotes taken away.
std::vector<std::string> ParamValues(std::string_view text) {
  // Starts with one value, so an empty text gives one empty value and "A,,B" gives three.
  std::vector<std::string> values(1);
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      values.emplace_back();
    } else {
      values.back() += c;
    }
  }
  return values;
}

// Parses "GROUP.NAME;PARAMS:" of `text` into `out`; returns where the value starts, or npos.
size_t ParseHead(std::string_view text, ContentLine& out) {
  size_t i = 0;
  while (i < text.size() && (IsNameChar(text[i]) || text[i] == '.')) ++i;
  std::string_view name = text.substr(0, i);
  // The group ends at the last dot: "item1.TEL" is read as TEL.
  if (const size_t dot = name.rfind('.'); dot != std::string_view::npos) {
    name.remove_prefix(dot + 1);
  }
  if (name.empty()) return std::string_view::npos;
  out.name = Upper(name);
  out.params.clear();
  while (i < text.size() && text[i] == ';') {
    ++i;
    const size_t start = i;
    bool quoted = false;
    // Inside quotes a semicolon or colon belongs to the parameter. A quote left open runs to the
    // end of the line, which then has no colon and is refused below.
    while (i < text.size() && (quoted || (text[i] != ';' && text[i] != ':'))) {
      if (text[i] == '"') quoted = !quoted;
      ++i;
    }
    const std::string_view param = text.substr(start, i - start);
    const size_t eq = param.find('=');
    ContentParam p;
    // A bare parameter, as in "TEL;HOME:", is kept as TYPE=HOME, so that a search by TYPE finds
    // both spellings.
    if (eq == std::string_view::npos) {
      p.name = "TYPE";
      p.values.push_back(std::string(param));
    } else {
      p.name = Upper(param.substr(0, eq));
      p.values = ParamValues(param.substr(eq + 1));
    }
    out.params.push_back(std::move(p));
  }
  if (i >= text.size() || text[i] != ':') return std::string_view::npos;
  return i + 1;
}

}  // namespace

// Looks through every parameter of that name, so TYPE=HOME,VOICE and TYPE=HOME;TYPE=VOICE answer
// alike.
bool ContentLine::Has(std::string_view param, std::string_view wanted) const {
  for (const ContentParam& p : params) {
    if (!EqualsNoCase(p.name, param)) continue;
    for (const std::string& v : p.values) {
      if (EqualsNoCase(v, wanted)) return true;
    }
  }
  return false;
}

// A missing parameter and one with an empty value both give an empty string.
std::string ContentLine::Param(std::string_view param) const {
  for (const ContentParam& p : params) {
    if (EqualsNoCase(p.name, param) && !p.values.empty()) return p.values.front();
  }
  return {};
}

// Moves `pos` past the line break, or to the end of the text when the last line has none. The line
// comes back without its "\n" or "\r\n".
std::string_view ContentLineReader::PhysicalLine(size_t& pos) const {
  const size_t end = text_.find('\n', pos);
  std::string_view line = text_.substr(pos, end == std::string_view::npos ? end : end - pos);
  pos = end == std::string_view::npos ? text_.size() : end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool ContentLineReader::Next(ContentLine& out) {
  if (pos_ == 0 && text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  while (pos_ < text_.size()) {
    // `begin` and `end` enclose the raw bytes of the property, folds and line breaks included;
    // `line` is its first physical line.
    out.begin = pos_;
    const std::string_view first = PhysicalLine(pos_);
    ++line_;
    // Blank lines between properties are passed over but still counted, so that error lines stay
    // right.
    if (Trim(first).empty()) continue;
    out.line = line_;
    std::string& logical = logical_;
    logical.assign(first);
    // Continuation lines: one leading blank or tab is the fold and goes.
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) {
      size_t next = pos_;
      const std::string_view more = PhysicalLine(next);
      pos_ = next;
      ++line_;
      // The loop has just seen a blank or tab here, so there is a first byte to drop.
      logical.append(more.substr(1));
    }
    const size_t value_at = ParseHead(logical, out);
    if (value_at == std::string_view::npos) {
      throw InputError{out.line, "not a property line (NAME:value)"};
    }
    out.value.assign(logical, value_at);
    // Quoted-printable text continues after a "=" at the line's end, without a leading blank. The
    // "=" and a "\n" stay in the value for DecodeQuotedPrintable to remove: "ab=" and "cd" become
    // "ab=\ncd" here and "abcd" there. The bare form of the encoding was filed under TYPE, hence
    // the second test.
    if (out.Has("ENCODING", "QUOTED-PRINTABLE") || out.Has("TYPE", "QUOTED-PRINTABLE")) {
      while (!out.value.empty() && out.value.back() == '=' && pos_ < text_.size()) {
        out.value += '\n';
        out.value += PhysicalLine(pos_);
        ++line_;
      }
    }
    out.end = pos_;
    return true;
  }
  return false;
}

std::string Unescape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and stays.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    if (next == 'n' || next == 'N') {
      out += '\n';
    } else if (next == '\\' || next == ',' || next == ';' || next == ':') {
      out += next;
    } else {
      // An unknown escape keeps its backslash, so no character is lost.
      out += '\\';
      out += next;
    }
  }
  return out;
}

// Splits before unescaping, while an escaped semicolon can still be told from a separator:
// "a\;b;c" gives "a;b" and "c". An empty value gives one empty part.
std::vector<std::string> SplitComponents(std::string_view value) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\') {
      ++i;
    } else if (value[i] == ';') {
      parts.push_back(Unescape(value.substr(start, i - start)));
      start = i + 1;
    }
  }
  parts.push_back(Unescape(value.substr(std::min(start, value.size()))));
  return parts;
}

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' || c == ',' || c == ';') {
      out += '\\';
      out += c;
    } else if (c == '\r' || c == '\n') {
      // A "\r\n" pair is one line break, and so is either byte alone.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string DecodeQuotedPrintable(std::string_view value) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '=') {
      out += value[i];
    } else if (i + 1 < value.size() && value[i + 1] == '\n') {
      ++i;  // a soft line break
    } else if (i + 2 < value.size() && hex(value[i + 1]) >= 0 && hex(value[i + 2]) >= 0) {
      // Gives bytes, not characters: "=C3" is 12 * 16 + 3 = 195, the first of two bytes when the
      // text is UTF-8.
      out += static_cast<char>(hex(value[i + 1]) * 16 + hex(value[i + 2]));
      i += 2;
    } else {
      // A "=" without two hex digits after it is kept as written.
      out += '=';
    }
  }
  return out;
}

void AppendFolded(std::string& out, std::string_view line) {
  // Counted in bytes without the line break. Later lines get 74 because the fold's blank takes one
  // of their 75.
  constexpr size_t kFirst = 75, kNext = 74;
  size_t room = kFirst;
  while (line.size() > room) {
    // If bytes 74 and 75 form one character, byte 75 is a continuation byte and the cut moves back
    // to 74.
    size_t cut = room;
    // Back off to the start of a UTF-8 character.
    while (cut > 0 && (static_cast<uint8_t>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    room = kNext;
  }
  out.append(line);
  out += "\r\n";
}

void CheckText(std::string_view text) {
  int line = 1;
  size_t pos = 0;
  while (pos < text.size()) {
    const auto b = static_cast<uint8_t>(text[pos]);
    if (b == '\n') ++line;
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') {
      throw InputError{line, "not text (a control byte " + std::to_string(b) + ")"};
    }
    if (b < 0x80) {
      ++pos;
      continue;
    }
    // NextUtf8 also moves `pos` past the character, which keeps the loop going.
    if (platform::NextUtf8(text, pos) < 0) throw InputError{line, "not UTF-8 text"};
  }
}

// The byte order mark goes first, as it counts only at the very start. The result is a view into
// `text`, empty when there is nothing but blanks.
std::string_view SkipPreamble(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                           text.front() == '\n')) {
    text.remove_prefix(1);
  }
  return text;
}

}  // namespace pw::interchange
