/*
 * Lists, reads and writes the item files of a vdir, and edits calendar or card text without
 * disturbing the bytes around an edit. ReadVdirFolder compares each file's stamp with the known
 * one and reads only files whose stamp differs; the others get their old hash and no text.
 * ReadVdirFile must therefore run before such a file's text is used. EditComponent and FirstUid
 * work on text alone and touch no file.
 */
#include "interchange/sync_vdir.h"

#include <cerrno>
#include <cstring>

#include "interchange/items.h"
#include "interchange/output.h"
#include "interchange/sync_status.h"
#include "interchange/text.h"
#include "platform/dos_error.h"
#include "platform/file_descriptor.h"
#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/folders.h"
#include "platform/no_case.h"

namespace pw::interchange {
namespace {

// Compared only as a whole string, so a change in any one of time, size or inode makes the file
// count as changed. Stored stamps have this form too; another form here would make every file be
// read once more.
std::string Stamp(const platform::FileStatus& st) {
  return std::to_string(st.modified_seconds) + "." + std::to_string(st.modified_nanoseconds) + ":" +
         std::to_string(st.size) + ":" + std::to_string(st.inode);
}

}  // namespace

std::map<std::string, VdirFile> ReadVdirFolder(const std::string& folder,
                                               std::string_view extension,
                                               const KnownFiles& known) {
  if (!platform::MakeFolder(folder)) throw OutputError{folder, std::strerror(errno)};
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(folder, entries)) throw OutputError{folder, std::strerror(errno)};
  std::map<std::string, VdirFile> files;
  for (const platform::FolderEntry& e : entries) {
    const std::string& name = e.name;
    // The extension is matched in any case, so "A.ICS" is an item too.
    if (name.empty() || name[0] == '.' || !platform::EndsNoCase(name, extension)) continue;
    const std::optional<platform::FileStatus> st =
        platform::StatusOf(folder + "/" + name, platform::Links::kOwn);
    if (!st || st->kind != platform::FileKind::kRegular) {
      continue;  // not a regular file: not an item
    }
    VdirFile file;
    // Taken before the file is read: if it is written to in between, the older stamp stays beside
    // the newer text and will not match later.
    file.stamp = Stamp(*st);
    const auto k = known.find(name);
    // An empty known stamp never counts as a match, so an entry without one leads to a full read.
    if (k != known.end() && !k->second.first.empty() && k->second.first == file.stamp) {
      file.hash = k->second.second;
    } else {
      ReadVdirFile(folder, name, file);
    }
    files.emplace(name, std::move(file));
  }
  return files;
}

void ReadVdirFile(const std::string& folder, const std::string& name, VdirFile& file) {
  // Repeated calls cost nothing, and a text once read stays as it was even if the file changes
  // during the run.
  if (file.read) return;
  const platform::FileDescriptor fd =
      platform::OpenRegularFile(folder + "/" + name, platform::Access::kRead);
  if (!fd.IsOpen()) throw OutputError{folder + "/" + name, std::strerror(errno)};
  file.text.clear();
  if (!platform::ReadBounded(fd.get(), file.text, kMaxInputBytes + 1))
    throw OutputError{folder + "/" + name, std::strerror(errno)};
  file.hash = HashOf(file.text);
  file.read = true;
}

std::string StampOf(const std::string& folder, const std::string& name) {
  const std::optional<platform::FileStatus> st =
      platform::StatusOf(folder + "/" + name, platform::Links::kOwn);
  // The empty stamp makes ReadVdirFolder read the file next time instead of trusting a stored
  // hash.
  if (!st || st->kind != platform::FileKind::kRegular) return {};
  return Stamp(*st);
}

void PutVdirFile(const std::string& folder, const std::string& name, std::string_view text) {
  platform::NewFile file(folder + "/" + name);
  file.Write(text);
  file.Replace();
}

void RemoveVdirFile(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  // A file that is already gone is as good as removed; other failures throw.
  if (!platform::RemoveFile(path) && errno != ENOENT) platform::ThrowRuntimeError(errno);
  platform::SyncFolderOf(path);
}

// Copies `text` in pieces: `copied` marks how far it has gone, and each edit first copies the
// untouched bytes up to its line. For a line at bytes 40 to 60, bytes up to 40 are copied, the
// replacement is added and copying goes on from 60. With no such component the text comes back
// unchanged; if its END is missing, `append` is never called.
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
      if (begin && platform::EqualNoCase(line.value, component)) depth = 1;
      continue;
    }
    // Any component opened inside counts, whatever its name, so the END of an alarm within an
    // event takes the depth from 2 to 1 and does not close the event.
    if (begin) {
      ++depth;
      continue;
    }
    if (end) {
      if (--depth == 0) {
        out.append(text.substr(copied, line.begin - copied));
        append(out);
        // The END line itself is still to be copied, after what `append` has added.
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
  // Takes the rest of the text in one piece, the END line and later components included.
  out.append(text.substr(copied));
  return out;
}

std::string FirstUid(std::string_view text) {
  try {
    ContentLineReader reader(text);
    ContentLine line;
    while (reader.Next(line)) {
      // The first UID line decides, even when its value is blank.
      if (line.name == "UID") return std::string(Trim(Unescape(line.value)));
    }
  } catch (const InputError&) {
  }
  return {};
}

}  // namespace pw::interchange
