/*
 * Creates a text file when its name is free, and appends text to a file so that a failed write is
 * undone as far as possible. Both functions look the name up with FindFile and report failure
 * through ThrowRuntimeError.
 */
#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/file_io.h"

namespace pw::platform {

void CreateTextFileIfMissing(const std::string& name, std::string_view content) {
  const std::string path = FindFile(name);
  struct stat st {};
  // lstat looks at the link itself, so a link whose target is gone counts as present and is left
  // alone.
  if (lstat(path.c_str(), &st) == 0) return;
  if (errno != ENOENT) ThrowRuntimeError(errno);
  NewFile file(path);
  file.Write(content);
  file.CreateInPlace();
}

void AppendTextFile(const std::string& name, std::string_view text) {
  // A link is followed as for any data file, to its target.
  const std::string named = FindFile(name);
  std::string path;
  if (!ResolveDataFile(named, path)) ThrowRuntimeError(errno);
  const bool linked = path != named;
  // Never waits on a FIFO that nobody reads; only a regular file is written to.
  const int fd = OpenForWriting(
      path, O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | (linked ? O_NOFOLLOW : 0));
  // ENXIO comes from a FIFO without a reader, ELOOP from a link found where the resolved target
  // should be.
  if (fd < 0) ThrowRuntimeError(errno == ENXIO || errno == ELOOP ? EACCES : errno);
  struct stat before {};
  int err = 0;
  if (fstat(fd, &before) != 0) {
    err = errno;
  } else if (!S_ISREG(before.st_mode) || (linked && before.st_uid != geteuid())) {
    err = EACCES;
  } else if (!WriteFully(fd, text) || SyncFile(fd) != 0) {
    // Kept before the calls below can change errno; a partly written text is then cut back to the
    // old size.
    err = errno;
    struct stat after {};
    if (fstat(fd, &after) == 0 && after.st_size > before.st_size) {
      (void)!ftruncate(fd, before.st_size);
    }
  }
  if (CloseWritten(fd) != 0 && err == 0) err = errno;
  if (err != 0) ThrowRuntimeError(err);
}

}  // namespace pw::platform
