// An open file of the system, owned by one object and closed when that object goes, and the
// calls that open and read one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pw::platform {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int get() const { return fd_; }
  // Hands the descriptor over to the caller, who closes it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the file held (errno stays as it was) and holds `fd` instead.
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

enum class Access { kRead, kWrite, kReadWrite };

// platform/file_io.h's OpenRegularFile and OpenDataFile, holding what they open; not open with
// errno set when they fail.
FileDescriptor OpenRegularFile(const std::string& path, Access access);
FileDescriptor OpenDataFile(const std::string& path, Access access);

// Opens a FIFO or a device to write into as it stands, through the file layer's writing seam.
FileDescriptor OpenStreamForWriting(const std::string& path);

// Reads up to `out.size()` bytes from the file position, once more when a signal cuts the
// read short; the number read (0 at the end), or nullopt with errno set.
std::optional<size_t> ReadSome(const FileDescriptor& fd, std::span<uint8_t> out);

// Reads up to `out.size()` bytes at `offset`, stopping only at the file's end; the number
// read, or nullopt with errno set.
std::optional<size_t> ReadAt(const FileDescriptor& fd, std::span<uint8_t> out, int64_t offset);

// Where the next stretch of data from `offset` on begins and where it ends (a sparse file's
// holes lie between such stretches). nullopt with errno ENXIO when only a hole follows, or
// with another errno when the file system cannot tell.
struct DataStretch {
  int64_t from = 0;
  int64_t to = 0;  // `from` when the end cannot be told
};
std::optional<DataStretch> NextData(const FileDescriptor& fd, int64_t offset);

// Whether the program's standard input is a terminal.
bool StandardInputIsTerminal();

}  // namespace pw::platform
