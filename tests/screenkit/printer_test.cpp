#include "screenkit/printer.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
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
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_error.h"
#include "platform/printer.h"
#include "screenkit/events.h"
#include "screenkit/screen.h"
#include "tests/support/headless_kit.h"

extern char** environ;

namespace pw::screenkit {
namespace {

using testing::HeadlessKit;
using testing::ReadFile;
using testing::WriteFile;

constexpr const char* kErrorLine = " PRINTER ERROR - CHECK PRINTER. ";
constexpr const char* kKeyLine = "   PRESS ANY KEY TO CONTINUE. ";

// Sets (or with nullopt removes) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

bool Has(const std::string& log, const std::string& line) {
  return log.find(line + "\n") != std::string::npos;
}

TEST(CheckPrinter, APrinterThatIsOffShowsItsMessageAndWaits) {
  struct Case {
    const char* what;
    int mode;
    int box_x;  // the variant's left edge of the box
  };
  const Case cases[] = {{"framed", 1, 100}, {"framed, labeler", 1, 80}, {"one line", 0, 100}};
  const ScopedEnv printer("PLANWICK_PRINTER", "offline");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KitVariant variant;
    variant.printer_box_x = c.box_x;
    HeadlessKit hk("key q\nkey z", testing::At(2026, 12, 16, 9, 41, 30), variant);
    Kit& kit = hk.kit();
    kit.graph.SetFillStyle(kSolidFill, 2);
    kit.graph.Bar(0, 0, 639, 349);
    kit.graph.SetColor(5);
    CheckPrinter(kit, c.mode);

    EXPECT_TRUE(kit.PrinterError);
    EXPECT_NE(kit.PrinterStatus, kPrinterReady);
    EXPECT_EQ(kit.input.Key, 'q');  // one key was awaited
    const std::string log = hk.Log();
    if (c.mode == 1) {
      EXPECT_TRUE(Has(log, std::string("text 200 110 4 ") + kErrorLine)) << log;
      EXPECT_TRUE(Has(log, std::string("text 200 120 4 ") + kKeyLine)) << log;
      EXPECT_EQ(hk.Pixel(c.box_x + 2, 140), 7);  // the grey box
      EXPECT_EQ(hk.Pixel(c.box_x - 2, 140), 0);  // its shadow
      EXPECT_EQ(hk.Pixel(552, 152), 0);
      EXPECT_EQ(hk.Pixel(c.box_x - 5, 140), 2);  // left of the shadow, the screen as it was
    } else {
      EXPECT_EQ(log, std::string("text 225 144 5 ") + kErrorLine + "\n");
      EXPECT_EQ(hk.Pixel(300, 140), 2);  // no box
    }
  }
}

TEST(CheckPrinter, AReadyPrinterDrawsNothingAndLeavesTheFlagAsItWas) {
  HeadlessKit hk("key q");
  const ScopedEnv printer("PLANWICK_PRINTER", hk.dir().File("lpt1.txt"));
  Kit& kit = hk.kit();
  for (const bool before : {false, true}) {
    kit.PrinterError = before;
    CheckPrinter(kit, 1);
    EXPECT_EQ(kit.PrinterError, before);
    EXPECT_EQ(kit.PrinterStatus, kPrinterReady);
  }
  EXPECT_EQ(hk.Log(), "");
  EXPECT_EQ(kit.input.Key, 0);  // no key was awaited
}

TEST(PrinterFile, WhatOnePrintCommandWritesIsAppendedWhenTheProgramWaits) {
  HeadlessKit hk("key a\nkey b");
  const std::string file = hk.dir().File("lpt1.txt");
  WriteFile(file, "earlier\n");
  const ScopedEnv printer("PLANWICK_PRINTER", file);
  Kit& kit = hk.kit();

  CheckPrinter(kit, 1);
  ASSERT_FALSE(kit.PrinterError);
  PrinterWriteLn(kit, std::string(78, '-'));
  PrinterWriteLn(kit, "NOTE FOR 12/25/95");
  PrinterWriteLn(kit, "          Caf\x82 \x84 \xc9\xcd\xbb");
  EXPECT_EQ(ReadFile(file), "earlier\n");  // nothing yet: the command is still printing
  WaitEvent(kit);
  EXPECT_EQ(ReadFile(file),
            "earlier\n" + std::string(78, '-') + "\nNOTE FOR 12/25/95\n          Café ä ╔═╗\n");

  PrinterWrite(kit, "x");
  PrinterWriteLn(kit, "y\f");
  WaitKey(kit);
  EXPECT_EQ(ReadFile(file).substr(ReadFile(file).size() - 4), "xy\f\n");
}

TEST(PrinterFile, AFileThatCannotBeOpenedIsAPrinterThatIsNotReady) {
  HeadlessKit hk("key q");
  const ScopedEnv printer("PLANWICK_PRINTER", hk.dir().File("no-such-dir/lpt1.txt"));
  CheckPrinter(hk.kit(), 1);
  EXPECT_TRUE(hk.kit().PrinterError);
  EXPECT_TRUE(Has(hk.Log(), std::string("text 200 110 4 ") + kErrorLine));
}

TEST(PrinterFile, APrinterLostAfterItsCheckStopsTheProgramWithTheDeviceFault) {
  HeadlessKit hk("key q");
  std::filesystem::create_directory(hk.dir().File("spool"));
  const ScopedEnv printer("PLANWICK_PRINTER", hk.dir().File("spool/lpt1.txt"));
  Kit& kit = hk.kit();
  CheckPrinter(kit, 1);
  ASSERT_FALSE(kit.PrinterError);
  PrinterWriteLn(kit, "lost");
  std::filesystem::remove_all(hk.dir().File("spool"));
  try {
    WaitEvent(kit);
    FAIL() << "no run-time error";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.code, platform::kDeviceFault);
  }
  WaitEvent(kit);  // the lost text is not tried again
  EXPECT_EQ(kit.input.Key, 'q');
}

TEST(PrinterFile, TheLastJobIsSentWhenTheProgramEnds) {
  testing::TempDir dir;
  WriteFile(dir.File("script.txt"), "");
  const std::string file = dir.File("lpt1.txt");
  const ScopedEnv printer("PLANWICK_PRINTER", file);
  const ScopedEnv video("PLANWICK_VIDEO", "headless");
  const ScopedEnv script("PLANWICK_SCRIPT", dir.File("script.txt"));
  const ScopedEnv script_fd("PLANWICK_SCRIPT_FD", std::nullopt);
  const int code = RunGraphicalProgram({}, [](Kit& kit) {
    CheckPrinter(kit, 1);
    PrinterWriteLn(kit, "last words");
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFile(file), "last words\n");
}

TEST(PrintableText, LinesEndInLineFeedsAndCodePage437BecomesUtf8) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},     {"page\f", "page\f"},         {"over\rstrike", "over\rstrike"},
      {"\x9c\xe1\xf8\xfb", "£ß°√"}, {"\xb3\xc4\xda\xd9", "│─┌┘"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::PrintableText(c.in), c.out) << c.in;
}

// A CUPS scheduler of the test's own, in a temporary directory, listening on a socket there,
// with one text queue "pwtest" whose device is a file.
class CupsPrinter : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  void SetUp() override {
    if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
    ASSERT_EQ(Run("cupsenable pwtest && cupsaccept pwtest"), 0);
  }

  // Runs a shell command line against our scheduler; returns its exit status.
  static int Run(const std::string& command) {
    return std::system(("(" + command + ") >>" + dir_ + "/commands.log 2>&1").c_str());
  }

  // Every job the queue has had, finished or not.
  static int JobCount() {
    FILE* p = popen("lpstat -W all -o pwtest 2>/dev/null", "r");
    if (p == nullptr) return -1;
    int lines = 0;
    for (int c = fgetc(p); c != EOF; c = fgetc(p)) lines += c == '\n';
    pclose(p);
    return lines;
  }

  static std::string Output() { return ReadFile(dir_ + "/lpt1.out"); }

  static inline std::string dir_;
  static inline std::string skip_reason_;
  static inline pid_t pid_ = -1;
  static inline std::vector<std::unique_ptr<ScopedEnv>> env_;
};

bool Executable(const char* path) {
  return access(path, X_OK) == 0;
}

bool Answers(const std::string& socket_path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_path.c_str());
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

void CupsPrinter::SetUpTestSuite() {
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
  namespace fs = std::filesystem;
  for (const char* sub : {"spool", "tmp", "cache", "state", "log", "ppd", "home"}) {
    fs::create_directory(dir_ + "/" + sub);
  }
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const std::string sock = dir_ + "/cups.sock";
  WriteFile(dir_ + "/cupsd.conf", "Listen " + sock +
                                      "\nLogLevel debug\nBrowsing No\nWebInterface No\n"
                                      "DefaultAuthType None\n"
                                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                      "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                      "  </Limit>\n</Policy>\n");
  // As root the scheduler runs its filters as lp; as anybody else, as that user.
  const bool root = geteuid() == 0;
  const group* own_group = getgrgid(getegid());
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
  WriteFile(dir_ + "/text.ppd",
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
  env_.push_back(std::make_unique<ScopedEnv>("HOME", dir_ + "/home"));
  env_.push_back(std::make_unique<ScopedEnv>("LPDEST", std::nullopt));
  env_.push_back(std::make_unique<ScopedEnv>("PRINTER", std::nullopt));
  env_.push_back(std::make_unique<ScopedEnv>("PLANWICK_PRINTER", std::nullopt));

  const std::string conf = dir_ + "/cupsd.conf", files_conf = dir_ + "/cups-files.conf";
  const std::string out = dir_ + "/log/cupsd.out";
  const char* argv[] = {"cupsd", "-f", "-c", conf.c_str(), "-s", files_conf.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int spawned =
      posix_spawn(&pid_, "/usr/sbin/cupsd", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    skip_reason_ = "cupsd could not be started";
    return;
  }
  for (int i = 0; i < 200 && !Answers(sock); ++i) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      skip_reason_ = "cupsd ended at once: " + ReadFile(out) + ReadFile(dir_ + "/log/error_log");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!Answers(sock)) {
    skip_reason_ = "cupsd does not answer on " + sock;
    return;
  }
  if (Run("lpadmin -p pwtest -E -v file://" + dir_ + "/lpt1.out -P " + dir_ + "/text.ppd") != 0 ||
      Run("lpadmin -d pwtest") != 0) {
    skip_reason_ = "the test queue could not be made: " + ReadFile(dir_ + "/commands.log");
  }
}

void CupsPrinter::TearDownTestSuite() {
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

TEST_F(CupsPrinter, WhatOnePrintCommandWritesArrivesAsOneJob) {
  const int jobs_before = JobCount();
  HeadlessKit hk("key a");
  Kit& kit = hk.kit();
  CheckPrinter(kit, 1);
  EXPECT_FALSE(kit.PrinterError);
  EXPECT_EQ(kit.PrinterStatus, kPrinterReady);
  EXPECT_EQ(hk.Log(), "");

  PrinterWriteLn(kit, "NOTE FOR 12/25/95");
  PrinterWriteLn(kit, "          Caf\x82 at noon");
  PrinterWriteLn(kit, "");
  EXPECT_EQ(JobCount(), jobs_before);  // nothing is sent while the command prints
  WaitEvent(kit);

  const std::string expected = "NOTE FOR 12/25/95\n          Café at noon\n\n";
  for (int i = 0; i < 300 && Output() != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(Output(), expected);
  EXPECT_EQ(JobCount(), jobs_before + 1);
}

TEST_F(CupsPrinter, AStoppedOrRejectingQueueGivesThePrinterErrorAndPrintsNothing) {
  for (const char* command : {"cupsdisable pwtest", "cupsreject pwtest"}) {
    SCOPED_TRACE(command);
    ASSERT_EQ(Run("cupsenable pwtest && cupsaccept pwtest && " + std::string(command)), 0);
    const int jobs_before = JobCount();
    HeadlessKit hk("key q");
    Kit& kit = hk.kit();
    CheckPrinter(kit, 1);
    EXPECT_TRUE(kit.PrinterError);
    EXPECT_TRUE(Has(hk.Log(), std::string("text 200 110 4 ") + kErrorLine)) << hk.Log();
    EXPECT_EQ(kit.input.Key, 'q');
    EXPECT_EQ(JobCount(), jobs_before);
  }
}

TEST_F(CupsPrinter, NoDefaultDestinationIsAPrinterThatIsNotReady) {
  ASSERT_EQ(Run("lpadmin -x pwtest"), 0);
  HeadlessKit hk("key q");
  CheckPrinter(hk.kit(), 1);
  EXPECT_TRUE(hk.kit().PrinterError);
  // The queue comes back for the other tests.
  ASSERT_EQ(Run("lpadmin -p pwtest -E -v file://" + dir_ + "/lpt1.out -P " + dir_ +
                "/text.ppd && lpadmin -d pwtest"),
            0);
}

}  // namespace
}  // namespace pw::screenkit
