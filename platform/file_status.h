// What stands at a name: the kind of file, its size and when it was last changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_descriptor.h"

namespace pw::platform {

enum class FileKind {
  kRegular,
  kFolder,
  kLink,
  kFifo,
  kCharDevice,
  kBlockDevice,
  kOther,
  kUnknown,  // a folder listing that does not tell
};

struct FileStatus {
  FileKind kind = FileKind::kOther;
  uint64_t size = 0;
  uint64_t inode = 0;
  int64_t modified_seconds = 0;
  int64_t modified_nanoseconds = 0;
};

// Whether a link at the name itself is looked at, or the file it leads to.
enum class Links { kFollow, kOwn };

// The status of `path`; nullopt with errno set when nothing can be found there.
std::optional<FileStatus> StatusOf(const std::string& path, Links links = Links::kFollow);
std::optional<FileStatus> StatusOf(const FileDescriptor& fd);

// Where the symbolic link `path` leads, as written in it; false with errno set.
bool ReadLink(const std::string& path, std::string& to);

// The absolute path of `path` with every link and "." or ".." resolved; nullopt with errno set.
std::optional<std::string> FullPath(const std::string& path);

}  // namespace pw::platform
