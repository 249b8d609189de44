// A CUPS scheduler of the test's own, in a temporary directory, listening on a socket there,
// with one text queue "pwtest" whose device is a file, made the default destination. While it
// lives, this process and the programs it starts know no other printer.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/headless_kit.h"
#include "tests/support/scoped_env.h"

extern char** environ;

namespace pw::testing {

namespace cups_detail {

inline bool Executable(const char* path) {
  return access(path, X_OK) == 0;
}

// A connection that is accepted is proof enough that the scheduler is listening; no request is
// sent. The path must fit sun_path, which the short directory name under /tmp sees to.
inline bool Answers(const std::string& socket_path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_path.c_str());
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

}  // namespace cups_detail

class PrivateCupsd {
 public:
  // Starts the scheduler; when that cannot be done, skip_reason() says why.
  PrivateCupsd() { Start(); }
  // The scheduler is stopped and waited for before its directory goes, or it could still be
  // writing there during the removal. The test on pid_ matters: kill with -1 would signal every
  // process this user may signal. An empty dir_ means start-up ended before a directory was made.
  ~PrivateCupsd() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    env_.clear();
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // Empty means that the scheduler answers and the queue exists; a test should look here before
  // using anything else.
  const std::string& skip_reason() const { return skip_reason_; }

  // Runs a shell command line against the scheduler; returns its exit status.
  int Run(const std::string& command) const {
    // The parentheses make the redirection cover the whole command line, such as both halves of an
    // "&&". The log is what Start() quotes when the queue cannot be made.
    return std::system(("(" + command + ") >>" + dir_ + "/commands.log 2>&1").c_str());
  }

  // Makes the queue "pwtest" and the default destination, as after a removal.
  int AddQueue() const {
    // After -p, -E enables the queue and lets it accept jobs, so this also undoes a disable or
    // reject. The default is set only if the queue was made.
    return Run("lpadmin -p pwtest -E -v file://" + dir_ + "/lpt1.out -P " + dir_ +
               "/text.ppd && lpadmin -d pwtest");
  }

  // Every job the queue has had, finished or not.
  int JobCount() const {
    // lpstat prints one line for each job, so counting newlines counts jobs; "-W all" brings in
    // the completed ones. -1 means that the command could not be started, which differs from 0
    // jobs.
    FILE* p = popen("lpstat -W all -o pwtest 2>/dev/null", "r");
    if (p == nullptr) return -1;
    int lines = 0;
    for (int c = fgetc(p); c != EOF; c = fgetc(p)) lines += c == '\n';
    pclose(p);
    return lines;
  }

  // What the queue's device has received.
  std::string Output() const { return ReadFile(dir_ + "/lpt1.out"); }

  // Waits up to 15 s for the device to have received `expected`; returns what it has.
  std::string AwaitOutput(const std::string& expected) const {
    // 300 waits of 50 ms make the 15 s. On a timeout the caller gets whatever did arrive, so its
    // own comparison can show the difference.
    for (int i = 0; i < 300 && Output() != expected; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Output();
  }

 private:
  // Works through the steps in order and returns at the first that fails, with the reason in
  // skip_reason_. Nothing is undone here: the destructor clears up whatever exists by then.
  void Start() {
    using cups_detail::Answers;
    using cups_detail::Executable;
    namespace fs = std::filesystem;

    // All tools are looked for before anything is created, so a machine without CUPS is left
    // untouched.
    for (const char* tool :
         {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/sbin/cupsdisable", "/usr/sbin/cupsreject",
          "/usr/bin/lpstat", "/usr/lib/cups/filter/gziptoany"}) {
      if (!Executable(tool)) {
        skip_reason_ = std::string(tool) +
                       " is missing: tools/install-deps installs cups-daemon, cups-client and "
                       "cups-core-drivers";
        return;
      }
    }
    char tmpl[] = "/tmp/planwick-cups-XXXXXX";
    dir_ = mkdtemp(tmpl);
    for (const char* sub : {"spool", "tmp", "cache", "state", "log", "ppd", "home"}) {
      fs::create_directory(dir_ + "/" + sub);
    }
    // mkdtemp gives access to the owner alone. When the scheduler runs as root its filters run as
    // lp, and they must be able to pass through this directory to reach the spool and the output
    // file.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const std::string sock = dir_ + "/cups.sock";
    // The scheduler listens on the socket only, and asks for no login, so that lpadmin can change
    // queues without a password prompt.
    WriteFile(dir_ + "/cupsd.conf",
              "Listen " + sock +
                  "\nLogLevel debug\nBrowsing No\nWebInterface No\n"
                  "DefaultAuthType None\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                  "  </Limit>\n</Policy>\n");
    // As root the scheduler runs its filters as lp; as anybody else, as that user.
    const bool root = geteuid() == 0;
    const group* own_group = getgrgid(getegid());
    // Every path the scheduler writes to is moved into the directory, so a system-wide one is not
    // disturbed. "FileDevice Yes" is needed because the queue's device is a file, which CUPS
    // otherwise refuses.
    std::string files = "ServerRoot " + dir_ + "\nRequestRoot " + dir_ + "/spool\nTempDir " + dir_ +
                        "/tmp\nCacheDir " + dir_ + "/cache\nStateDir " + dir_ +
                        "/state\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nAccessLog " +
                        dir_ + "/log/access_log\nErrorLog " + dir_ + "/log/error_log\nPageLog " +
                        dir_ + "/log/page_log\nPrintcap " + dir_ + "/printcap\nFileDevice Yes\n";
    if (root) {
      files += "User lp\nGroup lp\nSystemGroup root\n";
    } else if (own_group != nullptr) {
      files += std::string("SystemGroup ") + own_group->gr_name + "\n";
    }
    WriteFile(dir_ + "/cups-files.conf", files);
    // A text queue: plain text passes to the device unchanged.
    WriteFile(
        dir_ + "/text.ppd",
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
        "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"PWTEXT.PPD\"\n"
        "*Manufacturer: \"Planwick\"\n*Product: \"(Text Printer)\"\n"
        "*ModelName: \"Planwick Text Printer\"\n*ShortNickName: \"Planwick Text Printer\"\n"
        "*NickName: \"Planwick Text Printer\"\n*PSVersion: \"(3010.000) 0\"\n"
        "*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
        "*FileSystem: False\n*Throughput: \"1\"\n*cupsVersion: 2.4\n"
        "*cupsFilter: \"text/plain 0 gziptoany\"\n"
        "*OpenUI *PageSize: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
        "*DefaultPageSize: Letter\n*PageSize Letter/Letter: \"\"\n*CloseUI: *PageSize\n"
        "*DefaultPageRegion: Letter\n*DefaultImageableArea: Letter\n"
        "*ImageableArea Letter/Letter: \"0 0 612 792\"\n*DefaultPaperDimension: Letter\n"
        "*PaperDimension Letter/Letter: \"612 792\"\n");
    // The file must exist before the next step, which hands it to lp, and Output() then reads as
    // empty until something is printed.
    WriteFile(dir_ + "/lpt1.out", "");
    if (root) {
      const passwd* lp = getpwnam("lp");
      if (lp == nullptr) {
        skip_reason_ = "there is no user lp for the scheduler's filters";
        return;
      }
      for (const char* owned : {"spool", "tmp", "cache", "lpt1.out"}) {
        if (chown((dir_ + "/" + owned).c_str(), lp->pw_uid, lp->pw_gid) != 0) {
          skip_reason_ = "cannot hand the scheduler's folders to lp";
          return;
        }
      }
    }

    // Our scheduler, and a client side that knows no other printer.
    env_.push_back(std::make_unique<ScopedEnv>("CUPS_SERVER", sock));
    // An empty home keeps the user's own lpoptions, with its saved default printer, out of the
    // test.
    env_.push_back(std::make_unique<ScopedEnv>("HOME", dir_ + "/home"));
    // The CUPS tools prefer LPDEST and PRINTER to the default destination, so a value from the
    // user's shell would send jobs past pwtest.
    env_.push_back(std::make_unique<ScopedEnv>("LPDEST", std::nullopt));
    env_.push_back(std::make_unique<ScopedEnv>("PRINTER", std::nullopt));
    env_.push_back(std::make_unique<ScopedEnv>("PLANWICK_PRINTER", std::nullopt));

    const std::string conf = dir_ + "/cupsd.conf", files_conf = dir_ + "/cups-files.conf";
    const std::string out = dir_ + "/log/cupsd.out";
    // -f keeps cupsd in the foreground. Otherwise it would detach, and pid_ would name a process
    // that had already ended, with nothing left to stop or wait for.
    const char* argv[] = {"cupsd", "-f", "-c", conf.c_str(), "-s", files_conf.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they are added: output must be opened before errors are sent to
    // the same file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned =
        posix_spawn(&pid_, "/usr/sbin/cupsd", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      // After a failed spawn the value in pid_ cannot be relied on, and the destructor would
      // signal it.
      pid_ = -1;
      skip_reason_ = "cupsd could not be started";
      return;
    }
    // Polls for up to 200 * 50 ms = 10 s. WNOHANG makes waitpid return at once, and it gives the
    // pid only if cupsd has ended. That call also collects the child, so pid_ is reset: the number
    // may be given to another process.
    for (int i = 0; i < 200 && !Answers(sock); ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        skip_reason_ = "cupsd ended at once: " + ReadFile(out) + ReadFile(dir_ + "/log/error_log");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The loop also ends when time runs out, so this asks once more. Here pid_ is kept, since the
    // process is still running and the destructor has to stop it.
    if (!Answers(sock)) {
      skip_reason_ = "cupsd does not answer on " + sock;
      return;
    }
    // This has to come last because lpadmin talks to the running scheduler, which it finds through
    // the CUPS_SERVER set above.
    if (AddQueue() != 0) {
      skip_reason_ = "the test queue could not be made: " + ReadFile(dir_ + "/commands.log");
    }
  }

  std::string dir_;
  std::string skip_reason_;
  pid_t pid_ = -1;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

}  // namespace pw::testing
