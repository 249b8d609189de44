#include "platform/launcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "platform/file_io.h"
#include "platform/folder_lock.h"
#include "platform/folders.h"
#include "platform/posix/instance_socket.h"

namespace pw::platform {
namespace {

constexpr size_t kMaxName = 67;
constexpr size_t kMaxTail = 255;

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An executable regular file that Linux can run: an ELF program or a script with "#!". A DOS
// program copied along with an old data folder (an "MZ" file, often with the execute bit from
// a FAT disk) is passed over, so that the search goes on to the suite's own program.
bool IsExecutableFile(const std::string& path) {
  if (!IsRegularFile(path) || access(path.c_str(), X_OK) != 0) return false;
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  char magic[4] = {};
  const ssize_t n = pread(fd, magic, sizeof magic, 0);
  close(fd);
  return (n >= 2 && magic[0] == '#' && magic[1] == '!') || (n == 4 && std::memcmp(magic,
                                                                                  "\x7f"
                                                                                  "ELF",
                                                                                  4) == 0);
}

bool HasExtension(const std::string& base, const char* ext) {
  return base.size() > 4 && strcasecmp(base.c_str() + base.size() - 4, ext) == 0;
}

// The entry of `dir` named `base` case-blind that `usable` accepts; an exact spelling wins.
std::optional<std::string> FindInDir(const std::string& dir, const std::string& base,
                                     bool (*usable)(const std::string&)) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, base.c_str()) != 0) continue;
    const std::string path = (dir.empty() ? "." : dir) + "/" + e->d_name;
    if (!usable(path)) continue;
    found = path;
    if (base == e->d_name) break;
  }
  closedir(d);
  return found;
}

// The program in one directory, by the DOS rules with the Linux plain name last.
std::optional<std::string> FindInDirectory(const std::string& dir, const std::string& base) {
  const bool has_extension = base.find('.') != std::string::npos;
  if (has_extension) {
    const bool batch = HasExtension(base, ".BAT");
    if (auto p = FindInDir(dir, base, batch ? IsRegularFile : IsExecutableFile)) return p;
    if (HasExtension(base, ".EXE") || HasExtension(base, ".COM"))
      return FindInDir(dir, base.substr(0, base.size() - 4), IsExecutableFile);
    return std::nullopt;
  }
  if (auto p = FindInDir(dir, base + ".COM", IsExecutableFile)) return p;
  if (auto p = FindInDir(dir, base + ".EXE", IsExecutableFile)) return p;
  if (auto p = FindInDir(dir, base + ".BAT", IsRegularFile)) return p;
  return FindInDir(dir, base, IsExecutableFile);
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the program and waits for it; the descriptors of `lent` (-1 for none) are inherited.
std::optional<int> Spawn(const std::string& path, const std::vector<std::string>& args,
                         const Environment& env, const Configuration& config,
                         std::initializer_list<int> lent) {
  std::vector<std::string> argv_text = args;
  argv_text.insert(argv_text.begin(), path);
  std::vector<std::string> env_text = config.ChildEnvironment(env);
  std::vector<char*> argv = Pointers(argv_text);
  std::vector<char*> envp = Pointers(env_text);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The same number on both sides: the child keeps the descriptor across its start.
  for (const int fd : lent) {
    if (fd >= 0) posix_spawn_file_actions_adddup2(&actions, fd, fd);
  }
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return std::nullopt;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::optional<std::string> FindProgram(const std::string& raw_name, const Configuration& config) {
  std::string name;
  for (const char c : raw_name.substr(0, kMaxName)) {
    if (c == ' ' || c == '\t') continue;
    name.push_back(c == '\\' ? '/' : c);
  }
  if (name.empty() || name.back() == '/') return std::nullopt;
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos)
    return FindInDirectory(slash == 0 ? "/" : name.substr(0, slash), name.substr(slash + 1));
  if (auto p = FindInDirectory("", name)) return p;
  // The suite's programs are installed together, so each finds the others even when a
  // desktop menu started it with some other PATH.
  if (const std::string own = ProgramFolder(); !own.empty()) {
    if (auto p = FindInDirectory(own, name)) return p;
  }
  const std::string& dirs = config.path;
  size_t start = 0;
  for (;;) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
    if (!dir.empty()) {
      if (auto p = FindInDirectory(dir, name)) return p;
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

std::optional<int> RunAndWait(const std::string& path, const std::vector<std::string>& args,
                              const Environment& env, const Configuration& config) {
  return Spawn(path, args, env, config, {});
}

std::optional<int> StartProgram(const std::string& name, const std::string& tail,
                                const Environment& env, const Configuration& config) {
  const std::optional<std::string> path = FindProgram(name, config);
  if (!path) return std::nullopt;
  std::vector<std::string> args = SplitTail(tail.substr(0, kMaxTail));
  // A program started from the menus writes the folder as its starter's deputy while the
  // starter waits for it: the descriptor and the starter's process go with it.
  const int lock = HeldFolderDescriptor();
  Environment with_lock = env;
  if (lock >= 0) {
    with_lock.emplace_back("PLANWICK_FOLDER_LOCK",
                           std::to_string(lock) + ":" + std::to_string(getpid()));
  }
  // Whichever program shows the suite's window takes the calls of a second start.
  const int listener = HeldWindowCallListener();
  if (listener >= 0) with_lock.emplace_back("PLANWICK_WINDOW_SOCKET", std::to_string(listener));
  std::optional<int> result;
  if (HasExtension(*path, ".BAT")) {
    args.insert(args.begin(), *path);
    result = Spawn("/bin/sh", args, with_lock, config, {lock, listener});
  } else {
    result = Spawn(*path, args, with_lock, config, {lock, listener});
  }
  if (lock >= 0) RenewFolderLock();
  return result;
}

}  // namespace pw::platform
