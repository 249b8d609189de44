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

// The folders the desktop mounts the user's removable media in, where drive A: is looked for
// when PLANWICK_DRIVE_A does not name it: those PLANWICK_MEDIA_ROOTS lists, separated by ":"
// (set but empty: none), by default /run/media/USER and /media/USER, where udisks mounts them.
// Only paths from the root count; a login name that is no plain name gives no default.
std::vector<std::string> MediaRoots(const Configuration& c) {
  std::vector<std::string> roots;
  if (const std::optional<std::string> listed = c.Variable("PLANWICK_MEDIA_ROOTS")) {
    std::string_view rest = *listed;
    while (!rest.empty()) {
      const size_t colon = std::min(rest.find(':'), rest.size());
      const std::string_view root = rest.substr(0, colon);
      if (!root.empty() && root[0] == '/') roots.emplace_back(root);
      rest.remove_prefix(std::min(colon + 1, rest.size()));
    }
    return roots;
  }
  if (c.user.empty() || c.user == "." || c.user == ".." || c.user.find('/') != std::string::npos)
    return roots;
  return {"/run/media/" + c.user, "/media/" + c.user};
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
  c.window_socket = c.Variable("PLANWICK_WINDOW_SOCKET");
  c.syslog = text("PLANWICK_SYSLOG");

  c.home = text("HOME");
  c.user = text("USER");
  if (c.user.empty()) c.user = text("LOGNAME");
  c.shell = text("SHELL");
  if (c.shell.empty()) c.shell = "/bin/sh";
  c.path = text("PATH");
  c.xdg_runtime_dir = text("XDG_RUNTIME_DIR");
  c.xdg_state_home = text("XDG_STATE_HOME");
  c.data_folder = DataFolder(c);
  c.drive_a = text("PLANWICK_DRIVE_A");
  c.media_roots = MediaRoots(c);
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
    if (!replaced && key != "PLANWICK_FOLDER_LOCK" && key != "PLANWICK_WINDOW_SOCKET")
      out.push_back(key + "=" + value);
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
