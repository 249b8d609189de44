#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/file_io.h"

namespace pw::platform {

void RecordFile::Fail(int code) {
  // The first failure is the one the caller sees.
  if (pending_ == 0) pending_ = code;
}

int RecordFile::IoResult() {
  const int result = pending_;
  pending_ = 0;
  return result;
}

void RecordFile::Open(const std::string& name, Access access) {
  Forget();
  fd_.Reset();
  pending_ = 0;
  // Only a regular file is a data file: a FIFO or a device of that name does not open, nor
  // does a link the file layer does not follow. A write a crash interrupted is finished
  // first; when that fails the file does not open.
  const std::string path = FindFile(name);
  fd_ = OpenDataFile(path, access);
  if (!fd_.IsOpen()) return;
  if (access != Access::kRead && !ReplayJournal(fd_.get(), path, record_size_)) {
    fd_.Reset();
    return;
  }
  path_ = path;
  struct stat st {};
  if (fstat(fd_.get(), &st) != 0) {
    const int err = errno;
    fd_.Reset();
    ThrowRuntimeError(err);
  }
}

std::optional<int32_t> RecordFile::Count() {
  if (!fd_.IsOpen()) {
    Fail(kFileNotOpen);
    return std::nullopt;
  }
  struct stat st {};
  if (fstat(fd_.get(), &st) != 0) {
    Fail(DosErrorFromErrno(errno));
    return std::nullopt;
  }
  const auto records = static_cast<uint64_t>(st.st_size) / record_size_;
  return static_cast<int32_t>(
      std::min<uint64_t>(records, static_cast<uint64_t>(std::numeric_limits<int32_t>::max())));
}

const uint8_t* RecordFile::Held(int32_t n) {
  if (!fd_.IsOpen()) {
    Fail(kFileNotOpen);
    return nullptr;
  }
  if (n < 0) {
    Fail(kDiskReadError);
    return nullptr;
  }
  const off_t offset = static_cast<off_t>(n) * static_cast<off_t>(record_size_);
  const bool held = ahead_length_ > 0 && offset >= ahead_start_ &&
                    static_cast<size_t>(offset - ahead_start_) + record_size_ <= ahead_length_;
  if (!held) {
    // The block is read aside so that a short read leaves the caller's buffer as it was. What
    // is known of the file's holes stays: only a write changes them.
    constexpr size_t kAheadBytes = 64 * 1024;
    ahead_.resize(std::max(record_size_, kAheadBytes / record_size_ * record_size_));
    ahead_length_ = 0;
    // The block is aligned to whole blocks of records, so that loops running backward are
    // served from it as well as loops running forward.
    const off_t block_records = static_cast<off_t>(ahead_.size() / record_size_);
    const off_t block_start =
        static_cast<off_t>(n) / block_records * block_records * static_cast<off_t>(record_size_);
    const std::optional<size_t> got = ReadAt(fd_, ahead_, block_start);
    if (!got) {
      Fail(DosErrorFromErrno(errno));
      return nullptr;
    }
    if (*got < static_cast<size_t>(offset - block_start) + record_size_) {
      Fail(kDiskReadError);
      return nullptr;
    }
    ahead_start_ = block_start;
    ahead_length_ = *got;
  }
  return ahead_.data() + (offset - ahead_start_);
}

bool RecordFile::Read(int32_t n, std::span<uint8_t> out) {
  const uint8_t* record = Held(n);
  if (record == nullptr) return false;
  std::memcpy(out.data(), record, record_size_);
  return true;
}

bool RecordFile::ReadStart(int32_t n, std::span<uint8_t> out) {
  const uint8_t* record = Held(n);
  if (record == nullptr) return false;
  std::memcpy(out.data(), record, std::min(out.size(), record_size_));
  return true;
}

void RecordFile::Write(int32_t n, std::span<const uint8_t> record) {
  Forget();
  if (!fd_.IsOpen()) throw RuntimeError{kFileNotOpen};
  struct stat st {};
  if (fstat(fd_.get(), &st) != 0) ThrowRuntimeError(errno);
  const auto count = static_cast<uint64_t>(st.st_size) / record_size_;
  if (n < 0 || static_cast<uint64_t>(n) > count) {
    throw RuntimeError{kDiskReadError};
  }
  if (!JournaledWrite(fd_.get(), path_, record.first(record_size_),
                      static_cast<off_t>(n) * static_cast<off_t>(record_size_))) {
    ThrowRuntimeError(errno);
  }
}

void RecordFile::Append(std::span<const uint8_t> record) {
  Forget();
  if (!fd_.IsOpen()) throw RuntimeError{kFileNotOpen};
  struct stat st {};
  if (fstat(fd_.get(), &st) != 0) ThrowRuntimeError(errno);
  // After the last whole record: a trailing part of a record is written over, and a failed
  // append cuts the file back to its whole records.
  const off_t end = st.st_size - st.st_size % static_cast<off_t>(record_size_);
  if (!JournaledWrite(fd_.get(), path_, record.first(record_size_), end)) ThrowRuntimeError(errno);
}

int32_t RecordFile::NextDataRecord(int32_t n) {
  if (!fd_.IsOpen() || n < 0) return n;
  const off_t at = static_cast<off_t>(n) * static_cast<off_t>(record_size_);
  if (at >= data_from_ && at < data_to_) return n;
  const off_t data = lseek(fd_.get(), at, SEEK_DATA);
  if (data < 0) {
    // Nothing but a hole up to the end: no record from n on holds data.
    return errno == ENXIO ? std::numeric_limits<int32_t>::max() : n;
  }
  const off_t hole = lseek(fd_.get(), data, SEEK_HOLE);
  if (hole > data) {
    data_from_ = data;
    data_to_ = hole;
  }
  const off_t record = data / static_cast<off_t>(record_size_);
  return static_cast<int32_t>(
      std::min<off_t>(std::max<off_t>(record, n), std::numeric_limits<int32_t>::max()));
}

void RecordFile::Close() {
  Forget();
  if (!fd_.IsOpen()) {
    Fail(kFileNotOpen);
    return;
  }
  CloseWritten(fd_.Release());
}

}  // namespace pw::platform
