// The script that drives a headless program: one command a line.
//   key NAME | type TEXT | click X Y [left|right|both] | idle N | wait MS
//   clock YYYY-MM-DDTHH:MM:SS | snap FILE.png | # comment
// The script is read straight from its file descriptor, a line at a time, so that a program
// started by a scripted program (which inherits the descriptor) reads on from where its
// parent stopped, and the parent goes on after the child's last line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace pw::platform {

struct ScriptCommand {
  enum class Kind { kKeys, kClick, kIdle, kWait, kClock, kSnap };
  Kind kind = Kind::kKeys;
  int line = 0;
  std::vector<KeyStroke> keys;  // key and type
  MouseState click;
  uint64_t count = 0;  // idle passes or wait milliseconds
  DateTime clock;
  std::string path;
};

struct ScriptParse {
  bool blank = false;  // an empty line or a comment
  std::optional<ScriptCommand> command;
  std::string error;  // set when the line is bad
};

ScriptParse ParseScriptLine(std::string_view text, int line_no);

// "YYYY-MM-DDTHH:MM:SS" to a date and time; nullopt when malformed, not a real moment, or
// outside the years 1900 to 2200 that the headless clock keeps.
std::optional<DateTime> ParseClock(std::string_view text);
inline constexpr const char* kLatestClock = "2200-12-31T23:59:59";

// The longest script line; a longer one is a fault of the script.
inline constexpr size_t kMaxScriptLine = 65536;
// The largest counts of idle and wait.
inline constexpr uint64_t kMaxIdlePasses = 1'000'000'000;
inline constexpr uint64_t kMaxWaitMs = 1'000'000'000'000;

class Script {
 public:
  // Takes ownership of `fd`, positioned at the next line to play.
  Script(int fd, std::string name);
  ~Script();
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  // Checks every line from the current position on; the first fault as
  // "script NAME line N: ...", or an empty text when all lines are good.
  std::string Validate() const;

  // The next command, skipping blanks and comments; nullopt at the end of the script.
  // A bad line met here (the file changed under us) also ends the script.
  std::optional<ScriptCommand> Next();

  int fd() const { return fd_; }

 private:
  bool ReadLine(std::string& line);

  int fd_;
  std::string name_;
  int line_no_ = 0;  // lines read so far, counted from the start of the file
};

}  // namespace pw::platform
