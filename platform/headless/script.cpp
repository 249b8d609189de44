/*
 * Turns script text into commands and walks through a script by its file descriptor.
 * ParseScriptLine judges one line by itself; Validate and Next both go through it, so they agree
 * on what a good command is. Validate looks ahead without moving the file offset and reports the
 * first fault, while Next moves the offset line by line and ends without a message at a bad line,
 * so faults are reported only if Validate runs first. The file offset is the only reading
 * position: no text read ahead is kept between calls.
 */
#include "platform/headless/script.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/cp437.h"
#include "platform/pc_keys.h"
#include "platform/posix/real_clock.h"

namespace pw::platform {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // A carriage return is dropped at the end only, where a CRLF line leaves it.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Splits off the first blank-separated word.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  const size_t end = rest.find_first_of(" \t");
  std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  return word;
}

// The whole text must be the number: "12x", "+5" and a value too large for T all give nullopt, and
// so does "-5" for an unsigned T.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  if (text.empty()) return std::nullopt;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

ScriptParse Fail(int line_no, std::string message) {
  ScriptParse p;
  p.error = "line " + std::to_string(line_no) + ": " + std::move(message);
  return p;
}

}  // namespace

std::optional<DateTime> ParseClock(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  auto field = [&](size_t pos, size_t len) { return ParseNumber<int>(text.substr(pos, len)); };
  const auto y = field(0, 4), mo = field(5, 2), d = field(8, 2);
  const auto h = field(11, 2), mi = field(14, 2), s = field(17, 2);
  if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
  // A minus sign passes ParseNumber, so an hour written "-1" arrives here as a number and needs
  // the lower bound. The day's upper bound is left to the round trip below.
  if (*y < 1900 || *y > 2200 || *mo < 1 || *mo > 12 || *d < 1 || *h < 0 || *h > 23 || *mi < 0 ||
      *mi > 59 || *s < 0 || *s > 59)
    return std::nullopt;
  int ry, rm, rd;
  CivilFromDays(DaysFromCivil(*y, *mo, *d), ry, rm, rd);
  // A day the month lacks counts on into the next month, so 31 April comes back as 1 May and
  // differs from what was written.
  if (ry != *y || rm != *mo || rd != *d) return std::nullopt;  // 31 April and the like
  DateTime t;
  t.year = *y;
  t.month = *mo;
  t.day = *d;
  t.hour = *h;
  t.minute = *mi;
  t.second = *s;
  t.day_of_week = DayOfWeek(DaysFromCivil(*y, *mo, *d));
  return t;
}

// On return exactly one of three things holds: blank is set, command has a value, or error has
// text. Callers tell the cases apart by that.
ScriptParse ParseScriptLine(std::string_view text, int line_no) {
  // The type command takes its characters straight from text, so a CRLF line's carriage return
  // must go first or it would be refused as a control character.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  std::string_view rest = text;
  const std::string_view verb = NextWord(rest);
  ScriptParse result;
  if (verb.empty() || verb.front() == '#') {
    result.blank = true;
    return result;
  }
  ScriptCommand cmd;
  cmd.line = line_no;
  if (verb == "key") {
    const std::string_view name = Trim(rest);
    // "key  " names the space bar by its character.
    const auto key = name.empty() && !rest.empty() ? KeyForName(" ") : KeyForName(name);
    if (!key) return Fail(line_no, "unknown key '" + std::string(name) + "'");
    cmd.kind = ScriptCommand::Kind::kKeys;
    cmd.keys.push_back(*key);
  } else if (verb == "type") {
    // Every character after the first blank is a key, blanks included.
    const size_t start = text.find(verb) + verb.size();
    // NextWord has already trimmed the blanks around rest, so the characters are cut from the line
    // itself: "type  a " has start 4, and the text from 5 on is " a ", both blanks kept.
    std::string_view chars = start < text.size() ? text.substr(start + 1) : std::string_view{};
    if (chars.empty()) return Fail(line_no, "type needs text");
    cmd.kind = ScriptCommand::Kind::kKeys;
    // The text is UTF-8, and each character is typed as its code page 437 key, as the
    // keyboard types it (one the code page has no form for gives no key). A byte that starts
    // no UTF-8 character is the key of that byte, as scripts written in the code page have it.
    for (size_t pos = 0; pos < chars.size();) {
      const size_t at = pos;
      const int32_t code_point = NextUtf8(chars, pos);
      if (code_point < 0) {
        // Going on from the saved position makes one bad byte cost exactly one byte, wherever
        // NextUtf8 left pos, and the byte after it is tried afresh.
        pos = at + 1;
        cmd.keys.push_back(KeyForChar(static_cast<uint8_t>(chars[at])));
        continue;
      }
      if (code_point < 32 || code_point == 127)
        return Fail(line_no, "type text holds a control character");
      const int ch = UnicodeToCp437(static_cast<char32_t>(code_point));
      // When no character of the line has a form, the command carries no keys, and
      // HeadlessBackend::Fill goes straight on to the next command.
      if (ch >= 0) cmd.keys.push_back(KeyForChar(static_cast<uint8_t>(ch)));
    }
  } else if (verb == "click") {
    const auto x = ParseNumber<int>(NextWord(rest));
    const auto y = ParseNumber<int>(NextWord(rest));
    const std::string_view button = NextWord(rest);
    if (!x || !y) return Fail(line_no, "click needs X and Y");
    if (*x < 0 || *x > 639 || *y < 0 || *y > 349)
      return Fail(line_no, "click position outside the 640 x 350 screen");
    uint16_t mask = 1;
    if (button == "right") {
      mask = 2;
    } else if (button == "both") {
      mask = 3;
    } else if (!button.empty() && button != "left") {
      return Fail(line_no, "unknown mouse button '" + std::string(button) + "'");
    }
    if (!Trim(rest).empty()) return Fail(line_no, "too many words after click");
    cmd.kind = ScriptCommand::Kind::kClick;
    // The bounds checked above make both casts to int16_t lossless.
    cmd.click = MouseState{mask, static_cast<int16_t>(*x), static_cast<int16_t>(*y)};
  } else if (verb == "idle" || verb == "wait") {
    const auto n = ParseNumber<uint64_t>(NextWord(rest));
    if (!n || !Trim(rest).empty())
      return Fail(line_no, std::string(verb) + " needs one whole number");
    const uint64_t most = verb == "idle" ? kMaxIdlePasses : kMaxWaitMs;
    // The limit on wait keeps the product in HeadlessBackend::Fill in range: 10^12 ms times 10^6
    // is 10^18 ns, and int64_t ends near 9.2 * 10^18.
    if (*n > most) return Fail(line_no, std::string(verb) + " count above " + std::to_string(most));
    cmd.kind = verb == "idle" ? ScriptCommand::Kind::kIdle : ScriptCommand::Kind::kWait;
    cmd.count = *n;
  } else if (verb == "clock") {
    const auto t = ParseClock(Trim(rest));
    if (!t) return Fail(line_no, "clock needs YYYY-MM-DDTHH:MM:SS from 1900 to 2200");
    cmd.kind = ScriptCommand::Kind::kClock;
    cmd.clock = *t;
  } else if (verb == "snap") {
    const std::string_view path = Trim(rest);
    if (path.empty()) return Fail(line_no, "snap needs a file name");
    cmd.kind = ScriptCommand::Kind::kSnap;
    cmd.path = std::string(path);
  } else {
    return Fail(line_no, "unknown command '" + std::string(verb) + "'");
  }
  result.command = std::move(cmd);
  return result;
}

Script::Script(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
  // Count the lines before the current position so that messages name the right line.
  const off_t here = lseek(fd_, 0, SEEK_CUR);
  char buf[4096];
  for (off_t pos = 0; pos < here;) {
    const ssize_t n =
        pread(fd_, buf, static_cast<size_t>(std::min<off_t>(sizeof buf, here - pos)), pos);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) line_no_ += buf[i] == '\n';
    pos += n;
  }
}

Script::~Script() {
  close(fd_);
}

std::string Script::Validate() const {
  off_t pos = lseek(fd_, 0, SEEK_CUR);
  int line_no = line_no_;
  std::string line;
  char buf[4096];
  bool pending = false;
  for (;;) {
    const ssize_t n = pread(fd_, buf, sizeof buf, pos);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pos += n;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] != '\n') {
        // Tested before the character is added, so a line of exactly kMaxScriptLine characters
        // passes. The number is one up because line_no counts finished lines only.
        if (line.size() == kMaxScriptLine) {
          return "script " + name_ + " line " + std::to_string(line_no + 1) + ": longer than " +
                 std::to_string(kMaxScriptLine) + " characters";
        }
        line.push_back(buf[i]);
        pending = true;
        continue;
      }
      const ScriptParse p = ParseScriptLine(line, ++line_no);
      if (!p.error.empty()) return "script " + name_ + " " + p.error;
      line.clear();
      pending = false;
    }
  }
  // The last line may lack its newline, and the loop above checks a line only on meeting one.
  if (pending) {
    const ScriptParse p = ParseScriptLine(line, ++line_no);
    if (!p.error.empty()) return "script " + name_ + " " + p.error;
  }
  return {};
}

bool Script::ReadLine(std::string& line) {
  // Read in blocks from the shared offset, then set the offset right after this line, so
  // that a child program reads on from there.
  line.clear();
  const off_t start = lseek(fd_, 0, SEEK_CUR);
  if (start < 0) return false;
  char buf[4096];
  off_t pos = start;
  for (;;) {
    const ssize_t n = pread(fd_, buf, sizeof buf, pos);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A last line without a newline still counts: the offset moved past start, so this call
      // returns true, and the next one finds nothing more and returns false.
      lseek(fd_, pos, SEEK_SET);
      return pos > start;
    }
    const char* end = static_cast<const char*>(std::memchr(buf, '\n', static_cast<size_t>(n)));
    const size_t take = end != nullptr ? static_cast<size_t>(end - buf) : static_cast<size_t>(n);
    // Characters past the limit are dropped, but pos still moves over them, so the offset ends up
    // behind the real end of the line.
    if (line.size() < kMaxScriptLine)
      line.append(buf, std::min(take, kMaxScriptLine - line.size()));
    pos += static_cast<off_t>(take);
    if (end != nullptr) {
      // The block may hold later lines too, so the offset goes just past this newline: for a line
      // of 6 characters starting at 0, pos is 6 and the offset becomes 7.
      lseek(fd_, pos + 1, SEEK_SET);
      return true;
    }
  }
}

std::optional<ScriptCommand> Script::Next() {
  std::string line;
  while (ReadLine(line)) {
    const ScriptParse p = ParseScriptLine(line, ++line_no_);
    if (p.blank) continue;
    // The offset already stands behind the bad line, so another call would play on from there;
    // Fill prevents that by setting ended_ at the first nullopt.
    if (!p.command) return std::nullopt;
    return p.command;
  }
  return std::nullopt;
}

}  // namespace pw::platform
