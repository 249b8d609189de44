#include "platform/configuration.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/headless/script.h"

extern char** environ;

namespace pw::platform {
namespace {

constexpr int64_t kMaxDayOffset = 1'000'000;

std::optional<int> ParseDescriptor(std::string_view text) {
  int fd = -1;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (ec != std::errc{} || ptr != text.data() + text.size() || fd < 0) return std::nullopt;
  return fd;
}

// The default data folder, where the planwick command starts the programs and pwconvert works
// without --dir: $XDG_DATA_HOME/planwick when XDG_DATA_HOME is a path from the root (a relative
// one counts as unset, as the desktop's other programs take it), else ~/.local/share/planwick.
std::string DataFolder(const Configuration& c) {
  const std::string data = c.Variable("XDG_DATA_HOME").value_or("");
  if (!data.empty() && data[0] == '/') return data + "/planwick";
  if (!c.home.empty()) return c.home + "/.local/share/planwick";
  return "";
}

// Drive A:, the backup disk: PLANWICK_DRIVE_A, or drive-a in the default data folder.
std::string DriveAFolder(const Configuration& c) {
  const std::string set = c.Variable("PLANWICK_DRIVE_A").value_or("");
  if (!set.empty()) return set;
  if (!c.data_folder.empty()) return c.data_folder + "/drive-a";
  return "";
}

}  // namespace

std::optional<int64_t> ParseDayOffset(std::string_view text) {
  if (text.empty()) return 0;
  int64_t offset = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), offset);
  if (ec != std::errc{} || ptr != text.data() + text.size() || offset > kMaxDayOffset ||
      offset < -kMaxDayOffset)
    return std::nullopt;
  return offset;
}

Configuration Configuration::FromVariables(Environment variables) {
  Configuration c;
  c.variables = std::move(variables);
  auto text = [&](std::string_view name) { return c.Variable(name).value_or(""); };
  c.video = text("PLANWICK_VIDEO");
  c.script = text("PLANWICK_SCRIPT");
  if (const auto fd = c.Variable("PLANWICK_SCRIPT_FD")) c.script_fd = ParseDescriptor(*fd);
  c.clock_text = text("PLANWICK_CLOCK");
  if (!c.clock_text.empty()) c.clock = ParseClock(c.clock_text);
  c.text_log = text("PLANWICK_TEXTLOG");
  c.day_offset_text = text("PLANWICK_DAY_OFFSET");
  c.day_offset = ParseDayOffset(c.day_offset_text);
  c.scale_text = text("PLANWICK_SCALE");
  c.scale = sdl::ParseScaleMode(c.scale_text);
  c.present_text = text("PLANWICK_PRESENT");
  c.present = sdl::ParsePresentMode(c.present_text);
  c.sdl_video_driver_chosen = c.Variable("SDL_VIDEODRIVER").has_value();

  c.printer = text("PLANWICK_PRINTER");
  for (size_t i = 0; i < c.com.size(); ++i) {
    const std::string device = text("PLANWICK_COM" + std::to_string(i + 1));
    c.com[i] = device.empty() ? "/dev/ttyS" + std::to_string(i) : device;
  }
  c.folder_lock = c.Variable("PLANWICK_FOLDER_LOCK");
  c.syslog = text("PLANWICK_SYSLOG");

  c.home = text("HOME");
  c.shell = text("SHELL");
  if (c.shell.empty()) c.shell = "/bin/sh";
  c.path = text("PATH");
  c.xdg_runtime_dir = text("XDG_RUNTIME_DIR");
  c.xdg_state_home = text("XDG_STATE_HOME");
  c.data_folder = DataFolder(c);
  c.drive_a = DriveAFolder(c);
  return c;
}

Configuration Configuration::Read() {
  Environment variables;
  for (char** e = environ; *e != nullptr; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq == nullptr) {
      variables.emplace_back(*e, "");
    } else {
      variables.emplace_back(std::string(*e, static_cast<size_t>(eq - *e)), eq + 1);
    }
  }
  return FromVariables(std::move(variables));
}

std::optional<std::string> Configuration::Variable(std::string_view name) const {
  for (const auto& [key, value] : variables) {
    if (key == name) return value;
  }
  return std::nullopt;
}

void Configuration::HandOn(const std::string& name, const std::string& value) {
  for (auto& [key, old] : variables) {
    if (key == name) {
      old = value;
      return;
    }
  }
  variables.emplace_back(name, value);
}

std::vector<std::string> Configuration::ChildEnvironment(const Environment& extra) const {
  std::vector<std::string> out;
  for (const auto& [key, value] : variables) {
    const bool replaced =
        std::any_of(extra.begin(), extra.end(), [&](const auto& kv) { return kv.first == key; });
    if (!replaced && key != "PLANWICK_FOLDER_LOCK") out.push_back(key + "=" + value);
  }
  for (const auto& [key, value] : extra) out.push_back(key + "=" + value);
  return out;
}

const Configuration& Platform::Config() const {
  if (configuration != nullptr) return *configuration;
  // A platform made outside a program run, as a test makes one: the environment as it is now.
  static Configuration now;
  now = Configuration::Read();
  return now;
}

}  // namespace pw::platform
