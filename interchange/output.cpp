/*
 * Puts exported text where the user asked, either as one output through WriteOutput or as a folder
 * of one file per item through SyncVdir. Both run the name through Resolve first, so that a
 * symbolic link stays and the file at its end is replaced. WriteOutput passes FIFOs and character
 * devices to WriteThrough, while SyncVdir refuses them. Regular files and new names go to Replace
 * in both. Failures are thrown as OutputError, and files finished before one stay as written.
 */
#include "interchange/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "interchange/items.h"
#include "platform/dos_error.h"
#include "platform/file_descriptor.h"
#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/folders.h"

namespace pw::interchange {
namespace {

// What an output name leads to, its symbolic links followed to their end.
struct Target {
  enum class Kind { kNew, kFile, kStream, kRefused };
  Kind kind = Kind::kNew;
  std::string path;  // where the links end
  std::string why;   // why it is refused
};

// Keeps the closing slash, so a name can be appended directly: "a/b.ics" gives "a/", "/x" gives
// "/", and "x" gives an empty string.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

// Follows the links one by one, asking each time for the status of the name itself and not of what
// it points to. This yields the final path even when nothing exists there yet, which a status that
// follows links could not tell.
Target Resolve(const std::string& path) {
  Target target;
  target.path = path;
  platform::FileKind kind = platform::FileKind::kOther;
  for (int links = 0;; ++links) {
    const std::optional<platform::FileStatus> st =
        platform::StatusOf(target.path, platform::Links::kOwn);
    if (!st) {
      if (errno != ENOENT) throw OutputError{path, std::strerror(errno)};
      return target;  // a new name, or where a link leads to nothing yet
    }
    kind = st->kind;
    if (kind != platform::FileKind::kLink) break;
    // Forty links are followed and the next one is refused, which also ends a circle such as a ->
    // b -> a.
    if (links == 40) throw OutputError{path, std::strerror(ELOOP)};
    std::string to;
    if (!platform::ReadLink(target.path, to)) throw OutputError{path, std::strerror(errno)};
    // A relative link counts from the folder it lies in: "/out/cal.ics" pointing to "real/c.ics"
    // leads to "/out/real/c.ics".
    target.path = to.front() == '/' ? to : FolderOf(target.path) + to;
  }
  if (kind == platform::FileKind::kRegular) {
    target.kind = Target::Kind::kFile;
  } else if (kind == platform::FileKind::kFifo || kind == platform::FileKind::kCharDevice) {
    target.kind = Target::Kind::kStream;
  } else {
    target.kind = Target::Kind::kRefused;
    target.why = kind == platform::FileKind::kFolder
                     ? "a folder, not a file to write"
                     : "neither a file nor a FIFO or character device to write";
  }
  return target;
}

// Writes `text` into a FIFO or a device as it stands.
void WriteThrough(const std::string& path, const std::string& name, std::string_view text) {
  platform::FileDescriptor fd = platform::OpenStreamForWriting(name);
  if (!fd.IsOpen()) throw OutputError{path, std::strerror(errno)};
  if (!platform::WriteFully(fd.get(), text)) throw OutputError{path, std::strerror(errno)};
  // A write error may come to light only at closing, so that result is checked too. Release gives
  // up the descriptor first, so it is not closed a second time on leaving.
  if (platform::CloseWritten(fd.Release()) != 0) throw OutputError{path, std::strerror(errno)};
}

// Makes `name` anew with `text` through the file layer: written beside it under a fresh name,
// synced and renamed into place, keeping the old file's permissions.
void Replace(const std::string& path, const std::string& name, std::string_view text) {
  // Declared outside the try block so that its destructor runs only after the handler has read
  // errno. Inside, unwinding would run it first, and its clean-up could change errno.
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
    // The line keeps its newline, and a last line without one runs to the end of the text, so
    // joining the kept lines changes nothing else.
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(pos, end - pos);
    if (line.substr(0, 8) != "DTSTAMP:" && line.substr(0, 8) != "DTSTAMP;") out += line;
    pos = end;
  }
  return out;
}

// The content of a small regular file, or false.
bool ReadSmall(const std::string& path, std::string& out) {
  const platform::FileDescriptor fd = platform::OpenRegularFile(path, platform::Access::kRead);
  if (!fd.IsOpen()) return false;
  out.clear();
  constexpr size_t kSmall = 1 << 20;
  // A file over 1 MiB, like one that cannot be read, gives false. SyncVdir then takes it for
  // changed and goes on to replace it, where a real obstacle is reported.
  return platform::ReadBounded(fd.get(), out, kSmall + 1) && out.size() <= kSmall;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

void MakeFolders(const std::string& path) {
  // The search starts at 1 so that a leading slash is not taken for a folder of its own: "/a/b"
  // makes "/a" and then "/a/b". At the last step `end` is npos and substr gives the whole path.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string folder = path.substr(0, end);
    if (!platform::MakeFolder(folder)) {
      throw OutputError{folder,
                        std::string("the folder cannot be made (") + std::strerror(errno) + ")"};
    }
    const std::optional<platform::FileStatus> st = platform::StatusOf(folder);
    if (!st || st->kind != platform::FileKind::kFolder) {
      throw OutputError{folder, "not a folder"};
    }
    if (end == std::string::npos) return;
  }
}

void WriteOutput(const std::string& path, std::string_view text) {
  if (path == "-") {
    // Standard output is buffered, so a full disk or a closed pipe may show only at the flush.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
      throw OutputError{"standard output", std::strerror(errno)};
    }
    return;
  }
  // A result of one character can only be "/", which needs no making. Other folders must exist
  // before Replace writes its fresh file beside the target.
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

// Writes first and removes last, so a failure while writing leaves the files of vanished items in
// place. `names` gathers every item's file, unchanged ones included, and whatever it holds is
// spared by the removal below.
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
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(folder, entries)) throw OutputError{folder, std::strerror(errno)};
  const std::string ours = std::string(kUidDomain) + std::string(extension);
  std::vector<std::string> gone;
  for (platform::FolderEntry& e : entries) {
    if (e.name[0] == '.' || names.count(e.name) != 0) continue;
    if (EndsWith(e.name, ours)) {
      gone.push_back(std::move(e.name));
    } else if (EndsWith(e.name, extension)) {
      ++counts.foreign;
    }
  }
  for (const std::string& name : gone) {
    const std::string path = folder + "/" + name;
    if (!platform::RemoveFile(path)) throw OutputError{path, std::strerror(errno)};
    ++counts.removed;
  }
  return counts;
}

}  // namespace pw::interchange
