// Times a built program started and waited for, once per benchmark iteration.
#pragma once

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

extern char** environ;

namespace pw::bench {

// Runs `program` in `dir` with the current environment each iteration; an iteration whose
// program cannot start or ends with another code than `expected_exit` stops the benchmark.
inline void SpawnEachIteration(benchmark::State& state, std::string program, const std::string& dir,
                               int expected_exit) {
  char* argv[] = {program.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("the program could not be started");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != expected_exit) {
      state.SkipWithError("the program ended with an unexpected code");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace pw::bench
