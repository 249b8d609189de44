/*
 * Follows a print job from the check of the printer to the text that arrives, first with a file in
 * the printer's place and then with a private CUPS scheduler. CheckPrinter comes first and sets
 * PrinterStatus; on failure it also raises PrinterError, shows a message and waits for a key.
 * PrinterWrite and PrinterWriteLn then add text to one job, and WaitEvent, WaitKey or the end of
 * the program closes it. On the way code page 437 becomes UTF-8 and CR LF becomes LF.
 */
#include "screenkit/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/dos_error.h"
#include "platform/printer.h"
#include "screenkit/events.h"
#include "screenkit/screen.h"
#include "tests/support/headless_kit.h"
#include "tests/support/private_cupsd.h"
#include "tests/support/scoped_env.h"

namespace pw::screenkit {
namespace {

using testing::HeadlessKit;
using testing::ReadFile;
using testing::ScopedEnv;
using testing::WriteFile;

constexpr const char* kErrorLine = " PRINTER ERROR - CHECK PRINTER. ";
constexpr const char* kKeyLine = "   PRESS ANY KEY TO CONTINUE. ";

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
    // Two keys are scripted so that a second wait would show: Key would then be 'z' and not 'q'.
    HeadlessKit hk("key q\nkey z", testing::At(2026, 12, 16, 9, 41, 30), variant);
    Kit& kit = hk.kit();
    kit.graph.SetFillStyle(kSolidFill, 2);
    kit.graph.Bar(0, 0, 639, 349);
    // Pen 5 marks the one-line message, which is drawn in the colour already set; the framed one
    // brings its own 4.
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
      // The shadow sticks out on the left: with the box's edge at 80, x 82 is grey, 78 is black
      // and 75 is still the old 2.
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
  // A good check sets PrinterStatus but does not clear PrinterError, so a flag left by an earlier
  // failure stays up until something else lowers it.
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

  // Two writes make one line: PrinterWrite adds no line end, and PrinterWriteLn puts one after the
  // form feed, which gives the 4 bytes x, y, FF and LF. WaitKey closes the job just as WaitEvent
  // does.
  PrinterWrite(kit, "x");
  PrinterWriteLn(kit, "y\f");
  WaitKey(kit);
  EXPECT_EQ(ReadFile(file).substr(ReadFile(file).size() - 4), "xy\f\n");
}

// A FIFO that nobody reads would take no text: the printer is off, and nothing waits for it.
TEST(PrinterFile, AFifoNobodyReadsIsAPrinterThatIsNotReady) {
  HeadlessKit hk("key q");
  const std::string fifo = hk.dir().File("lpt1");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const ScopedEnv printer("PLANWICK_PRINTER", fifo);
  // A blocking open of a FIFO for writing waits until a reader comes, so the test would hang here
  // if the check used one.
  CheckPrinter(hk.kit(), 1);
  EXPECT_TRUE(hk.kit().PrinterError);
  EXPECT_NE(hk.kit().PrinterStatus, kPrinterReady);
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
  // Takes the file's directory away after a good check, so the failure first shows when the wait
  // sends the held text.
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
  // No wait follows the write, so only the end of the program can send the job.
  const int code = RunGraphicalProgram({}, [](Kit& kit) {
    CheckPrinter(kit, 1);
    PrinterWriteLn(kit, "last words");
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFile(file), "last words\n");
}

// A long job: lines of code page 437 text whose CR LF pairs fall on every place around the
// pieces' edges, and the same text as the printer receives it.
struct LongJob {
  std::string cp437, printed;
};
LongJob MakeLongJob(size_t bytes) {
  LongJob job;
  // The run of x grows from 0 to 96 and starts again, so the line ends drift against a fixed piece
  // size. A line without x is 10 bytes going in and 16 coming out: é takes 2 bytes in UTF-8, a box
  // character 3, and the CR goes. Whole lines are added, so the job may run a little past the size
  // asked for.
  for (size_t line = 0; job.cp437.size() < bytes; ++line) {
    const std::string text = std::string(line % 97, 'x') + "Caf\x82 \xc9\xcd\xbb";
    job.cp437 += text + "\r\n";
    job.printed += std::string(line % 97, 'x') + "Café ╔═╗\n";
  }
  return job;
}

TEST(PrinterFile, ALongJobGoesOutWhileItIsWrittenAndArrivesWhole) {
  HeadlessKit hk("key q\nkey q");
  const std::string file = hk.dir().File("lpt1.txt");
  const ScopedEnv printer("PLANWICK_PRINTER", file);
  Kit& kit = hk.kit();
  CheckPrinter(kit, 1);
  ASSERT_FALSE(kit.PrinterError);
  const LongJob job = MakeLongJob(1 << 20);
  for (size_t at = 0; at < job.cp437.size(); at += 1000) {
    PrinterWrite(kit, std::string_view(job.cp437).substr(at, 1000));
  }
  // Most of it is there before the job ends, and all of it after.
  EXPECT_GT(ReadFile(file).size(), job.printed.size() / 2);
  WaitEvent(kit);
  // EXPECT_TRUE on the comparison keeps a failure from printing both megabyte texts.
  EXPECT_TRUE(ReadFile(file) == job.printed);

  // A piece that ends between the CR and the LF of a line end.
  std::filesystem::remove(file);
  CheckPrinter(kit, 1);
  // 65535 x and a CR make exactly 64 KiB, and the LF comes only with the next write. The CR has to
  // be held until then: sent at once, it would stay in the output before the LF.
  PrinterWrite(kit, std::string(64 * 1024 - 1, 'x') + "\r");
  PrinterWrite(kit, "\nend\r\n");
  WaitEvent(kit);
  EXPECT_TRUE(ReadFile(file) == std::string(64 * 1024 - 1, 'x') + "\nend\n");
}

// A CR is dropped only before an LF; alone it stays, as does a form feed.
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

// The printer tests on a scheduler of their own.
class CupsPrinter : public ::testing::Test {
 protected:
  // One scheduler serves the whole suite, so the queue's state and its job count carry over from
  // test to test.
  static void SetUpTestSuite() { cupsd_ = std::make_unique<testing::PrivateCupsd>(); }
  static void TearDownTestSuite() { cupsd_.reset(); }

  void SetUp() override {
    if (!cupsd_->skip_reason().empty()) GTEST_SKIP() << cupsd_->skip_reason();
    // An earlier test may have left the queue stopped or rejecting, so it is opened again before
    // the next one.
    ASSERT_EQ(Run("cupsenable pwtest && cupsaccept pwtest"), 0);
  }

  static int Run(const std::string& command) { return cupsd_->Run(command); }
  static int JobCount() { return cupsd_->JobCount(); }
  static std::string Output() { return cupsd_->Output(); }

  static inline std::unique_ptr<testing::PrivateCupsd> cupsd_;
};

TEST_F(CupsPrinter, WhatOnePrintCommandWritesArrivesAsOneJob) {
  // Jobs of earlier tests are counted too, so only the difference means something.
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
  // The scheduler prints in its own time, so the text is waited for and not read at once.
  EXPECT_EQ(cupsd_->AwaitOutput(expected), expected);
  EXPECT_EQ(JobCount(), jobs_before + 1);
}

TEST_F(CupsPrinter, ALongJobArrivesAsOneJobByteForByte) {
  const int jobs_before = JobCount();
  HeadlessKit hk("key a");
  Kit& kit = hk.kit();
  CheckPrinter(kit, 1);
  ASSERT_FALSE(kit.PrinterError);
  const LongJob job = MakeLongJob(400 * 1024);
  for (size_t at = 0; at < job.cp437.size(); at += 777) {
    PrinterWrite(kit, std::string_view(job.cp437).substr(at, 777));
  }
  CheckPrinter(kit, 1);  // a job on its way is a printer that is ready
  EXPECT_FALSE(kit.PrinterError);
  WaitEvent(kit);
  // The queue's device holds the last job.
  EXPECT_TRUE(cupsd_->AwaitOutput(job.printed) == job.printed);
  EXPECT_EQ(JobCount(), jobs_before + 1);
}

TEST_F(CupsPrinter, AStoppedOrRejectingQueueGivesThePrinterErrorAndPrintsNothing) {
  for (const char* command : {"cupsdisable pwtest", "cupsreject pwtest"}) {
    SCOPED_TRACE(command);
    // Both switches are opened first, so that only the one named by command is at fault. In CUPS a
    // stopped queue still takes jobs and a rejecting one does not, yet both must count as a
    // printer that is not ready.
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
  // EXPECT lets the test go on after a failure; an ASSERT would return here and leave the later
  // tests without their queue.
  EXPECT_TRUE(hk.kit().PrinterError);
  // The queue comes back for the other tests.
  ASSERT_EQ(cupsd_->AddQueue(), 0);
}

}  // namespace
}  // namespace pw::screenkit
