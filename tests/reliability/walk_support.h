// What the fault walk and the crash runs share: a data folder (with drive A: beside it) set to
// a starting state, a built program of the suite run in it from a script, and the rule that
// every file is, record by record, one of the states the operation passes through.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/headless_kit.h"

extern char** environ;

namespace pw::testing {

namespace fs = std::filesystem;

// Relative path (drive A:'s files as "A:/NAME") to content.
using FolderState = std::map<std::string, std::string>;

struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

class WalkFolder {
 public:
  WalkFolder() : data_(root_.path() / "data"), drive_(root_.path() / "drive-a") {
    fs::create_directories(data_);
  }
  const fs::path& data() const { return data_; }
  const fs::path& root() const { return root_.path(); }
  std::string File(const std::string& name) const { return (data_ / name).string(); }

  FolderState State() const {
    FolderState state;
    for (const auto& [dir, prefix] : {std::pair{data_, std::string()}, {drive_, "A:/"}}) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.is_regular_file()) state[prefix + e.path().filename().string()] = ReadFile(e.path());
      }
    }
    return state;
  }

  void Restore(const FolderState& state) const {
    std::error_code ec;
    fs::remove_all(data_, ec);
    fs::remove_all(drive_, ec);
    fs::create_directories(data_);
    for (const auto& [name, bytes] : state) {
      if (name.rfind("A:/", 0) == 0) {
        fs::create_directories(drive_);
        WriteFile((drive_ / name.substr(3)).string(), bytes);
      } else {
        WriteFile(File(name), bytes);
      }
    }
  }

  // A command the programs are started under (its first word a full path), such as setpriv
  // to run them as another user; empty for none.
  std::vector<std::string> wrapper;

  // Starts `program` in the data folder with `script` (and `args`); `fault` is the seam's
  // PLANWICK_FAULT or empty. Waits for it unless `started` is given, which then gets the pid.
  Outcome Run(const std::string& program, const std::vector<std::string>& args,
              const std::string& script, const std::string& fault,
              const std::function<void(pid_t)>& started = nullptr) const {
    WriteFile((root_.path() / "script.txt").string(), script);
    const std::string bin = std::string(PW_BUILD_DIR) + "/bin";
    std::vector<std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("PLANWICK_", 0) != 0 && entry.rfind("PATH=", 0) != 0) vars.push_back(entry);
    }
    const char* path = std::getenv("PATH");
    vars.push_back("PATH=" + bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    vars.push_back("PLANWICK_VIDEO=headless");
    vars.push_back("PLANWICK_SCRIPT=" + (root_.path() / "script.txt").string());
    vars.push_back("PLANWICK_CLOCK=2026-12-16T09:41:30");
    vars.push_back("PLANWICK_PRINTER=" + (root_.path() / "printer.txt").string());
    vars.push_back("PLANWICK_DRIVE_A=" + drive_.string());
    if (!fault.empty()) vars.push_back("PLANWICK_FAULT=" + fault);
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_text = wrapper;
    argv_text.push_back(bin + "/" + program);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string out = (root_.path() / "out.txt").string();
    const std::string err = (root_.path() / "err.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, data_.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    Outcome outcome;
    if (posix_spawn(&pid, argv_text[0].c_str(), &actions, &attr, argv.data(), envp.data()) == 0) {
      if (started) started(pid);
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    outcome.out = ReadFile(out);
    outcome.err = ReadFile(err);
    return outcome;
  }

 private:
  TempDir root_;
  fs::path data_;
  fs::path drive_;
};

// The record size of a record file by its name (case-blind), or 0 for a file written whole.
inline size_t RecordSizeOf(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name == "HBPHONE.DAT") return 1196;
  if (name == "HDAILY.DAT") return 1458;
  for (const char* note : {"HAPPOINT.DAT", "HNOTE.DAT", "HREMIND.DAT", "HFACTS.DAT", "HPHNOTE.DAT",
                           "JOURNAL.INF", "INFO.INF", "TODO.LST"})
    if (name == note) return 1582;
  return 0;
}

// Whether every file of `now` is one of the `states` it may be in: a file written whole equal
// to one of them, a record file holding only whole records each equal to the record of one of
// them and having the size of one. Files the states do not have may not be there, nor may a
// file all of them have be missing. Empty when so, else what is wrong.
inline std::string Mismatch(const FolderState& now, const std::vector<FolderState>& states,
                            bool files_may_be_missing = false) {
  std::set<std::string> names;
  for (const FolderState& s : states)
    for (const auto& [name, bytes] : s) names.insert(name);
  for (const auto& [name, bytes] : now)
    if (names.count(name) == 0) return "a file no state has: " + name;
  for (const std::string& name : names) {
    std::vector<const std::string*> versions;
    bool everywhere = true;
    for (const FolderState& s : states) {
      const auto it = s.find(name);
      if (it != s.end()) {
        versions.push_back(&it->second);
      } else {
        everywhere = false;
      }
    }
    const auto it = now.find(name);
    if (it == now.end()) {
      if (everywhere && !files_may_be_missing) return "missing: " + name;
      continue;
    }
    const std::string& bytes = it->second;
    bool whole = false;
    for (const std::string* v : versions) whole |= *v == bytes;
    if (whole) continue;
    const size_t record = name.rfind("A:/", 0) == 0 ? 0 : RecordSizeOf(name);
    if (record == 0) return "neither old nor new: " + name;
    bool size_known = false;
    for (const std::string* v : versions) size_known |= v->size() == bytes.size();
    if (!size_known) return "a size no state has: " + name + " " + std::to_string(bytes.size());
    for (size_t at = 0; at + record <= bytes.size(); at += record) {
      bool known = false;
      for (const std::string* v : versions)
        known |= at + record <= v->size() && v->compare(at, record, bytes, at, record) == 0;
      if (!known) return "a torn or unknown record: " + name + " #" + std::to_string(at / record);
    }
  }
  return {};
}

}  // namespace pw::testing
