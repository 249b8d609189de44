// pwconvert given what a hostile or unlucky server, folder or user can hand it: calendars
// whose time zones or sizes would make libical run without end or crash, FIFOs and devices
// among the inputs, and output names that are FIFOs, devices, links or folders. Each run is
// bounded in time, so that a hang fails the test instead of holding the suite up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/interchange/pwconvert_fixture.h"

namespace pw::testing {
namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// pwconvert on the data folder `cwd`, killed when it runs longer than any input may take it
// (exit 137).
Ran Bounded(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<std::string> argv = {"timeout", "-s", "KILL", "60", Bin("pwconvert"), "--dir", "."};
  argv.insert(argv.end(), args.begin(), args.end());
  return Command(argv, cwd, "", {{"TZ", "UTC"}});
}

// A calendar of `parts`, CR LF ended, beginning with an event the suite would take, so that
// a refusal shows that nothing at all was written.
std::string Calendar(const std::vector<std::string>& parts) {
  std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
      "BEGIN:VEVENT\r\nUID:good\r\nDTSTART;VALUE=DATE:20260704\r\nSUMMARY:Party\r\n"
      "END:VEVENT\r\n";
  for (const std::string& part : parts) text += part + "\r\n";
  return text + "END:VCALENDAR\r\n";
}

// A time zone whose one part changes by `rule` from `start`.
std::string Zone(const std::string& rule, const std::string& start = "19700101T000000") {
  return "BEGIN:VTIMEZONE\r\nTZID:Odd\r\nBEGIN:STANDARD\r\nDTSTART:" + start + "\r\nRRULE:" + rule +
         "\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0000\r\nEND:STANDARD\r\nEND:VTIMEZONE";
}

const std::string kEventInOdd =
    "BEGIN:VEVENT\r\nUID:odd\r\nDTSTART;TZID=Odd:20260101T100000\r\nEND:VEVENT";

std::string Repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += (i > 0 ? "\r\n" : "") + line;
  return text;
}

TEST(HostileInput, EachIsRefusedOrPassedOverInBoundedTimeAndNothingIsWritten) {
  TempDir dir;
  SuiteFolder suite(dir.File("suite"));
  // A FIFO that a time zone name reaches and that nobody writes: opened, it would block.
  ASSERT_EQ(mkfifo(dir.File("zone-fifo").c_str(), 0600), 0);
  const std::string to_fifo = "../../../../../../../../.." + dir.File("zone-fifo");
  // Twelve zone parts from the year 1 that change every year: far more changes than any zone.
  std::string many_parts = "BEGIN:VTIMEZONE\r\nTZID:Odd\r\n";
  for (int i = 0; i < 12; ++i) {
    many_parts +=
        "BEGIN:STANDARD\r\nDTSTART:00010101T000000\r\nRRULE:FREQ=YEARLY;BYMONTH=1;BYDAY=1SU\r\n"
        "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0000\r\nEND:STANDARD\r\n";
  }
  many_parts += "END:VTIMEZONE";
  const struct {
    const char* what;
    std::string text;  // empty: made by the case itself
    int code;
    std::string message;
  } cases[] = {
      {"a zone changing every second", Calendar({Zone("FREQ=SECONDLY"), kEventInOdd}), 1,
       "in.ics line 12: a time zone whose changes repeat other than yearly (FREQ=SECONDLY)"},
      {"a zone changing every minute from the year 1",
       Calendar({Zone("FREQ=MINUTELY", "00010101T000000"), kEventInOdd}), 1,
       "in.ics line 12: a time zone whose changes repeat other than yearly (FREQ=MINUTELY)"},
      {"a zone change that never comes",
       Calendar({Zone("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30", "00010101T000000"), kEventInOdd}), 1,
       "in.ics line 12: a time zone change that never comes"},
      {"a zone changing every hour of every day",
       Calendar({Zone("FREQ=YEARLY;BYMONTH=1;BYHOUR=0,1,2,3,4,5,6,7,8,9,10,11,12"), kEventInOdd}),
       1, "in.ics line 12: a time zone rule other than one month with its day"},
      {"zones of too many changes", Calendar({many_parts, kEventInOdd}), 1,
       "in.ics line 8: time zones that change more than 20000 times"},
      {"a zone name leading to a FIFO",
       Calendar(
           {"BEGIN:VEVENT\r\nUID:x\r\nDTSTART;TZID=" + to_fifo + ":20260101T100000\r\nEND:VEVENT"}),
       1, "in.ics line 10: a time zone name with \"..\" in it"},
      {"a component of too many lines",
       Calendar({"BEGIN:VEVENT\r\nUID:x\r\nDTSTART:20260101\r\n" + Repeated("X-A:1", 10000) +
                 "\r\nEND:VEVENT"}),
       1, "in.ics line 8: a VEVENT of more than 10000 lines"},
      {"a start line libical would take too long on",
       Calendar({"BEGIN:VEVENT\r\nUID:x\r\nDTSTART;X-PAD=" + std::string(70000, 'p') +
                 ":20260101\r\nEND:VEVENT"}),
       1, "in.ics line 10: DTSTART is longer than 65536 bytes"},
      {"a component that libical cannot name",
       "BEGIN:VCALENDAR\r\nBEGIN;:X\r\nEND:X\r\nEND:VCALENDAR\r\n", 0,
       "in.ics line 2): a X has no place in the suite"},
      {"a FIFO in a folder of calendars", "", 1, "cal/b.ics: a FIFO, not a regular file"},
      {"a FIFO named as the input", "", 1, "in.ics: a FIFO, not a regular file"},
  };
  const std::map<std::string, std::string> before = suite.Files();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.File("cal"));
    fs::remove(dir.File("in.ics"));
    std::string input = "../in.ics";
    if (std::string(c.what) == "a FIFO in a folder of calendars") {
      fs::create_directory(dir.File("cal"));
      WriteFile(dir.File("cal/a.ics"), Calendar({}));
      ASSERT_EQ(mkfifo(dir.File("cal/b.ics").c_str(), 0600), 0);
      input = "../cal";
    } else if (c.text.empty()) {
      ASSERT_EQ(mkfifo(dir.File("in.ics").c_str(), 0600), 0);
    } else {
      WriteFile(dir.File("in.ics"), c.text);
    }
    const Ran ran = Bounded({"import", input}, suite.path());
    EXPECT_EQ(ran.code, c.code) << ran.err;
    EXPECT_TRUE(Has(ran.err + ran.out, c.message)) << ran.err << ran.out;
    EXPECT_TRUE(suite.Files() == before) << "the data folder changed";
  }
}

TEST(HostileInput, RealZonesAndLinesLibicalNeedNotReadAreTaken) {
  TempDir dir;
  SuiteFolder suite(dir.File("suite"));
  // Central Europe as Outlook writes it, from 1601; Berlin by its system name; an inline
  // attachment larger than a line libical is given, which is left out.
  WriteFile(dir.File("in.ics"),
            Calendar({"BEGIN:VTIMEZONE\r\nTZID:W. Europe\r\nBEGIN:STANDARD\r\n"
                      "DTSTART:16011028T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
                      "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
                      "BEGIN:DAYLIGHT\r\nDTSTART:16010325T020000\r\n"
                      "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nTZOFFSETFROM:+0100\r\n"
                      "TZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE",
                      "BEGIN:VEVENT\r\nUID:w\r\nDTSTART;TZID=W. Europe:20260701T100000\r\n"
                      "SUMMARY:Summer\r\nATTACH;VALUE=BINARY;ENCODING=BASE64:" +
                          std::string(100000, 'A') + "\r\nEND:VEVENT",
                      "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;TZID=Europe/Berlin:20261201T100000\r\n"
                      "SUMMARY:Winter\r\nEND:VEVENT"}));
  const Ran ran = Bounded({"import", "--dry-run", "../in.ics"}, suite.path());
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_TRUE(Has(ran.out, "day note 7/1/26 \"08:00 Summer\"")) << ran.out;
  EXPECT_TRUE(Has(ran.out, "day note 12/1/26 \"09:00 Winter\"")) << ran.out;
}

bool IsLinkTo(const std::string& path, const std::string& target) {
  std::error_code ec;
  return fs::is_symlink(path, ec) && fs::read_symlink(path, ec).string() == target;
}

TEST(HostileOutput, FifosAndDevicesAreWrittenLinksFollowedAndFoldersRefused) {
  TempDir dir;
  SuiteFolder suite(dir.File("suite"));
  suite.Note(0, "7/4/26", {"Party"});
  fs::create_directories(dir.File("out"));
  fs::create_directories(dir.File("synced"));
  const std::string out = dir.File("out");

  // A FIFO: what is written is what its reader reads, and the FIFO stays.
  ASSERT_EQ(mkfifo(dir.File("out/fifo.ics").c_str(), 0600), 0);
  const Ran through = Command({"sh", "-c",
                               "timeout 60 cat fifo.ics > read.ics & " + Bin("pwconvert") +
                                   " --dir ../suite export --ics fifo.ics; code=$?; wait; "
                                   "exit $code"},
                              out);
  EXPECT_EQ(through.code, 0) << through.err;
  EXPECT_TRUE(fs::is_fifo(dir.File("out/fifo.ics")));
  EXPECT_TRUE(Has(ReadFile(dir.File("out/read.ics")), "SUMMARY:Party"));

  // A character device, reached through a link so that no test ever stands to replace the
  // system's own: written to, link and device left as they are.
  fs::create_symlink("/dev/null", dir.File("out/null.ics"));
  fs::create_symlink("/dev/full", dir.File("out/full.ics"));
  EXPECT_EQ(Bounded({"export", "--ics", "../out/null.ics"}, suite.path()).code, 0);
  const Ran full = Bounded({"export", "--ics", "../out/full.ics"}, suite.path());
  EXPECT_EQ(full.code, 1);
  EXPECT_TRUE(Has(full.err, "full.ics: No space left on device")) << full.err;
  EXPECT_TRUE(IsLinkTo(dir.File("out/null.ics"), "/dev/null"));
  EXPECT_TRUE(IsLinkTo(dir.File("out/full.ics"), "/dev/full"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // A link into another folder: the file it leads to is made anew there with its mode.
  WriteFile(dir.File("synced/planwick.ics"), "old");
  ASSERT_EQ(chmod(dir.File("synced/planwick.ics").c_str(), 0640), 0);
  fs::create_symlink("../synced/planwick.ics", dir.File("out/linked.ics"));
  EXPECT_EQ(Bounded({"export", "--ics", "../out/linked.ics"}, suite.path()).code, 0);
  EXPECT_TRUE(IsLinkTo(dir.File("out/linked.ics"), "../synced/planwick.ics"));
  EXPECT_TRUE(Has(ReadFile(dir.File("synced/planwick.ics")), "SUMMARY:Party"));
  struct stat st {};
  ASSERT_EQ(stat(dir.File("synced/planwick.ics").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A folder is refused and left empty; so is a FIFO where a vdir item's file would go.
  fs::create_directories(dir.File("out/folder.ics"));
  const Ran folder = Bounded({"export", "--ics", "../out/folder.ics"}, suite.path());
  EXPECT_EQ(folder.code, 1);
  EXPECT_TRUE(Has(folder.err, "folder.ics: a folder, not a file to write")) << folder.err;
  EXPECT_TRUE(fs::is_empty(dir.File("out/folder.ics")));
  fs::create_directories(dir.File("vdir"));
  ASSERT_EQ(mkfifo(dir.File("vdir/note-20260704@planwick.ics").c_str(), 0600), 0);
  const Ran vdir = Bounded({"export", "--ics-vdir", "../vdir"}, suite.path());
  EXPECT_EQ(vdir.code, 1);
  EXPECT_TRUE(Has(vdir.err, "a FIFO or device, not an item's file")) << vdir.err;

  // Nothing unfinished is left beside any of them.
  for (const char* folder_name : {"out", "synced", "vdir"}) {
    for (const auto& e : fs::directory_iterator(dir.File(folder_name))) {
      EXPECT_FALSE(Has(e.path().filename().string(), ".pwtmp")) << e.path();
    }
  }
}

}  // namespace
}  // namespace pw::testing
