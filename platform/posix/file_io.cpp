#include "platform/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos_error.h"
#include "platform/folder_lock.h"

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
    note = "fault point " + std::to_string(seam.count) + " " + call + " " + Subject(path, fd) + "\n";
  } else if (seam.count == n && error != 0) {
    note = "fault injected: " + std::string(call) + " " + std::to_string(n) + " (" +
           std::string(error_name) + ")\n";
  }
  if (!note.empty()) {
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, note.data(), note.size());
  }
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

// Makes a file under a fresh name ".BASE.XXXXXXXX.pwtmp" beside `path`; -1 with errno set.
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
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The journal's layout: magic, offset, length, checksum of the three before it and the record.
constexpr std::array<char, 4> kJournalMagic = {'P', 'W', 'J', '1'};
constexpr size_t kJournalHeader = 4 + 8 + 4 + 8;
constexpr size_t kJournalMaxRecord = 64 * 1024;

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

bool WriteFully(int fd, std::span<const uint8_t> data, off_t offset) {
  size_t done = 0;
  while (done < data.size()) {
    if (!PassSeam("write", nullptr, fd)) return false;
    const ssize_t n = offset < 0 ? write(fd, data.data() + done, data.size() - done)
                                 : pwrite(fd, data.data() + done, data.size() - done,
                                          offset + static_cast<off_t>(done));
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

int OpenRegularFile(const std::string& path, int flags) {
  // A FIFO would block the open and a device may act on it: look before opening, and check
  // again what was opened.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = EACCES;
    return -1;
  }
  const int access = flags & O_ACCMODE;
  const int open_flags = access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  const int fd =
      access == O_RDONLY ? open(path.c_str(), open_flags) : OpenForWriting(path, open_flags);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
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

NewFile::NewFile(std::string path) : path_(std::move(path)) {
  // A file put in the place of another keeps its permissions.
  struct stat st {};
  const bool replaces = stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  fd_ = CreateUnique(path_, temp_, 0666);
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
  const std::string_view record(reinterpret_cast<const char*>(data.data()), data.size());
  std::string journal(kJournalMagic.begin(), kJournalMagic.end());
  PutLE(journal, static_cast<uint64_t>(offset), 8);
  PutLE(journal, data.size(), 4);
  PutLE(journal, Fnv1a(std::string_view(journal).substr(4), record), 8);
  journal.append(record);

  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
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
  int err = 0;
  if (SyncFolderOf(journal_path) != 0) {
    err = errno;
    unlink(journal_path.c_str());
    errno = err;
    return false;
  }

  if (!WriteFully(fd, data, offset) || SyncFile(fd) != 0) {
    err = errno;
    // What grew the file is cut back to where it began, and the file is as it was. A record
    // written in place keeps its journal, so that the next open finishes the write.
    const bool grew = offset + static_cast<off_t>(data.size()) > st.st_size;
    if (grew && ftruncate(fd, offset) == 0 && fsync(fd) == 0) unlink(journal_path.c_str());
    errno = err;
    return false;
  }
  // Gone already: the journal was finished by another program that found it.
  return unlink(journal_path.c_str()) == 0 || errno == ENOENT;
}

bool ReplayJournal(int fd, const std::string& path) {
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
  if (!S_ISREG(st.st_mode)) return unlink(journal_path.c_str()) == 0;
  const int jfd = open(journal_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (jfd < 0) return false;
  std::string journal;
  const bool read = ReadBounded(jfd, journal, kJournalHeader + kJournalMaxRecord + 1);
  close(jfd);
  if (!read) return false;
  struct stat file {};
  if (fstat(fd, &file) != 0) return false;
  bool whole = journal.size() >= kJournalHeader &&
               std::equal(kJournalMagic.begin(), kJournalMagic.end(), journal.begin());
  uint64_t offset = 0, length = 0;
  if (whole) {
    offset = GetLE(journal, 4, 8);
    length = GetLE(journal, 12, 4);
    whole = length > 0 && length <= kJournalMaxRecord &&
            journal.size() == kJournalHeader + length &&
            offset <= static_cast<uint64_t>(file.st_size) &&
            GetLE(journal, 16, 8) == Fnv1a(std::string_view(journal).substr(4, 12),
                                           std::string_view(journal).substr(kJournalHeader));
  }
  if (whole) {
    const std::span<const uint8_t> record(
        reinterpret_cast<const uint8_t*>(journal.data()) + kJournalHeader, length);
    if (!WriteFully(fd, record, static_cast<off_t>(offset)) || SyncFile(fd) != 0) return false;
  }
  return unlink(journal_path.c_str()) == 0;
}

}  // namespace pw::platform
