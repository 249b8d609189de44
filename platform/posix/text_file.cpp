/*
 * Reads a whole text file up to a byte limit, or replaces one through NewFile; both look the name
 * up with FindFile, and a failed read throws.
 */
#include "platform/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/file_io.h"

namespace pw::platform {

void ReplaceTextFile(const std::string& name, std::string_view content) {
  NewFile file(FindFile(name));
  file.Write(content);
  file.Replace();
}

std::string ReadTextFile(const std::string& name) {
  return ReadTextFile(name, kTextFileMaxBytes);
}

std::string ReadTextFile(const std::string& name, size_t max_bytes) {
  const int fd = OpenDataFile(FindFile(name), O_RDONLY);
  if (fd < 0) ThrowRuntimeError(errno == EISDIR ? EACCES : errno);
  std::string text;
  const bool read = ReadBounded(fd, text, max_bytes);
  // Saved before close(), which may change errno; a directory (EISDIR) is reported as EACCES.
  const int err = errno;
  close(fd);
  if (!read) ThrowRuntimeError(err == EISDIR ? EACCES : err);
  return text;
}

}  // namespace pw::platform
