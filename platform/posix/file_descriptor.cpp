/*
 * Wraps POSIX descriptors in an owning type and reads through them. The open functions hand the
 * raw result straight to the wrapper, so a failed open shows as a negative descriptor. Reads retry
 * when a signal interrupts them and return no value on an error.
 */
#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"

namespace pw::platform {
namespace {

int FlagsOf(Access access) {
  switch (access) {
    case Access::kWrite:
      return O_WRONLY;
    case Access::kReadWrite:
      return O_RDWR;
    default:
      return O_RDONLY;
  }
}

}  // namespace

void FileDescriptor::Reset(int fd) {
  if (fd_ >= 0 && fd_ != fd) {
    // close may change errno, which a caller may still want from an earlier failure.
    const int err = errno;
    close(fd_);
    errno = err;
  }
  fd_ = fd;
}

FileDescriptor OpenRegularFile(const std::string& path, Access access) {
  return FileDescriptor(OpenRegularFile(path, FlagsOf(access)));
}

FileDescriptor OpenDataFile(const std::string& path, Access access) {
  return FileDescriptor(OpenDataFile(path, FlagsOf(access)));
}

FileDescriptor OpenStreamForWriting(const std::string& path) {
  return FileDescriptor(OpenForWriting(path, O_WRONLY | O_NOCTTY | O_CLOEXEC));
}

std::optional<size_t> ReadSome(const FileDescriptor& fd, std::span<uint8_t> out) {
  for (;;) {
    const ssize_t n = read(fd.get(), out.data(), out.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    return static_cast<size_t>(n);
  }
}

std::optional<size_t> ReadAt(const FileDescriptor& fd, std::span<uint8_t> out, int64_t offset) {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = pread(fd.get(), out.data() + done, out.size() - done,
                            static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    // End of file gives a short count: 64 bytes asked at offset 80 of a 100-byte file return 20.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

std::optional<DataStretch> NextData(const FileDescriptor& fd, int64_t offset) {
  // lseek moves the descriptor's own position, so a later ReadSome starts from where this leaves
  // it; ReadAt is unaffected.
  const off_t data = lseek(fd.get(), static_cast<off_t>(offset), SEEK_DATA);
  if (data < 0) return std::nullopt;
  const off_t hole = lseek(fd.get(), data, SEEK_HOLE);
  // A failed hole search gives -1, which turns into an empty stretch: data at 4096 yields 4096
  // twice.
  return DataStretch{data, hole > data ? hole : data};
}

bool StandardInputIsTerminal() {
  return isatty(STDIN_FILENO) != 0;
}

}  // namespace pw::platform
