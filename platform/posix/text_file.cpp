#include "platform/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/dos_files.h"

namespace pw::platform {

void ReplaceTextFile(const std::string& name, std::string_view content) {
  const std::string path = FindFile(name);
  const std::string temp = path + ".new";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) ThrowRuntimeError(errno);
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      close(fd);
      unlink(temp.c_str());
      ThrowRuntimeError(err);
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0 || close(fd) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    ThrowRuntimeError(err);
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    ThrowRuntimeError(err);
  }
}

std::string ReadTextFile(const std::string& name) {
  const std::string path = FindFile(name);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowRuntimeError(errno);
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      close(fd);
      ThrowRuntimeError(err == EISDIR ? EACCES : err);
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

}  // namespace pw::platform
