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
#include "platform/text_file.h"

namespace pw::labeler {

namespace {

constexpr char kCtrlZ = '\x1a';  // the end of a DOS text file
// Past this many bytes a label file is not read further, so that no file holds up the screen;
// eight lines of 255 characters are far shorter.
constexpr size_t kReadLimit = 1024 * 1024;

bool IsRegularLabelEntry(const dirent& e) {
  const size_t len = std::strlen(e.d_name);
  const size_t ext = std::strlen(kLabelExtension);
  if (len <= ext || strcasecmp(e.d_name + len - ext, kLabelExtension) != 0) return false;
  if (e.d_type != DT_UNKNOWN) return e.d_type == DT_REG;
  struct stat st {};
  return lstat(e.d_name, &st) == 0 && S_ISREG(st.st_mode);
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
    for (const char c : block) {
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
  const std::string path = platform::FindFile(file_name);
  // Neither a link out of the folder nor a pipe or device is a label file.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  LabelDesign design;  // lines missing at the end stay empty
  LineReader lines(design);
  char block[4096];
  for (size_t total = 0; total < kReadLimit;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      close(fd);
      platform::ThrowRuntimeError(err);
    }
    if (n == 0) break;
    total += static_cast<size_t>(n);
    if (!lines.Take(std::string_view(block, static_cast<size_t>(n)))) break;
  }
  if (close(fd) != 0) platform::ThrowRuntimeError(errno);
  return design;
}

bool WriteLabelFile(const std::string& file_name, const LabelDesign& design) {
  const std::string path = platform::FindFile(file_name);
  // The file is opened for writing once as a test that it can be had, without emptying an
  // old one: a read-only file, a folder or a link of that name cannot.
  constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  bool created = true;
  int fd = platform::OpenForWriting(path, kFlags | O_CREAT | O_EXCL);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = platform::OpenForWriting(path, kFlags);
  }
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (platform::CloseWritten(fd) != 0 || !regular) {
    if (created) unlink(path.c_str());
    return false;
  }

  std::string text;
  for (const std::string& line : design) text += line + "\r\n";
  try {
    platform::ReplaceTextFile(path, text);
  } catch (const platform::RuntimeError&) {
    if (created) unlink(path.c_str());
    throw;
  }
  return true;
}

}  // namespace pw::labeler
