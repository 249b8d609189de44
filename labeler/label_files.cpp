#include "labeler/label_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/file_descriptor.h"
#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/folders.h"
#include "platform/no_case.h"

namespace pw::labeler {

namespace {

constexpr char kCtrlZ = '\x1a';  // the end of a DOS text file
// A regular file, or a link the file layer follows to one.
bool IsRegularLabelEntry(const platform::FolderEntry& e) {
  if (e.name.size() <= std::strlen(kLabelExtension) ||
      !platform::EndsNoCase(e.name, kLabelExtension))
    return false;
  if (e.kind == platform::FileKind::kRegular) return true;
  if (e.kind != platform::FileKind::kUnknown && e.kind != platform::FileKind::kLink) return false;
  std::string target;
  if (!platform::ResolveDataFile(e.name, target)) return false;
  const auto status = platform::StatusOf(target, platform::Links::kOwn);
  return status && status->kind == platform::FileKind::kRegular;
}

// Names without regard to case first, so that "apple" and "Banana" come in the order a
// reader expects; names that differ only in case keep a fixed order.
bool NameOrder(const std::string& a, const std::string& b) {
  const int blind = platform::CompareNoCase(a, b);
  return blind != 0 ? blind < 0 : a < b;
}

// Splits a label file into the design's texts as it is read: each line keeps its first 255
// characters, a line ends at CR LF, LF or CR, and Ctrl-Z ends the file.
class LineReader {
 public:
  explicit LineReader(LabelDesign& design) : design_(design) {}

  // Takes the next block; false once the eight lines are complete or the file has ended.
  bool Take(std::string_view block) {
    for (size_t i = 0; i < block.size(); ++i) {
      if (design_[line_].size() == kLabelTextMax && !after_cr_) {
        // The rest of a long line is passed over up to its end.
        i = std::min(block.find_first_of("\r\n\x1a", i), block.size());
        if (i == block.size()) break;
      }
      const char c = block[i];
      if (after_cr_ && c == '\n') {
        after_cr_ = false;
        continue;
      }
      after_cr_ = c == '\r';
      if (c == kCtrlZ) return false;
      if (c == '\r' || c == '\n') {
        if (++line_ == kDesignTexts) return false;
        continue;
      }
      std::string& text = design_[line_];
      if (text.size() < kLabelTextMax) text.push_back(c);
    }
    return true;
  }

 private:
  LabelDesign& design_;
  size_t line_ = 0;
  bool after_cr_ = false;
};

}  // namespace

bool IsLabelName(std::string_view typed) {
  if (typed.empty() || typed == "." || typed == "..") return false;
  return typed.find('/') == std::string_view::npos && typed.find('\0') == std::string_view::npos;
}

std::vector<std::string> ListLabelFiles() {
  std::vector<std::string> names;
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(".", entries)) return names;
  for (platform::FolderEntry& e : entries) {
    if (IsRegularLabelEntry(e)) names.push_back(std::move(e.name));
  }
  const size_t shown = std::min(names.size(), kMaxListedLabels);
  std::partial_sort(names.begin(), names.begin() + static_cast<ptrdiff_t>(shown), names.end(),
                    NameOrder);
  names.resize(shown);
  for (std::string& name : names) name.resize(name.size() - std::strlen(kLabelExtension));
  return names;
}

std::optional<LabelDesign> ReadLabelFile(const std::string& file_name) {
  // A pipe, a device or a link the file layer does not follow is no label file.
  const platform::FileDescriptor fd =
      platform::OpenDataFile(platform::FindFile(file_name), platform::Access::kRead);
  if (!fd.IsOpen()) return std::nullopt;
  LabelDesign design;  // lines missing at the end stay empty
  LineReader lines(design);
  // However long a line, its start is kept and the rest passed over; a design whose lines
  // cannot all be read is not shown, so that it is never saved back without them.
  const platform::ReadThrough read = platform::ReadPassingOver(
      fd.get(), [&lines](std::string_view block) { return lines.Take(block); });
  if (read == platform::ReadThrough::kFailed) platform::ThrowRuntimeError(errno);
  if (read == platform::ReadThrough::kTooLong)
    throw platform::RuntimeError{platform::kDiskReadError};
  return design;
}

bool WriteLabelFile(const std::string& file_name, const LabelDesign& design) {
  const std::string named = platform::FindFile(file_name);
  std::string path;
  if (!platform::ResolveDataFile(named, path)) return false;
  std::string text;
  for (const std::string& line : design) text += line + "\r\n";
  if (!platform::StatusOf(path, platform::Links::kOwn)) {
    // A new name is given to the file only once it is whole, so that a save cut short
    // leaves no file of that name; a name that cannot be made writes nothing.
    std::optional<platform::NewFile> file;
    try {
      file.emplace(path);
    } catch (const platform::RuntimeError&) {
      return false;
    }
    file->Write(text);
    file->CreateInPlace();
    return true;
  }
  // An old file is opened for writing once as a test that it can be had, without emptying
  // it: a read-only file, a folder or a pipe cannot.
  platform::FileDescriptor fd = platform::OpenDataFile(named, platform::Access::kWrite);
  if (!fd.IsOpen()) return false;
  if (platform::CloseWritten(fd.Release()) != 0) return false;
  platform::NewFile file(path);
  file.Write(text);
  file.Replace();
  return true;
}

}  // namespace pw::labeler
