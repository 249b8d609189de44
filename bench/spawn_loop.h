// Starts a built program or a tool from a benchmark and waits for it, once or once per
// benchmark iteration.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace pw::bench {

struct SpawnOptions {
  std::string dir = {};       // the folder it runs in; empty: the benchmark's own
  bool quiet = false;         // its standard output goes to /dev/null
  bool quiet_errors = false;  // and so does its standard error
  bool no_input = false;      // its standard input is /dev/null
};

// A command with its arguments, ready to be run again and again with the current environment.
class Spawn {
 public:
  // args[0] is a path, or a name looked up on PATH.
  explicit Spawn(std::vector<std::string> args, const SpawnOptions& options = {})
      : args_(std::move(args)) {
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    posix_spawn_file_actions_init(&actions_);
    if (!options.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions_, options.dir.c_str());
    if (options.no_input) posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    if (options.quiet) posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    if (options.quiet_errors) {
      posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
    }
  }
  ~Spawn() { posix_spawn_file_actions_destroy(&actions_); }
  Spawn(const Spawn&) = delete;
  Spawn& operator=(const Spawn&) = delete;

  // Runs the command and waits for it: its exit code, or -1 when it could not be started or
  // did not exit.
  int Run() {
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv_[0], &actions_, nullptr, argv_.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::vector<std::string> args_;
  std::vector<char*> argv_;
  posix_spawn_file_actions_t actions_;
};

// Runs the command once: its exit code, or -1.
inline int RunOnce(std::vector<std::string> args, const SpawnOptions& options = {}) {
  return Spawn(std::move(args), options).Run();
}

// Runs `program` in `dir` each iteration; an iteration whose program cannot start or ends with
// another code than `expected_exit` stops the benchmark.
inline void SpawnEachIteration(benchmark::State& state, std::string program, const std::string& dir,
                               int expected_exit) {
  Spawn spawn({std::move(program)}, {.dir = dir});
  for (auto _ : state) {
    if (spawn.Run() != expected_exit) {
      state.SkipWithError("the program could not be started or ended with an unexpected code");
      break;
    }
  }
}

}  // namespace pw::bench
