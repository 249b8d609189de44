/*
 * Reads, overwrites and appends fixed-size records by number in one open file. Count, Read, Append
 * and Close store an error code that waits for IoResult, whereas Write throws at once. Read takes
 * a block of records at a time and answers later calls from it. Open, Write, Append and Close
 * therefore call Forget first, so that no later Read is answered from bytes that may be out of
 * date.
 */
#include "notes/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/dos_error.h"
#include "platform/dos_files.h"

namespace pw::notes {
namespace {

// Writes all of `data` at `offset`; false with errno set (ENOSPC for a short write).
bool WriteAt(int fd, std::span<const uint8_t> data, off_t offset) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n =
        pwrite(fd, data.data() + done, data.size() - done, offset + static_cast<off_t>(done));
    // An interrupted call wrote nothing, so the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads up to `out.size()` bytes at `offset`; the number read, or -1 with errno set.
ssize_t ReadAt(int fd, std::span<uint8_t> out, off_t offset) {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n =
        pread(fd, out.data() + done, out.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // End of file: the caller gets the shorter count and decides whether it is enough.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

RecordFile::~RecordFile() {
  if (fd_ >= 0) close(fd_);
}

void RecordFile::Fail(int code) {
  // The first failure is the one the caller sees.
  if (pending_ == 0) pending_ = code;
}

// Fetching clears the code. A later success does not, so an error left unfetched is still reported
// after it, until the next Open.
int RecordFile::IoResult() {
  const int result = pending_;
  pending_ = 0;
  return result;
}

void RecordFile::Open(const std::string& name) {
  Forget();
  if (fd_ >= 0) close(fd_);
  pending_ = 0;
  fd_ = open(platform::FindFile(name).c_str(), O_RDWR | O_CLOEXEC);
  // No error is set here; the next call that needs the file reports kFileNotOpen.
  if (fd_ < 0) return;
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    // Saved first because close may change errno.
    const int err = errno;
    close(fd_);
    fd_ = -1;
    platform::ThrowRuntimeError(err);
  }
}

std::optional<int32_t> RecordFile::Count() {
  if (fd_ < 0) {
    Fail(platform::kFileNotOpen);
    return std::nullopt;
  }
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    Fail(platform::DosErrorFromErrno(errno));
    return std::nullopt;
  }
  // A trailing part of a record is not counted: 4000 bytes in records of 1582 make 2.
  const auto records = static_cast<uint64_t>(st.st_size) / record_size_;
  return static_cast<int32_t>(
      std::min<uint64_t>(records, static_cast<uint64_t>(std::numeric_limits<int32_t>::max())));
}

bool RecordFile::Read(int32_t n, std::span<uint8_t> out) {
  if (fd_ < 0) {
    Fail(platform::kFileNotOpen);
    return false;
  }
  if (n < 0) {
    Fail(platform::kDiskReadError);
    return false;
  }
  const off_t offset = static_cast<off_t>(n) * static_cast<off_t>(record_size_);
  const bool held = ahead_length_ > 0 && offset >= ahead_start_ &&
                    static_cast<size_t>(offset - ahead_start_) + record_size_ <= ahead_length_;
  if (!held) {
    // The block is read aside so that a short read leaves `out` as it was.
    constexpr size_t kAheadBytes = 64 * 1024;
    // Rounded down to whole records: for 1582 bytes that is 41 records, 64862 bytes. A record
    // larger than 64 KiB rounds to 0, and max then makes room for one.
    ahead_.resize(std::max(record_size_, kAheadBytes / record_size_ * record_size_));
    // The read overwrites the block, so if it fails the old start and length must not still
    // describe it.
    Forget();
    const ssize_t got = ReadAt(fd_, ahead_, offset);
    if (got < 0) {
      Fail(platform::DosErrorFromErrno(errno));
      return false;
    }
    if (static_cast<size_t>(got) < record_size_) {
      Fail(platform::kDiskReadError);
      return false;
    }
    ahead_start_ = offset;
    ahead_length_ = static_cast<size_t>(got);
  }
  std::memcpy(out.data(), ahead_.data() + (offset - ahead_start_), record_size_);
  return true;
}

void RecordFile::Write(int32_t n, std::span<const uint8_t> record) {
  Forget();
  if (fd_ < 0) throw platform::RuntimeError{platform::kFileNotOpen};
  struct stat st {};
  if (fstat(fd_, &st) != 0) platform::ThrowRuntimeError(errno);
  const auto count = static_cast<uint64_t>(st.st_size) / record_size_;
  // A number equal to the count is allowed and lengthens the file by one record; a higher one
  // would leave a gap. With 3 records, 3 is written and 4 throws.
  if (n < 0 || static_cast<uint64_t>(n) > count) {
    throw platform::RuntimeError{platform::kDiskReadError};
  }
  if (!WriteAt(fd_, record.first(record_size_),
               static_cast<off_t>(n) * static_cast<off_t>(record_size_))) {
    platform::ThrowRuntimeError(errno);
  }
}

void RecordFile::Append(std::span<const uint8_t> record) {
  Forget();
  if (fd_ < 0) {
    Fail(platform::kFileNotOpen);
    return;
  }
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    Fail(platform::DosErrorFromErrno(errno));
    return;
  }
  // After the last whole record: a trailing part of a record is written over.
  const off_t end = st.st_size - st.st_size % static_cast<off_t>(record_size_);
  // In a file of 4000 bytes with records of 1582, the new record goes to 3164 and becomes number
  // 2.
  if (!WriteAt(fd_, record.first(record_size_), end)) Fail(platform::DosErrorFromErrno(errno));
}

void RecordFile::Close() {
  Forget();
  if (fd_ < 0) {
    Fail(platform::kFileNotOpen);
    return;
  }
  close(fd_);
  fd_ = -1;
}

}  // namespace pw::notes
