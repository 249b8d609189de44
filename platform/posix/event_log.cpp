/*
 * Sends event lines either to a file, when the configuration names one, or to the system log under
 * the caller's ident.
 */
#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <string>

#include "platform/configuration.h"
#include "platform/desktop_notice.h"
#include "platform/file_io.h"

namespace pw::platform {

namespace {

class SystemLog : public EventLog {
 public:
  // openlog keeps the pointer rather than a copy, so ident must outlive this object.
  explicit SystemLog(const char* ident) { openlog(ident, LOG_PID, LOG_USER); }
  ~SystemLog() override { closelog(); }
  void Line(std::string_view text, bool warning) override {
    // The view need not end in a zero byte, so its length goes in as the precision.
    syslog(warning ? LOG_WARNING : LOG_NOTICE, "%.*s", static_cast<int>(text.size()), text.data());
  }
};

class FileLog : public EventLog {
 public:
  explicit FileLog(std::string path) : path_(std::move(path)) {}
  void Line(std::string_view text, bool) override {
    // Opened for each line, so the file can be moved away between lines.
    const int fd = OpenMakingFile(path_, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    // Joined first so that a single appending write carries text and newline together.
    const std::string line = std::string(text) + "\n";
    (void)!write(fd, line.data(), line.size());
    close(fd);
  }

 private:
  std::string path_;
};

}  // namespace

std::unique_ptr<EventLog> OpenEventLog(const char* ident, const Configuration& config) {
  if (!config.syslog.empty()) return std::make_unique<FileLog>(config.syslog);
  return std::make_unique<SystemLog>(ident);
}

}  // namespace pw::platform
