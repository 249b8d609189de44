// The line syntax that iCalendar and vCard share: "GROUP.NAME;PARAM=VALUE,VALUE:value", long
// lines folded onto continuation lines that start with a blank or a tab. vCard 2.1's
// quoted-printable values continue after a line that ends in "=".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/input_error.h"

namespace pw::interchange {

struct ContentParam {
  std::string name;  // upper case; "TYPE" for a bare vCard 2.1 parameter
  std::vector<std::string> values;
};

struct ContentLine {
  int line = 0;      // the first physical line, from 1
  size_t begin = 0;  // byte offsets of the logical line in the text, line end included
  size_t end = 0;
  std::string name;  // upper case, without its group
  std::vector<ContentParam> params;
  std::string value;  // as written, escapes and all, unfolded

  // Whether the parameter `param` has the value `wanted`, case-blind.
  bool Has(std::string_view param, std::string_view wanted) const;
  // The first value of a parameter, or "".
  std::string Param(std::string_view param) const;
};

// Reads the logical lines of a text one by one; empty lines are passed over.
class ContentLineReader {
 public:
  explicit ContentLineReader(std::string_view text) : text_(text) {}
  // False at the end. Throws InputError for a line that is no property.
  bool Next(ContentLine& out);

 private:
  std::string_view PhysicalLine(size_t& pos) const;

  std::string_view text_;
  std::string logical_;  // the line being read, kept to spare an allocation a line
  size_t pos_ = 0;
  int line_ = 0;
};

// A TEXT value's escapes undone: "\n" and "\N" a line break, "\\" "\," "\;" and "\:" the
// character itself.
std::string Unescape(std::string_view value);
// A structured value's components, split at the semicolons that are not escaped, unescaped.
std::vector<std::string> SplitComponents(std::string_view value);
// A TEXT value escaped for vCard: backslash, comma, semicolon and line breaks.
std::string Escape(std::string_view text);
// Quoted-printable decoded ("=C3=A9" a byte, "=" at a line end a soft break).
std::string DecodeQuotedPrintable(std::string_view value);

// Appends one property line folded at 75 bytes, never inside a UTF-8 character, CR LF ended.
void AppendFolded(std::string& out, std::string_view line);

// Throws InputError naming the line of the first byte that is not UTF-8 text: a malformed
// sequence, or a control character other than tab, line feed and carriage return.
void CheckText(std::string_view text);

// Byte order mark and leading blank lines passed over.
std::string_view SkipPreamble(std::string_view text);

}  // namespace pw::interchange
