// A program that goes on in the background: started from a terminal, it continues in a
// process of a session of its own, which tells its starter in one character how it fared and
// then runs until it is asked to stop.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/file_descriptor.h"

namespace pw::platform {

// The background process's line to the program that started it.
class StarterLine {
 public:
  explicit StarterLine(int fd) : fd_(fd) {}

  // Gives the starter its answer and keeps the line, for a process that ends at once.
  void Tell(char what);
  // Gives the starter its answer once the background process is running: from then on
  // nothing is left of the starter's terminal, standard error included, and the line closes.
  void Started(char what);

 private:
  FileDescriptor fd_;
};

// Starts `background` in a process of its own session, detached from the terminal: standard
// input and output lead nowhere, no descriptor of the starter's stays open but standard
// error. In the starter, waits up to `wait_ms` for the
// background's answer and returns what `answered` makes of it (0 when there was none); in the
// background process, returns what `background` returns. The caller returns either from
// main as its exit code. 1 when no background process can be started.
int StartDaemon(const std::function<int(StarterLine&)>& background,
                const std::function<int(char answer)>& answered, int wait_ms);

// What a background process waits for: a moment of the real clock, or a request to stop
// (SIGTERM or SIGINT, which then no longer end the process; SIGHUP and SIGPIPE are ignored).
class Wakeups {
 public:
  enum class Wake { kTime, kStop, kFailed };

  // Takes the stop requests over from the signals' default; see ok().
  Wakeups();
  bool ok() const { return stops_.IsOpen(); }

  // Waits until the real clock reaches `at_ns` (nanoseconds since 1970) or is set, or until a
  // stop is asked for.
  Wake WaitUntil(int64_t at_ns);

 private:
  FileDescriptor stops_;
  FileDescriptor timer_;
};

}  // namespace pw::platform
