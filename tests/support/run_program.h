// Runs a built program in a directory with extra environment, and keeps what it printed.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/headless_kit.h"

extern char** environ;

namespace pw::testing {

struct ProgramRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// `env` entries override or (with an empty value) remove the caller's variables; `args` are
// the command tail.
inline ProgramRun RunIn(const std::string& dir, const std::string& program,
                        const std::vector<std::pair<std::string, std::string>>& env,
                        const std::vector<std::string>& args = {}) {
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    bool overridden = key.rfind("PLANWICK_", 0) == 0;
    for (const auto& [k, v] : env) overridden |= k == key;
    if (!overridden) vars.push_back(entry);
  }
  for (const auto& [k, v] : env) {
    if (!v.empty()) vars.push_back(k + "=" + v);
  }
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);

  const std::string out = dir + "/.stdout", err = dir + "/.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::string path = program;
  std::vector<std::string> words = args;
  std::vector<char*> argv{path.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ProgramRun run;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

// A built program alone in a folder of its own, for tests of the program without the rest of
// the suite: a program finds the suite's others beside itself. A hard link where the file
// system allows one, a copy otherwise; the folder goes with the object.
class LoneProgram {
 public:
  explicit LoneProgram(const std::string& program) {
    char tmpl[] = "/tmp/planwick-alone-XXXXXX";
    dir_ = mkdtemp(tmpl);
    path_ = (dir_ / std::filesystem::path(program).filename()).string();
    std::error_code ec;
    std::filesystem::create_hard_link(program, path_, ec);
    if (ec) std::filesystem::copy_file(program, path_);
  }
  ~LoneProgram() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  LoneProgram(const LoneProgram&) = delete;
  LoneProgram& operator=(const LoneProgram&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

}  // namespace pw::testing
