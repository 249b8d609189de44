// The file calls under every data file the suite writes, so that no input and no failing disk
// loses what the user stored:
// - a file written whole is made under a fresh unique name beside it (exclusive creation, so
//   nothing already standing at that name is followed or truncated), synced, renamed into
//   place, and the folder synced after it;
// - a record written in place goes through a journal beside its file first, so that a crash
//   or a failing disk leaves the record old or new, never torn (the next open finishes it);
// - data files are read only when they are regular files, never a FIFO or a device, and never
//   beyond a bound.
//
// Every writing call (an open for writing, a write, an fsync, a rename or the close of a file
// opened for writing) passes one seam: with PLANWICK_FAULT="PROGRAM:N:ERROR" in the environment
// (ERROR one of ENOSPC, EIO, EROFS), the Nth such call of the program named PROGRAM fails with
// that error, and "fault injected: CALL N (ERROR)" goes to stderr; with N 0 nothing fails and
// each call is named on stderr as "fault point N CALL PATH". Tests walk N to show that a
// program stands a failure at every point. Unset, the calls are the plain ones.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pw::platform {

// Starts the seam's count again, for a test that arms it more than once in one process.
void ResetFaultCount();

// The seam's calls. Each returns what the system call returns (-1 with errno set on failure).
int OpenForWriting(const std::string& path, int flags, mode_t mode = 0666);
int SyncFile(int fd);
int RenameFile(const std::string& from, const std::string& to);
int CloseWritten(int fd);
// Writes all of `data` at `offset` (or at the file position when `offset` is -1); false with
// errno set (ENOSPC for a write that makes no progress).
bool WriteFully(int fd, std::span<const uint8_t> data, off_t offset = -1);
bool WriteFully(int fd, std::string_view text, off_t offset = -1);
// Syncs the folder that holds `path`, so that a rename or a new name in it lasts.
int SyncFolderOf(const std::string& path);

// Opens an existing file for reading (O_RDONLY) or reading and writing (O_RDWR) only when it
// is a regular file: a FIFO, a device or a folder fails with EACCES, and opening never waits.
// The open counts as a writing call when O_RDWR is asked.
int OpenRegularFile(const std::string& path, int flags);

// Reads from `fd` until its end or `max_bytes`, whichever comes first; false with errno set.
bool ReadBounded(int fd, std::string& out, size_t max_bytes);

// A whole file made beside `path` under a fresh hidden name, then put in its place.
// Unfinished, it is removed again when it goes out of scope.
class NewFile {
 public:
  // Throws RuntimeError when the file cannot be made.
  explicit NewFile(std::string path);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Throws RuntimeError when the bytes cannot be written.
  void Write(std::span<const uint8_t> data);
  void Write(std::string_view text);
  // Syncs the file and renames it over `path` (whatever stands there, a link included, is
  // replaced, never followed), then syncs the folder. Throws RuntimeError; the old file then
  // stays as it was, unless only the last sync of the folder failed.
  void Replace();
  // As Replace, but when anything stands at `path` already it stays, and RuntimeError with
  // "access denied" is thrown.
  void CreateInPlace();

  const std::string& temp_path() const { return temp_; }

 private:
  void Finish(bool replace);

  std::string path_;
  std::string temp_;
  int fd_ = -1;
};

// Whether `name` (a folder entry's name) is one of the unfinished files NewFile makes; a
// program holding the folder may remove those left by a crash.
bool IsUnfinishedNewFile(std::string_view name);

// Writes `data` at `offset` of the open file `fd`, whose path is `path`, through the journal:
// the record goes to ".NAME.pwjournal" beside the file first, so that a crash or a failure
// part way leaves the file old, or new once ReplayJournal has run. `offset` may be the end of
// the file (an append). False with errno set when it fails; the journal is then removed when
// the file was not touched.
bool JournaledWrite(int fd, const std::string& path, std::span<const uint8_t> data, off_t offset);

// Finishes a write a crash interrupted: when a whole journal stands beside `path`, its record
// is written into the open file `fd` and the journal removed; a journal that is not whole
// (the crash came while it was written) is only removed. False with errno set when the
// journal cannot be applied; the file is then not to be used.
bool ReplayJournal(int fd, const std::string& path);

// The journal's name beside `path`.
std::string JournalPath(const std::string& path);

}  // namespace pw::platform
