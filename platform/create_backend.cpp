/*
 * Picks and builds the backend a program runs on, headless or SDL, from its configuration.
 * CreateBackend copies the configuration into a wrapper, checks the settings the chosen backend
 * needs, then builds that backend with the wrapper's own log and terminal. The helpers for the
 * script and the window's place write into the same copy, so what they hand on is in the
 * configuration that Get gives the platform. A bad setting goes to stderr and throws Halt with 2.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>

#include "platform/configuration.h"
#include "platform/folders.h"
#include "platform/handler_registry.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "platform/posix/terminal.h"
#include "platform/posix/text_log.h"
#include "platform/sdl/sdl_backend.h"

namespace pw::platform {
namespace {

[[noreturn]] void BadSetup(const std::string& message) {
  std::cerr << message << "\n";
  throw Halt{2};
}

// The services every backend shares, owned beside it.
class OwningBackend : public Backend {
 public:
  explicit OwningBackend(const Configuration& config) : config_(config), log_(config.text_log) {}
  Platform& Get() override {
    Platform& platform = inner_->Get();
    // Points at the member copy, so the platform must not use it once this object is gone.
    platform.configuration = &config_;
    return platform;
  }

  Configuration config_;
  FileTextLog log_;
  StdioTerminal terminal_;
  // Declared last and so destroyed first, while the log and terminal it was built with still
  // exist.
  std::unique_ptr<Backend> inner_;
};

DateTime LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  DateTime t;
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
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
std::unique_ptr<Script> OpenScript(Configuration& config) {
  // F_GETFD fails for a number that is no open descriptor; the script is then opened by its path
  // instead.
  if (config.script_fd && fcntl(*config.script_fd, F_GETFD) != -1)
    return std::make_unique<Script>(*config.script_fd, config.script);
  const std::string& path = config.script;
  if (path.empty()) return nullptr;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) BadSetup("script " + path + ": " + std::strerror(errno));
  config.HandOn("PLANWICK_SCRIPT_FD", std::to_string(fd));
  auto script = std::make_unique<Script>(fd, path);
  const std::string fault = script->Validate();
  if (!fault.empty()) BadSetup(fault);
  return script;
}

// The file that carries the window's place: the one the starter handed down, or a new one in
// the private runtime folder named after this process, handed on to the programs it starts.
WindowPlaceFile PlaceFile(Configuration& config) {
  const std::optional<std::string> given = config.Variable("PLANWICK_WINDOW_PLACE");
  // An empty or relative path is passed over and a new one is named below.
  if (given && !given->empty() && given->front() == '/') return {*given, false};
  const std::string folder = HandlerRegistryFolder(config);
  if (!MakeFolders(folder)) return {};
  WindowPlaceFile file{folder + "/window-" + std::to_string(getpid()), true};
  config.HandOn("PLANWICK_WINDOW_PLACE", file.path);
  return file;
}

}  // namespace

std::unique_ptr<Backend> CreateBackend(const Configuration& config) {
  auto backend = std::make_unique<OwningBackend>(config);
  Configuration& own = backend->config_;
  if (!own.day_offset)
    BadSetup("PLANWICK_DAY_OFFSET must be a whole number of days from -1000000 to 1000000, not '" +
             own.day_offset_text + "'");
  const int64_t day_offset = *own.day_offset;
  if (own.video == "headless") {
    DateTime start = LocalNow();
    // The parsed clock is nullopt both when absent and when unreadable, so the text decides:
    // absent keeps the local time, unreadable ends in BadSetup.
    if (!own.clock_text.empty()) {
      if (!own.clock) {
        BadSetup("PLANWICK_CLOCK must be YYYY-MM-DDTHH:MM:SS from 1900 to 2200, not '" +
                 own.clock_text + "'");
      }
      start = *own.clock;
    }
    backend->inner_ = std::make_unique<HeadlessBackend>(OpenScript(own), start, day_offset,
                                                        backend->log_, backend->terminal_);
  } else if (own.video.empty() || own.video == "sdl") {
    if (!own.scale)
      BadSetup("PLANWICK_SCALE must be sharp, nearest or integer, not '" + own.scale_text + "'");
    if (!own.present)
      BadSetup("PLANWICK_PRESENT must be framebuffer or renderer, not '" + own.present_text + "'");
    // PlaceFile may make a folder and hand a variable on, so it comes after the checks above.
    backend->inner_ = CreateSdlBackend(backend->log_, backend->terminal_, *own.scale, *own.present,
                                       day_offset, own.sdl_video_driver_chosen, PlaceFile(own));
  } else {
    BadSetup("PLANWICK_VIDEO must be headless or sdl, not '" + own.video + "'");
  }
  return backend;
}

}  // namespace pw::platform
