#include "labeler/label_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/file_io.h"

namespace pw::labeler {

namespace {

constexpr char kCtrlZ = '\x1a';  // the end of a DOS text file
// A regular file, or a link the file layer follows to one.
bool IsRegularLabelEntry(const dirent& e) {
  const size_t len = std::strlen(e.d_name);
  const size_t ext = std::strlen(kLabelExtension);
  if (len <= ext || strcasecmp(e.d_name + len - ext, kLabelExtension) != 0) return false;
  if (e.d_type == DT_REG) return true;
  if (e.d_type != DT_UNKNOWN && e.d_type != DT_LNK) return false;
  std::string target;
  struct stat st {};
  return platform::ResolveDataFile(e.d_name, target) && lstat(target.c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

// Names without regard to case first, so that "apple" and "Banana" come in the order a
// reader expects; names that differ only in case keep a fixed order.
bool NameOrder(const std::string& a, const std::string& b) {
  const int blind = strcasecmp(a.c_str(), b.c_str());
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
  DIR* dir = opendir(".");
  if (dir == nullptr) return names;
  while (const dirent* e = readdir(dir)) {
    if (IsRegularLabelEntry(*e)) names.emplace_back(e->d_name);
  }
  closedir(dir);
  const size_t shown = std::min(names.size(), kMaxListedLabels);
  std::partial_sort(names.begin(), names.begin() + static_cast<ptrdiff_t>(shown), names.end(),
                    NameOrder);
  names.resize(shown);
  for (std::string& name : names) name.resize(name.size() - std::strlen(kLabelExtension));
  return names;
}

std::optional<LabelDesign> ReadLabelFile(const std::string& file_name) {
  // A pipe, a device or a link the file layer does not follow is no label file.
  const int fd = platform::OpenDataFile(platform::FindFile(file_name), O_RDONLY);
  if (fd < 0) return std::nullopt;
  LabelDesign design;  // lines missing at the end stay empty
  LineReader lines(design);
  // However long a line, its start is kept and the rest passed over; a design whose lines
  // cannot all be read is not shown, so that it is never saved back without them.
  const platform::ReadThrough read =
      platform::ReadPassingOver(fd, [&lines](std::string_view block) { return lines.Take(block); });
  const int err = errno;
  close(fd);
  if (read == platform::ReadThrough::kFailed) platform::ThrowRuntimeError(err);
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
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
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
  const int fd = platform::OpenDataFile(named, O_WRONLY);
  if (fd < 0) return false;
  if (platform::CloseWritten(fd) != 0) return false;
  platform::NewFile file(path);
  file.Write(text);
  file.Replace();
  return true;
}

}  // namespace pw::labeler
