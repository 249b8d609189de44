// A data file of fixed-size records in the current directory, opened for one screen operation
// and closed again, read and written one record a call at the record's place. Reads and counts
// that fail leave a DOS error number pending for the caller to test; a write or an append that
// fails ends the program with the run-time error, as does a failed size query after an open.
// Every write goes through a journal beside the file (platform/file_io.h), so that a crash or
// a failing disk leaves each record old or new, never torn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_descriptor.h"

namespace pw::platform {

class RecordFile {
 public:
  explicit RecordFile(size_t record_size) : record_size_(record_size) {}
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens the existing file `name` (matched case-blind) for reading and writing; never
  // creates it. A failed open is not reported: the pending status is cleared, and the
  // operations that follow fail. A file already open is closed first. Only a regular file
  // opens; a write that a crash interrupted is finished first. Opened with Access::kRead, the
  // file is only read: an unfinished write is left for a program that writes to finish, and a
  // file the user may only read opens.
  void Open(const std::string& name, Access access = Access::kReadWrite);
  bool IsOpen() const { return fd_.IsOpen(); }

  // Whole records in the file (a trailing part of a record is not one); nullopt when the
  // file is not open or its size cannot be had, with the error pending.
  std::optional<int32_t> Count();

  // Reads record n into `out` (record_size bytes). On failure (not open, no complete record
  // n) `out` keeps its content, the error is pending and false is returned.
  bool Read(int32_t n, std::span<uint8_t> out);

  // Reads the first out.size() bytes of record n (at most the record's size) as Read reads
  // the whole, so that a loop looking at the start of each of many records copies no more.
  bool ReadStart(int32_t n, std::span<uint8_t> out);

  // Writes record n; n equal to the record count appends. Throws RuntimeError when
  // the file is not open, n lies beyond the end or the write fails.
  void Write(int32_t n, std::span<const uint8_t> record);

  // Writes a new last record after the whole records. Throws RuntimeError when the
  // file is not open or the write fails; the file is then cut back to its whole records, so
  // that no part of the record stays.
  void Append(std::span<const uint8_t> record);

  // The first record from n on that may hold anything but zero bytes: records lying wholly in
  // a hole of a sparse file are all zero and are passed over. n itself when that cannot be
  // told; INT32_MAX when no data follows.
  int32_t NextDataRecord(int32_t n);

  // Closes the file; closing a file that is not open leaves "file not open" pending.
  void Close();

  // The pending DOS error number (0 = none), cleared by asking.
  int IoResult();

 private:
  void Fail(int code);

  // Record n as read ahead, reading its block when it is not held; null with the failure
  // pending.
  const uint8_t* Held(int32_t n);

  void Forget() {
    ahead_length_ = 0;
    data_from_ = data_to_ = -1;
  }

  size_t record_size_;
  // Records read ahead while the file is open, so that a loop over the records costs one
  // read per block rather than one per record; any write or close forgets them.
  std::vector<uint8_t> ahead_;
  int64_t ahead_start_ = 0;
  size_t ahead_length_ = 0;
  // A stretch of the file known to hold data, from the last look for holes.
  int64_t data_from_ = -1;
  int64_t data_to_ = -1;
  FileDescriptor fd_;
  std::string path_;
  int pending_ = 0;
};

// A record file of `Record`s, each read into and written from a record buffer the caller
// keeps. `Record` has kSize, ToBytes and FromBytes, its bytes as they lie in the file.
template <typename Record>
class RecordFileOf : public RecordFile {
 public:
  RecordFileOf() : RecordFile(Record::kSize) {}

  // Sets `count` to the whole records in the file; on failure it keeps its value and the
  // failure is pending.
  void CountInto(int32_t& count) {
    if (const auto records = Count()) count = *records;
  }
  // Reads record n into `buffer`; on failure `buffer` is unchanged and the failure is pending.
  void ReadInto(int32_t n, Record& buffer) {
    std::array<uint8_t, Record::kSize> bytes;
    if (Read(n, bytes)) buffer.FromBytes(bytes);
  }
  // Write and Append of `buffer`.
  void WriteFrom(int32_t n, const Record& buffer) { Write(n, BytesOf(buffer)); }
  void AppendFrom(const Record& buffer) { Append(BytesOf(buffer)); }

 private:
  static std::array<uint8_t, Record::kSize> BytesOf(const Record& buffer) {
    std::array<uint8_t, Record::kSize> bytes;
    buffer.ToBytes(bytes);
    return bytes;
  }
};

}  // namespace pw::platform
