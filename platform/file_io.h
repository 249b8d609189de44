// The file calls under every data file the suite writes, so that no input and no failing disk
// loses what the user stored:
// - a file written whole is made under a fresh unique name beside it (exclusive creation, so
//   nothing already standing at that name is followed or truncated), synced, renamed into
//   place, and the folder synced after it;
// - a record written in place goes through a journal beside its file first, so that a crash
//   or a failing disk leaves the record old or new, never torn (the next open finishes it);
// - data files are read only when they are regular files, never a FIFO or a device, and never
//   beyond a bound;
// - a data file that is a symbolic link is followed only when the link and the file it leads
//   to belong to the user running the program and that file is a regular one; then every
//   change (a record in place, an append, a whole-file rewrite) goes to that file and the
//   link stays. Any other link is a file that cannot be opened.
//
// What the suite makes is the user's alone, whatever the umask: a new file gets mode 0600 and
// a new folder 0700 (platform/folders.h); a file written whole over another keeps the mode the
// old one had, so that a file the user opened to others stays open to them.
//
// Every writing call (an open for writing, a write, an fsync, a rename or the close of a file
// opened for writing) passes one seam: with PLANWICK_FAULT="PROGRAM:N:ERROR" in the environment
// (ERROR one of ENOSPC, EIO, EROFS), the Nth such call of the program named PROGRAM fails with
// that error, and "fault injected: CALL N (ERROR)" goes to stderr; with KILL for ERROR the
// program is killed right before the call instead, as a crash there would end it. With N 0
// nothing fails and each call is named on stderr as "fault point N CALL PATH". Tests walk N to
// show that a program stands a failure at every point. Unset, the calls are the plain ones.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace pw::platform {

// Starts the seam's count again, for a test that arms it more than once in one process.
void ResetFaultCount();

// The mode of a file the suite makes.
inline constexpr mode_t kPrivateFileMode = 0600;

// The seam's calls. Each returns what the system call returns (-1 with errno set on failure).
int OpenForWriting(const std::string& path, int flags, mode_t mode = kPrivateFileMode);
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

// The file a data file's name stands for: `path` itself when it is no symbolic link (or
// nothing stands there yet), else the regular file its links lead to when every link on the
// way and that file belong to the user running the program (at most 8 links). False with
// errno EACCES for any other link.
bool ResolveDataFile(const std::string& path, std::string& target);

// OpenRegularFile for a data file: a link is followed only as ResolveDataFile allows.
int OpenDataFile(const std::string& path, int flags);

// Opens `path` for writing with `flags` (O_WRONLY with O_APPEND or O_TRUNC, ...), making it
// with `mode` whatever the umask when nothing stands there; a file that stands there keeps its
// mode. For what is no data file (a printer that is a file, a log, a picture of the screen): it
// does not pass the seam. -1 with errno set.
int OpenMakingFile(const std::string& path, int flags, mode_t mode = kPrivateFileMode);

// Reads from `fd` until its end or `max_bytes`, whichever comes first; false with errno set.
bool ReadBounded(int fd, std::string& out, size_t max_bytes);

// How far a reader that keeps only the start of each line reads a file through: the data
// bytes read at most (the holes of a sparse file are not counted). A file whose lines are
// not all found within it cannot be read whole.
inline constexpr size_t kPassOverMaxBytes = size_t{64} << 20;

enum class ReadThrough { kWhole, kTooLong, kFailed };

// Feeds the open file `fd` from its start to `take`, a block at a time, until `take` returns
// false or the file ends: kWhole then. A hole of a sparse file reaches `take` as one block of
// zero bytes at most and the rest is passed over unread, which suits a reader that keeps only
// the first bytes of a line. kTooLong when more than `max_bytes` of data would be needed;
// kFailed with errno set when a read fails.
ReadThrough ReadPassingOver(int fd, const std::function<bool(std::string_view)>& take,
                            size_t max_bytes = kPassOverMaxBytes);

// A whole file made beside `path` under a fresh hidden name, then put in its place.
// Unfinished, it is removed again when it goes out of scope.
class NewFile {
 public:
  // What a link standing at `path` means: a data file's name that leads to the user's own
  // file (followed as ResolveDataFile follows it), or a name in a folder that is not ours to
  // read through, such as drive A:, where whatever stands is replaced and never followed.
  enum class AtLink { kFollowOwn, kReplace };

  // Throws RuntimeError when the file cannot be made. When `path` is a link that
  // ResolveDataFile follows, the new file is made beside the file it leads to and replaces
  // that file, keeping the link; any other link gives "access denied". With AtLink::kReplace
  // the new file always takes the place of `path` itself. A file that replaces none gets
  // `mode` whatever the umask; one that replaces another keeps that one's permissions.
  explicit NewFile(std::string path, AtLink at_link = AtLink::kFollowOwn,
                   mode_t mode = kPrivateFileMode);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Throws RuntimeError when the bytes cannot be written.
  void Write(std::span<const uint8_t> data);
  void Write(std::string_view text);
  // Syncs the file and renames it over the file it replaces (whatever stands there is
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

// Writes the record `data` at `offset` of the open file `fd`, whose name is `path`.
//
// A record written over one in the file goes through a journal: ".NAME.pwjournal" beside the
// name first holds the file's identity (device and inode), the offset, the record's old bytes
// and its new ones, so that a crash or a failure part way leaves the record old, or new once
// ReplayJournal has run.
//
// A record that grows the file (an append, at the end or over a part of a record after the
// last whole one) has no journal: an append cut short leaves at most a part of a record after
// the whole ones, which no reader counts and the next append writes over, and a journal
// replayed later could only grow the file by a record the user never saw stored. A failed
// append is cut back to where it began.
//
// False with errno set when it fails; the journal is then removed when the file was not
// touched.
bool JournaledWrite(int fd, const std::string& path, std::span<const uint8_t> data, off_t offset);

// Finishes a write a crash interrupted in the open file `fd` named `path`, whose records are
// `record_size` bytes long. The journal beside `path` is applied only when it is whole, a
// regular file owned by the user running the program and writable by nobody else, made for
// this very file (same device and inode), for one record of `record_size` bytes on a record
// boundary inside the file, and when that record still holds its old bytes, or the old ones
// partly written over with the new (the write the crash cut short). Any other journal is
// removed unapplied and the file stays as it is: a journal never grows a file, nor writes
// over a record that was changed since (a file put back from a backup copy). False with
// errno set when a journal that applies cannot be; the file is then not to be used.
bool ReplayJournal(int fd, const std::string& path, size_t record_size);

// The journal's name beside `path`.
std::string JournalPath(const std::string& path);

}  // namespace pw::platform
