/*
 * Turns stat results into the platform's own file status and resolves links and paths. Both
 * StatusOf forms share one conversion, so a path and an open descriptor report the same fields.
 * Failures come back as no value or false, with the cause left in errno.
 */
#include "platform/file_status.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace pw::platform {
namespace {

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kFolder;
  if (S_ISLNK(mode)) return FileKind::kLink;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISCHR(mode)) return FileKind::kCharDevice;
  if (S_ISBLK(mode)) return FileKind::kBlockDevice;
  // Sockets, for one, end up here.
  return FileKind::kOther;
}

FileStatus StatusFrom(const struct stat& st) {
  FileStatus status;
  status.kind = KindOf(st.st_mode);
  status.size = static_cast<uint64_t>(st.st_size);
  status.inode = static_cast<uint64_t>(st.st_ino);
  status.modified_seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  status.modified_nanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
  return status;
}

}  // namespace

std::optional<FileStatus> StatusOf(const std::string& path, Links links) {
  struct stat st {};
  // lstat describes a link itself, while stat follows it and so fails on a link to nothing.
  if ((links == Links::kOwn ? lstat(path.c_str(), &st) : stat(path.c_str(), &st)) != 0)
    return std::nullopt;
  return StatusFrom(st);
}

std::optional<FileStatus> StatusOf(const FileDescriptor& fd) {
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return std::nullopt;
  return StatusFrom(st);
}

bool ReadLink(const std::string& path, std::string& to) {
  to.assign(4096, '\0');
  const ssize_t n = readlink(path.c_str(), to.data(), to.size());
  if (n < 0) return false;
  // readlink writes no ending zero byte, so its count alone tells where the target stops.
  to.resize(static_cast<size_t>(n));
  return true;
}

std::optional<std::string> FullPath(const std::string& path) {
  char full[PATH_MAX];
  // Resolves every link and dot step, and fails when the path does not exist.
  if (realpath(path.c_str(), full) == nullptr) return std::nullopt;
  return std::string(full);
}

}  // namespace pw::platform
