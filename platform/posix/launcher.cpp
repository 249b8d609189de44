#include "platform/launcher.h"

#include <dirent.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace pw::platform {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// An entry of `dir` named `base` case-blind, as a path.
std::optional<std::string> FindInDir(const std::string& dir, const std::string& base) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, base.c_str()) != 0) continue;
    const std::string path = (dir.empty() ? "./" : dir + "/") + e->d_name;
    if (IsExecutableFile(path)) {
      found = path;
      if (base == e->d_name) break;  // an exact spelling wins
    }
  }
  closedir(d);
  return found;
}

std::optional<std::string> FindInDirWithLinuxName(const std::string& dir,
                                                  const std::string& base) {
  if (auto p = FindInDir(dir, base)) return p;
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) {
    const std::string ext = base.substr(dot);
    if (strcasecmp(ext.c_str(), ".exe") == 0 || strcasecmp(ext.c_str(), ".com") == 0)
      return FindInDir(dir, base.substr(0, dot));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindProgram(const std::string& name) {
  if (name.empty()) return std::nullopt;
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos)
    return FindInDirWithLinuxName(name.substr(0, slash), name.substr(slash + 1));
  if (auto p = FindInDirWithLinuxName("", name)) return p;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string dirs = path;
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
    if (!dir.empty()) {
      if (auto p = FindInDirWithLinuxName(dir, name)) return p;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::nullopt;
}

std::vector<std::string> SplitTail(const std::string& tail) {
  std::vector<std::string> args;
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    const size_t start = i;
    while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t') ++i;
    if (i > start) args.push_back(tail.substr(start, i - start));
  }
  return args;
}

std::optional<int> StartProgram(const std::string& name, const std::string& tail,
                                const std::vector<std::pair<std::string, std::string>>& env) {
  const std::optional<std::string> path = FindProgram(name);
  if (!path) return std::nullopt;
  std::vector<std::string> args = SplitTail(tail);
  args.insert(args.begin(), *path);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const char* eq = std::strchr(*e, '=');
    const std::string key = eq ? std::string(*e, static_cast<size_t>(eq - *e)) : *e;
    bool replaced = false;
    for (const auto& [k, v] : env) replaced |= k == key;
    if (!replaced) env_text.emplace_back(*e);
  }
  for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  if (posix_spawn(&pid, path->c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
    return std::nullopt;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

}  // namespace pw::platform
