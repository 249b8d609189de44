#include "interchange/sync_vdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "interchange/items.h"
#include "interchange/output.h"
#include "interchange/sync_status.h"
#include "interchange/text.h"
#include "platform/dos_error.h"
#include "platform/file_io.h"

namespace pw::interchange {
namespace {

bool EndsNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         strncasecmp(text.data() + text.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

bool IsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::map<std::string, VdirFile> ReadVdirFolder(const std::string& folder,
                                               std::string_view extension) {
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    throw OutputError{folder, std::strerror(errno)};
  }
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) throw OutputError{folder, std::strerror(errno)};
  std::map<std::string, VdirFile> files;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.' || !EndsNoCase(name, extension)) continue;
    const int fd = platform::OpenRegularFile(folder + "/" + name, O_RDONLY);
    if (fd < 0) continue;  // not a regular file: not an item
    VdirFile file;
    const bool read = platform::ReadBounded(fd, file.text, kMaxInputBytes + 1);
    close(fd);
    if (!read) {
      const int err = errno;
      closedir(d);
      throw OutputError{folder + "/" + name, std::strerror(err)};
    }
    file.hash = HashOf(file.text);
    files.emplace(name, std::move(file));
  }
  closedir(d);
  return files;
}

void PutVdirFile(const std::string& folder, const std::string& name, std::string_view text) {
  platform::NewFile file(folder + "/" + name);
  file.Write(text);
  file.Replace();
}

void RemoveVdirFile(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  if (unlink(path.c_str()) != 0 && errno != ENOENT) platform::ThrowRuntimeError(errno);
  platform::SyncFolderOf(path);
}

std::string EditComponent(std::string_view text, std::string_view component,
                          const std::function<LineEdit(const ContentLine&)>& edit,
                          const std::function<void(std::string&)>& append) {
  std::string out;
  out.reserve(text.size() + 256);
  ContentLineReader reader(text);
  ContentLine line;
  size_t copied = 0;  // the bytes before this offset are in `out`
  int depth = 0;      // components open inside the edited one, itself included
  bool done = false;
  while (reader.Next(line)) {
    if (done) break;
    const bool begin = line.name == "BEGIN", end = line.name == "END";
    if (depth == 0) {
      if (begin && IsNoCase(line.value, component)) depth = 1;
      continue;
    }
    if (begin) {
      ++depth;
      continue;
    }
    if (end) {
      if (--depth == 0) {
        out.append(text.substr(copied, line.begin - copied));
        append(out);
        copied = line.begin;
        done = true;
      }
      continue;
    }
    if (depth != 1) continue;
    LineEdit e = edit(line);
    if (e.keep) continue;
    out.append(text.substr(copied, line.begin - copied));
    out += e.replacement;
    copied = line.end;
  }
  out.append(text.substr(copied));
  return out;
}

std::string FirstUid(std::string_view text) {
  try {
    ContentLineReader reader(text);
    ContentLine line;
    while (reader.Next(line)) {
      if (line.name == "UID") return std::string(Trim(Unescape(line.value)));
    }
  } catch (const InputError&) {
  }
  return {};
}

}  // namespace pw::interchange
