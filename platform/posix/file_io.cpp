#include "platform/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_error.h"
#include "platform/folder_lock.h"
#include "platform/posix/write_all.h"

namespace pw::platform {
namespace {

// The fault seam. Its count belongs to the process, like errno: the file calls have no
// context to keep it in, and it only runs when a test asks for it.
struct FaultSeam {
  std::string armed;  // the variable's text the count belongs to
  long count = 0;
};

FaultSeam& Seam() {
  static FaultSeam seam;
  return seam;
}

int ErrorNamed(std::string_view name) {
  if (name == "ENOSPC") return ENOSPC;
  if (name == "EIO") return EIO;
  if (name == "EROFS") return EROFS;
  return 0;
}

// What a writing call acts on, for the seam's list of points: a path, or an open descriptor's.
std::string Subject(const char* path, int fd) {
  if (path != nullptr) return path;
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : "?";
}

// False (with errno set) when this writing call is the one the seam fails. With N 0 nothing
// fails and every call is named on stderr ("fault point N CALL PATH"), so that a test can
// list the points of an operation before it walks them.
bool PassSeam(const char* call, const char* path, int fd = -1) {
  const char* text = std::getenv("PLANWICK_FAULT");
  if (text == nullptr || *text == '\0') return true;
  FaultSeam& seam = Seam();
  if (seam.armed != text) {
    seam.armed = text;
    seam.count = 0;
  }
  const std::string_view spec = text;
  const size_t colon1 = spec.find(':');
  const size_t colon2 = colon1 == std::string_view::npos ? colon1 : spec.find(':', colon1 + 1);
  if (colon2 == std::string_view::npos) return true;
  if (spec.substr(0, colon1) != program_invocation_short_name) return true;
  const long n = std::atol(std::string(spec.substr(colon1 + 1, colon2 - colon1 - 1)).c_str());
  const std::string_view error_name = spec.substr(colon2 + 1);
  const int error = ErrorNamed(error_name);
  ++seam.count;
  std::string note;
  if (n == 0) {
    note =
        "fault point " + std::to_string(seam.count) + " " + call + " " + Subject(path, fd) + "\n";
  } else if (seam.count == n && (error != 0 || error_name == "KILL")) {
    note = "fault injected: " + std::string(call) + " " + std::to_string(n) + " (" +
           std::string(error_name) + ")\n";
  }
  if (!note.empty()) {
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, note.data(), note.size());
  }
  // A crash or a power cut right before this call.
  if (n != 0 && seam.count == n && error_name == "KILL") raise(SIGKILL);
  if (n == 0 || seam.count != n || error == 0) return true;
  errno = error;
  return false;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Beside(const std::string& path, const std::string& name) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

constexpr std::string_view kUnfinishedSuffix = ".pwtmp";

// Makes a file under a fresh name ".BASE.XXXXXXXX.pwtmp" beside `path`, with `mode` whatever
// the umask; -1 with errno set.
int CreateUnique(const std::string& path, std::string& temp, mode_t mode) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::array<uint8_t, 8> random{};
    if (getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
      for (size_t i = 0; i < random.size(); ++i)
        random[i] = static_cast<uint8_t>(getpid() + attempt * 7 + static_cast<int>(i) * 13);
    }
    std::string tag;
    for (const uint8_t r : random) tag.push_back(kLetters[r % (sizeof kLetters - 1)]);
    temp = Beside(path, "." + BaseOf(path) + "." + tag + std::string(kUnfinishedSuffix));
    const int fd = OpenForWriting(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) fchmod(fd, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The journal's layout: magic, the file's device and inode, the record's offset and length,
// a checksum of all that follows the magic, then the record's old bytes and its new ones.
constexpr std::array<char, 4> kJournalMagic = {'P', 'W', 'J', '2'};
constexpr size_t kJournalHeader = 4 + 8 + 8 + 8 + 4 + 8;
constexpr size_t kJournalCheckAt = kJournalHeader - 8;
constexpr size_t kJournalMaxRecord = 64 * 1024;
// Pieces of a record that a crash may leave written or not each on its own (disk sectors).
constexpr off_t kTornPiece = 512;

void PutLE(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

uint64_t GetLE(std::string_view in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = value << 8 | static_cast<uint8_t>(in[at + static_cast<size_t>(i)]);
  return value;
}

uint64_t Fnv1a(std::string_view a, std::string_view b) {
  uint64_t h = 14695981039346656037ull;
  for (const std::string_view part : {a, b}) {
    for (const char c : part) {
      h ^= static_cast<uint8_t>(c);
      h *= 1099511628211ull;
    }
  }
  return h;
}

// Reads exactly `out.size()` bytes at `offset`; false with errno set (EIO for a short file).
bool ReadAt(int fd, std::span<char> out, off_t offset) {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n =
        pread(fd, out.data() + done, out.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Whether `now`, the record at `offset`, is what a write of `to` over `from` may leave when it
// is cut short: each disk sector's piece of it the new bytes up to some point and the old ones
// after it (old, new, or torn in between). A record changed in any other way was not.
bool WriteCutShort(std::string_view now, std::string_view from, std::string_view to, off_t offset) {
  size_t at = 0;
  while (at < now.size()) {
    const off_t in_piece = kTornPiece - (offset + static_cast<off_t>(at)) % kTornPiece;
    const size_t end = std::min(now.size(), at + static_cast<size_t>(in_piece));
    size_t i = at;
    while (i < end && now[i] == to[i]) ++i;
    while (i < end && now[i] == from[i]) ++i;
    if (i != end) return false;
    at = end;
  }
  return true;
}

uid_t User() {
  return geteuid();
}

}  // namespace

void ResetFaultCount() {
  Seam().armed.clear();
  Seam().count = 0;
}

int OpenForWriting(const std::string& path, int flags, mode_t mode) {
  if (!PassSeam("open", path.c_str())) return -1;
  return open(path.c_str(), flags, mode);
}

int SyncFile(int fd) {
  if (!PassSeam("fsync", nullptr, fd)) return -1;
  return fsync(fd);
}

int RenameFile(const std::string& from, const std::string& to) {
  if (!PassSeam("rename", to.c_str())) return -1;
  return rename(from.c_str(), to.c_str());
}

int CloseWritten(int fd) {
  if (!PassSeam("close", nullptr, fd)) {
    const int err = errno;
    close(fd);
    errno = err;
    return -1;
  }
  return close(fd);
}

int OpenMakingFile(const std::string& path, int flags, mode_t mode) {
  flags &= ~(O_CREAT | O_EXCL);
  // Made here when nothing stands there, else opened as it is; a name that comes and goes
  // between the two is tried again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
    if (fd >= 0) {
      fchmod(fd, mode);
      return fd;
    }
    if (errno != EEXIST) return -1;
    fd = open(path.c_str(), flags);
    if (fd >= 0 || errno != ENOENT) return fd;
  }
  return -1;
}

bool WriteAll(int fd, std::span<const uint8_t> data, off_t offset, int wait_ms,
              const std::function<bool()>& before_each) {
  size_t done = 0;
  while (done < data.size()) {
    if (before_each && !before_each()) return false;
    const ssize_t n = offset < 0 ? write(fd, data.data() + done, data.size() - done)
                                 : pwrite(fd, data.data() + done, data.size() - done,
                                          offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && wait_ms > 0) {
      pollfd ready{fd, POLLOUT, 0};
      if (poll(&ready, 1, wait_ms) <= 0) return false;
      continue;
    }
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteFully(int fd, std::span<const uint8_t> data, off_t offset) {
  return WriteAll(fd, data, offset, 0, [fd] { return PassSeam("write", nullptr, fd); });
}

bool WriteFully(int fd, std::string_view text, off_t offset) {
  return WriteFully(
      fd, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
      offset);
}

int SyncFolderOf(const std::string& path) {
  const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  const int result = SyncFile(dir);
  const int err = errno;
  close(dir);
  errno = err;
  return result;
}

namespace {

// Opens `path` when it is a regular file; `no_link` refuses a link at its last step and
// `owner` (when not -1) a file of another owner.
int OpenRegular(const std::string& path, int flags, bool no_link, uid_t owner) {
  // A FIFO would block the open and a device may act on it: look before opening, and check
  // again what was opened.
  struct stat st {};
  if ((no_link ? lstat(path.c_str(), &st) : stat(path.c_str(), &st)) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = EACCES;
    return -1;
  }
  const int access = flags & O_ACCMODE;
  const int open_flags = access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (no_link ? O_NOFOLLOW : 0);
  const int fd =
      access == O_RDONLY ? open(path.c_str(), open_flags) : OpenForWriting(path, open_flags);
  if (fd < 0) {
    if (errno == ELOOP) errno = EACCES;
    return -1;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      (owner != static_cast<uid_t>(-1) && st.st_uid != owner)) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags) {
  return OpenRegular(path, flags, false, static_cast<uid_t>(-1));
}

bool ResolveDataFile(const std::string& path, std::string& target) {
  constexpr int kMostLinks = 8;
  target = path;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0) {
      // Nothing there yet is a new file under the name; a link to nothing is refused.
      if (links == 0) return true;
      errno = EACCES;
      return false;
    }
    if (!S_ISLNK(st.st_mode)) {
      if (links == 0 || (S_ISREG(st.st_mode) && st.st_uid == User())) return true;
      errno = EACCES;
      return false;
    }
    if (links == kMostLinks || st.st_uid != User()) {
      errno = EACCES;
      return false;
    }
    char to[4096];
    const ssize_t n = readlink(target.c_str(), to, sizeof to);
    if (n <= 0 || static_cast<size_t>(n) == sizeof to) {
      errno = EACCES;
      return false;
    }
    const std::string step(to, static_cast<size_t>(n));
    target = step.front() == '/' ? step : Beside(target, step);
  }
}

int OpenDataFile(const std::string& path, int flags) {
  std::string target;
  if (!ResolveDataFile(path, target)) return -1;
  const bool linked = target != path;
  return OpenRegular(target, flags, linked, linked ? User() : static_cast<uid_t>(-1));
}

bool ReadBounded(int fd, std::string& out, size_t max_bytes) {
  char buf[65536];
  while (out.size() < max_bytes) {
    const ssize_t n = read(fd, buf, std::min(sizeof buf, max_bytes - out.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return true;
}

ReadThrough ReadPassingOver(int fd, const std::function<bool(std::string_view)>& take,
                            size_t max_bytes) {
  static constexpr size_t kBlock = 65536;
  std::vector<char> buf(kBlock);
  off_t at = 0;
  off_t data_end = -1;  // where the stretch of data being read ends, -1 when not known
  size_t data_read = 0;
  for (;;) {
    if (data_end < 0 || at >= data_end) {
      // Past the end of a stretch of data: the next one, and what lies between it and here
      // is a hole of zero bytes.
      const off_t data = lseek(fd, at, SEEK_DATA);
      const off_t hole = data < 0 ? -1 : lseek(fd, data, SEEK_HOLE);
      if (data < 0 && errno != ENXIO) {
        data_end = std::numeric_limits<off_t>::max();  // no holes told: read straight on
      } else {
        off_t next = data;
        if (data < 0) {
          // Only a hole up to the end, if anything.
          struct stat st {};
          if (fstat(fd, &st) != 0) return ReadThrough::kFailed;
          next = std::max(at, st.st_size);
        }
        if (next > at) {
          const size_t zeros = static_cast<size_t>(std::min<off_t>(next - at, kBlock));
          std::fill(buf.begin(), buf.begin() + static_cast<ptrdiff_t>(zeros), '\0');
          if (!take(std::string_view(buf.data(), zeros))) return ReadThrough::kWhole;
          at = next;
        }
        if (data < 0) return ReadThrough::kWhole;
        data_end = hole > data ? hole : std::numeric_limits<off_t>::max();
      }
    }
    if (data_read >= max_bytes) return ReadThrough::kTooLong;
    const size_t want = static_cast<size_t>(std::min<off_t>(
        {static_cast<off_t>(kBlock), data_end - at, static_cast<off_t>(max_bytes - data_read)}));
    const ssize_t n = pread(fd, buf.data(), want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ReadThrough::kFailed;
    if (n == 0) return ReadThrough::kWhole;
    at += n;
    data_read += static_cast<size_t>(n);
    if (!take(std::string_view(buf.data(), static_cast<size_t>(n)))) return ReadThrough::kWhole;
  }
}

NewFile::NewFile(std::string path, AtLink at_link, mode_t mode) {
  // A link is followed as for any data file: the new file replaces the one it leads to.
  if (at_link == AtLink::kReplace) {
    path_ = std::move(path);
  } else if (!ResolveDataFile(path, path_)) {
    ThrowRuntimeError(errno);
  }
  // A file put in the place of another keeps its permissions.
  struct stat st {};
  const bool replaces = lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  fd_ = CreateUnique(path_, temp_, mode);
  if (fd_ < 0) ThrowRuntimeError(errno);
  if (replaces) fchmod(fd_, st.st_mode & 07777);
}

NewFile::~NewFile() {
  if (fd_ >= 0) close(fd_);
  if (!temp_.empty()) unlink(temp_.c_str());
}

void NewFile::Write(std::span<const uint8_t> data) {
  if (fd_ < 0 || !WriteFully(fd_, data)) ThrowRuntimeError(fd_ < 0 ? EBADF : errno);
}

void NewFile::Write(std::string_view text) {
  Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void NewFile::Replace() {
  Finish(true);
}

void NewFile::CreateInPlace() {
  Finish(false);
}

void NewFile::Finish(bool replace) {
  if (fd_ < 0) ThrowRuntimeError(EBADF);
  if (SyncFile(fd_) != 0) ThrowRuntimeError(errno);
  const int fd = fd_;
  fd_ = -1;
  if (CloseWritten(fd) != 0) ThrowRuntimeError(errno);
  if (replace) {
    if (RenameFile(temp_, path_) != 0) ThrowRuntimeError(errno);
  } else {
    if (!PassSeam("rename", path_.c_str())) ThrowRuntimeError(errno);
    if (renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS) ThrowRuntimeError(errno);
      // A file system without the no-replace rename: a hard link never replaces either.
      if (link(temp_.c_str(), path_.c_str()) != 0) ThrowRuntimeError(errno);
      unlink(temp_.c_str());
    }
  }
  temp_.clear();
  if (SyncFolderOf(path_) != 0) ThrowRuntimeError(errno);
}

bool IsUnfinishedNewFile(std::string_view name) {
  return name.size() > kUnfinishedSuffix.size() + 1 && name.front() == '.' &&
         name.substr(name.size() - kUnfinishedSuffix.size()) == kUnfinishedSuffix;
}

std::string JournalPath(const std::string& path) {
  return Beside(path, "." + BaseOf(path) + ".pwjournal");
}

bool JournaledWrite(int fd, const std::string& path, std::span<const uint8_t> data, off_t offset) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  const auto length = static_cast<off_t>(data.size());
  if (offset < 0 || data.empty() || data.size() > kJournalMaxRecord) {
    errno = EINVAL;
    return false;
  }
  if (offset + length > st.st_size) {
    // An append: cut back to where it began when it fails, so that nothing of it stays.
    if (WriteFully(fd, data, offset) && SyncFile(fd) == 0) return true;
    const int err = errno;
    if (ftruncate(fd, std::min(offset, st.st_size)) == 0) fsync(fd);
    errno = err;
    return false;
  }

  std::string old(data.size(), '\0');
  if (!ReadAt(fd, old, offset)) return false;
  const std::string_view record(reinterpret_cast<const char*>(data.data()), data.size());
  std::string journal(kJournalMagic.begin(), kJournalMagic.end());
  PutLE(journal, static_cast<uint64_t>(st.st_dev), 8);
  PutLE(journal, static_cast<uint64_t>(st.st_ino), 8);
  PutLE(journal, static_cast<uint64_t>(offset), 8);
  PutLE(journal, data.size(), 4);
  const std::string body = old + std::string(record);
  PutLE(journal, Fnv1a(std::string_view(journal).substr(4), body), 8);
  journal += body;

  const std::string journal_path = JournalPath(path);
  std::string temp;
  const int jfd = CreateUnique(journal_path, temp, 0600);
  if (jfd < 0) return false;
  const auto abandon = [&temp](int err) {
    unlink(temp.c_str());
    errno = err;
    return false;
  };
  if (!WriteFully(jfd, journal) || SyncFile(jfd) != 0) {
    const int err = errno;
    close(jfd);
    return abandon(err);
  }
  if (CloseWritten(jfd) != 0 || RenameFile(temp, journal_path) != 0) return abandon(errno);
  if (SyncFolderOf(journal_path) != 0) {
    const int err = errno;
    unlink(journal_path.c_str());
    errno = err;
    return false;
  }
  // Failing here, the record keeps its journal, so that the next open finishes the write.
  if (!WriteFully(fd, data, offset) || SyncFile(fd) != 0) return false;
  // Gone already: the journal was finished by another program that found it.
  return unlink(journal_path.c_str()) == 0 || errno == ENOENT;
}

bool ReplayJournal(int fd, const std::string& path, size_t record_size) {
  const std::string journal_path = JournalPath(path);
  struct stat st {};
  if (lstat(journal_path.c_str(), &st) != 0) return errno == ENOENT;
  // Only the program that holds the folder finishes writes in it; while another holds it,
  // the journal may be that program's own write under way.
  int probe = -1;
  if (!MayWriteFolderOf(path, probe)) return true;
  struct ProbeRelease {
    int fd;
    ~ProbeRelease() { ReleaseFolderProbe(fd); }
  } release{probe};
  // A journal that does not apply is removed unapplied; one that cannot be removed is still
  // passed over, as it will be at every open.
  const auto drop = [&journal_path] {
    unlink(journal_path.c_str());
    return true;
  };
  if (!S_ISREG(st.st_mode)) return drop();
  const int jfd = open(journal_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (jfd < 0) return drop();
  std::string journal;
  const bool read = fstat(jfd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == User() &&
                    (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
                    ReadBounded(jfd, journal, kJournalHeader + 2 * kJournalMaxRecord + 1);
  close(jfd);
  if (!read) return drop();
  struct stat file {};
  if (fstat(fd, &file) != 0) return false;
  if (journal.size() < kJournalHeader ||
      !std::equal(kJournalMagic.begin(), kJournalMagic.end(), journal.begin())) {
    return drop();
  }
  const uint64_t dev = GetLE(journal, 4, 8);
  const uint64_t ino = GetLE(journal, 12, 8);
  const uint64_t offset = GetLE(journal, 20, 8);
  const uint64_t length = GetLE(journal, 28, 4);
  const auto size = static_cast<uint64_t>(file.st_size);
  const bool applies =
      record_size > 0 && length == record_size && journal.size() == kJournalHeader + 2 * length &&
      dev == static_cast<uint64_t>(file.st_dev) && ino == static_cast<uint64_t>(file.st_ino) &&
      offset % record_size == 0 && offset <= size && length <= size - offset &&
      GetLE(journal, kJournalCheckAt, 8) ==
          Fnv1a(std::string_view(journal).substr(4, kJournalCheckAt - 4),
                std::string_view(journal).substr(kJournalHeader));
  if (!applies) return drop();
  const std::string_view from = std::string_view(journal).substr(kJournalHeader, length);
  const std::string_view to = std::string_view(journal).substr(kJournalHeader + length, length);
  std::string now(length, '\0');
  if (!ReadAt(fd, now, static_cast<off_t>(offset))) return false;
  if (now != to && WriteCutShort(now, from, to, static_cast<off_t>(offset))) {
    const std::span<const uint8_t> record(reinterpret_cast<const uint8_t*>(to.data()), length);
    if (!WriteFully(fd, record, static_cast<off_t>(offset)) || SyncFile(fd) != 0) return false;
  }
  return drop();
}

}  // namespace pw::platform
