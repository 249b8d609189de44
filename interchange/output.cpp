#include "interchange/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "interchange/items.h"
#include "platform/dos_error.h"
#include "platform/file_io.h"

namespace pw::interchange {
namespace {

// What an output name leads to, its symbolic links followed to their end.
struct Target {
  enum class Kind { kNew, kFile, kStream, kRefused };
  Kind kind = Kind::kNew;
  std::string path;  // where the links end
  std::string why;   // why it is refused
};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

Target Resolve(const std::string& path) {
  Target target;
  target.path = path;
  struct stat st {};
  for (int links = 0;; ++links) {
    if (lstat(target.path.c_str(), &st) != 0) {
      if (errno != ENOENT) throw OutputError{path, std::strerror(errno)};
      return target;  // a new name, or where a link leads to nothing yet
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (links == 40) throw OutputError{path, std::strerror(ELOOP)};
    std::string to(4096, '\0');
    const ssize_t n = readlink(target.path.c_str(), to.data(), to.size());
    if (n < 0) throw OutputError{path, std::strerror(errno)};
    to.resize(static_cast<size_t>(n));
    target.path = to.front() == '/' ? to : FolderOf(target.path) + to;
  }
  if (S_ISREG(st.st_mode)) {
    target.kind = Target::Kind::kFile;
  } else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
    target.kind = Target::Kind::kStream;
  } else {
    target.kind = Target::Kind::kRefused;
    target.why = S_ISDIR(st.st_mode) ? "a folder, not a file to write"
                                     : "neither a file nor a FIFO or character device to write";
  }
  return target;
}

// Writes `text` into a FIFO or a device as it stands.
void WriteThrough(const std::string& path, const std::string& name, std::string_view text) {
  const int fd = platform::OpenForWriting(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw OutputError{path, std::strerror(errno)};
  if (!platform::WriteFully(fd, text)) {
    const int err = errno;
    close(fd);
    throw OutputError{path, std::strerror(err)};
  }
  if (platform::CloseWritten(fd) != 0) throw OutputError{path, std::strerror(errno)};
}

// Makes `name` anew with `text` through the file layer: written beside it under a fresh name,
// synced and renamed into place, keeping the old file's permissions.
void Replace(const std::string& path, const std::string& name, std::string_view text) {
  std::optional<platform::NewFile> file;
  try {
    file.emplace(name);
    file->Write(text);
    file->Replace();
  } catch (const platform::RuntimeError&) {
    throw OutputError{path, std::strerror(errno)};
  }
}

// The text without its DTSTAMP lines, which say only when it was written.
std::string WithoutStamps(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(pos, end - pos);
    if (line.substr(0, 8) != "DTSTAMP:" && line.substr(0, 8) != "DTSTAMP;") out += line;
    pos = end;
  }
  return out;
}

// The content of a small regular file, or false.
bool ReadSmall(const std::string& path, std::string& out) {
  const int fd = platform::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  out.clear();
  constexpr size_t kSmall = 1 << 20;
  const bool ok = platform::ReadBounded(fd, out, kSmall + 1) && out.size() <= kSmall;
  close(fd);
  return ok;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

void MakeFolders(const std::string& path) {
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string folder = path.substr(0, end);
    struct stat st {};
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
      throw OutputError{folder,
                        std::string("the folder cannot be made (") + std::strerror(errno) + ")"};
    }
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      throw OutputError{folder, "not a folder"};
    }
    if (end == std::string::npos) return;
  }
}

void WriteOutput(const std::string& path, std::string_view text) {
  if (path == "-") {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
      throw OutputError{"standard output", std::strerror(errno)};
    }
    return;
  }
  if (const std::string folder = FolderOf(path); folder.size() > 1) MakeFolders(folder);
  const Target target = Resolve(path);
  switch (target.kind) {
    case Target::Kind::kStream:
      WriteThrough(path, target.path, text);
      break;
    case Target::Kind::kRefused:
      throw OutputError{path, target.why};
    default:
      Replace(path, target.path, text);
      break;
  }
}

VdirCounts SyncVdir(const std::string& folder, std::string_view extension,
                    const std::vector<VdirItem>& items) {
  MakeFolders(folder);
  VdirCounts counts;
  const bool calendar = extension == ".ics";
  std::unordered_set<std::string> names;
  std::string old;
  for (const VdirItem& item : items) {
    std::string name = item.uid + std::string(extension);
    const std::string path = folder + "/" + name;
    names.insert(std::move(name));
    if (ReadSmall(path, old) &&
        (calendar ? WithoutStamps(old) == WithoutStamps(item.text) : old == item.text)) {
      ++counts.unchanged;
      continue;
    }
    const Target target = Resolve(path);
    if (target.kind == Target::Kind::kStream) {
      throw OutputError{path, "a FIFO or device, not an item's file"};
    }
    if (target.kind == Target::Kind::kRefused) throw OutputError{path, target.why};
    Replace(path, target.path, item.text);
    ++counts.written;
  }
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) throw OutputError{folder, std::strerror(errno)};
  const std::string ours = std::string(kUidDomain) + std::string(extension);
  std::vector<std::string> gone;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name[0] == '.' || names.count(name) != 0) continue;
    if (EndsWith(name, ours)) {
      gone.push_back(name);
    } else if (EndsWith(name, extension)) {
      ++counts.foreign;
    }
  }
  closedir(d);
  for (const std::string& name : gone) {
    const std::string path = folder + "/" + name;
    if (unlink(path.c_str()) != 0) throw OutputError{path, std::strerror(errno)};
    ++counts.removed;
  }
  return counts;
}

}  // namespace pw::interchange
