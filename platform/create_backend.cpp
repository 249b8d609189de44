#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>

#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "platform/posix/terminal.h"
#include "platform/posix/text_log.h"
#include "platform/sdl/sdl_backend.h"

namespace pw::platform {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

[[noreturn]] void BadSetup(const std::string& message) {
  std::cerr << message << "\n";
  throw Halt{2};
}

// The services every backend shares, owned beside it.
class OwningBackend : public Backend {
 public:
  OwningBackend() : log_(Env("PLANWICK_TEXTLOG")) {}
  Platform& Get() override { return inner_->Get(); }

  FileTextLog log_;
  StdioTerminal terminal_;
  std::unique_ptr<Backend> inner_;
};

DateTime LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  DateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  return t;
}

// The script: a child of a scripted program reads on from the descriptor it inherited;
// otherwise PLANWICK_SCRIPT names the file, and its descriptor is left open for children.
std::unique_ptr<Script> OpenScript() {
  const std::string inherited = Env("PLANWICK_SCRIPT_FD");
  if (!inherited.empty()) {
    int fd = -1;
    const auto [ptr, ec] =
        std::from_chars(inherited.data(), inherited.data() + inherited.size(), fd);
    if (ec == std::errc{} && ptr == inherited.data() + inherited.size() && fd >= 0 &&
        fcntl(fd, F_GETFD) != -1) {
      return std::make_unique<Script>(fd, Env("PLANWICK_SCRIPT"));
    }
  }
  const std::string path = Env("PLANWICK_SCRIPT");
  if (path.empty()) return nullptr;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) BadSetup("script " + path + ": " + std::strerror(errno));
  setenv("PLANWICK_SCRIPT_FD", std::to_string(fd).c_str(), 1);
  auto script = std::make_unique<Script>(fd, path);
  const std::string fault = script->Validate();
  if (!fault.empty()) BadSetup(fault);
  return script;
}

// The days a parent program hands down; more than about 2700 years either way is no date.
int64_t DayOffsetFromEnv() {
  constexpr int64_t kMaxDayOffset = 1'000'000;
  const std::string text = Env("PLANWICK_DAY_OFFSET");
  if (text.empty()) return 0;
  int64_t offset = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), offset);
  if (ec != std::errc{} || ptr != text.data() + text.size() || offset > kMaxDayOffset ||
      offset < -kMaxDayOffset)
    BadSetup("PLANWICK_DAY_OFFSET must be a whole number of days from -1000000 to 1000000, not '" +
             text + "'");
  return offset;
}

}  // namespace

std::unique_ptr<Backend> CreateBackend() {
  auto backend = std::make_unique<OwningBackend>();
  const int64_t day_offset = DayOffsetFromEnv();
  const std::string video = Env("PLANWICK_VIDEO");
  if (video == "headless") {
    DateTime start = LocalNow();
    const std::string clock = Env("PLANWICK_CLOCK");
    if (!clock.empty()) {
      const auto parsed = ParseClock(clock);
      if (!parsed) {
        BadSetup("PLANWICK_CLOCK must be YYYY-MM-DDTHH:MM:SS from 1900 to 2200, not '" + clock +
                 "'");
      }
      start = *parsed;
    }
    backend->inner_ = std::make_unique<HeadlessBackend>(OpenScript(), start, day_offset,
                                                        backend->log_, backend->terminal_);
  } else if (video.empty() || video == "sdl") {
    const std::string scale = Env("PLANWICK_SCALE");
    const auto mode = sdl::ParseScaleMode(scale);
    if (!mode) BadSetup("PLANWICK_SCALE must be sharp, nearest or integer, not '" + scale + "'");
    backend->inner_ = CreateSdlBackend(backend->log_, backend->terminal_, *mode);
  } else {
    BadSetup("PLANWICK_VIDEO must be headless or sdl, not '" + video + "'");
  }
  return backend;
}

}  // namespace pw::platform
