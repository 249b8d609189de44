#include "interchange/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "interchange/items.h"

namespace pw::interchange {
namespace {

bool WriteAll(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Writes `text` under a fresh name beside `path` (created exclusively, so nothing already
// there is followed or overwritten) and renames it over `path`.
void Replace(const std::string& path, std::string_view text, bool sync) {
  std::string temp = path + ".pwconvert-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) throw OutputError{path, std::strerror(errno)};
  struct stat old {};
  const mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, text) && (!sync || fsync(fd) == 0);
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    throw OutputError{path, std::strerror(err)};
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
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < (1 << 20);
  if (ok) {
    out.resize(static_cast<size_t>(st.st_size));
    ok = read(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
  }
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
  if (const size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0) {
    MakeFolders(path.substr(0, slash));
  }
  Replace(path, text, true);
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
    // Items can be made again by the next export, so they are not synced one by one.
    Replace(path, item.text, false);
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
