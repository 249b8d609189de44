#include "platform/posix/text_log.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/file_io.h"

namespace pw::platform {

FileTextLog::FileTextLog(const std::string& path) {
  if (path.empty()) return;
  // What the screen showed is the user's: a log made here is theirs alone.
  const int fd = OpenMakingFile(path, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  file_ = fdopen(fd, "a");
  if (file_ == nullptr) close(fd);
}

FileTextLog::~FileTextLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void FileTextLog::Line(std::string_view line) {
  if (file_ == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace pw::platform
