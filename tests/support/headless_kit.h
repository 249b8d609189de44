// A screen kit on the headless platform in a fresh temporary directory, driven by a script
// given as text. Tests read the framebuffer, the text log and the files it leaves.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/headless/headless_backend.h"
#include "platform/posix/terminal.h"
#include "platform/posix/text_log.h"
#include "screenkit/kit.h"

namespace pw::testing {

// A fresh directory, made the current one for the test's lifetime.
class TempDir {
 public:
  // mkdtemp writes the chosen name over the X's, so the template must be a writable array. The
  // current directory belongs to the whole process: nested objects must end in reverse order for
  // each to restore the right one.
  TempDir() {
    char tmpl[] = "/tmp/planwick-test-XXXXXX";
    path_ = mkdtemp(tmpl);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  // The directory is left before it is deleted. Owner rights are given back first because a test
  // may have taken them away, which would stop the removal; errors from these two steps are
  // ignored.
  ~TempDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
  std::filesystem::path old_;
};

// A file that cannot be opened reads as an empty string, so a test that must tell missing from
// empty has to check for existence itself.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces any earlier content. Binary mode keeps "\r\n" as given, and the temporary stream closes
// at the end of the statement, so a program started next sees the whole file.
inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Goes through the text form, for example 2026-12-16T09:41:30, so the parser's rules apply. The
// result is used unchecked: the numbers must make a real date and time.
inline platform::DateTime At(int y, int mo, int d, int h, int mi, int s = 0) {
  return *platform::ParseClock([&] {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", y, mo, d, h, mi, s);
    return std::string(text);
  }());
}

class HeadlessKit {
 public:
  explicit HeadlessKit(const std::string& script,
                       platform::DateTime start = At(2026, 12, 16, 9, 41, 30),
                       screenkit::KitVariant variant = {})
      : log_path_(dir_.File("text.log")), log_(log_path_) {
    WriteFile(dir_.File("script.txt"), script);
    const int fd = open(dir_.File("script.txt").c_str(), O_RDONLY | O_CLOEXEC);
    backend_ = std::make_unique<platform::HeadlessBackend>(
        std::make_unique<platform::Script>(fd, "script.txt"), start, 0, log_, terminal_);
    kit_ = std::make_unique<screenkit::Kit>(backend_->Get(), variant);
    kit_->platform.video.Open(kit_->frame);
  }

  screenkit::Kit& kit() { return *kit_; }
  const TempDir& dir() const { return dir_; }
  std::string Log() const { return ReadFile(log_path_); }
  int Pixel(int x, int y) const { return kit_->frame.At(x, y); }

 private:
  // The order matters: members are destroyed from the last up, so the kit goes before the backend,
  // log and terminal it works with, and the directory goes last.
  TempDir dir_;
  std::string log_path_;
  platform::FileTextLog log_;
  platform::StdioTerminal terminal_;
  std::unique_ptr<platform::HeadlessBackend> backend_;
  std::unique_ptr<screenkit::Kit> kit_;
};

}  // namespace pw::testing
