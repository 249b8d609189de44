// pwconvert agenda as a login shell runs it: the days asked for with their note, reminders and
// alarms, nothing for an empty day, read while the suite holds the folder and with nothing
// written, notes found beyond the holes of a sparse file, and an agenda without the interchange
// module that the other commands need; and the data folder pwconvert works on when no --dir is
// given.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "alarms/alarm_file.h"
#include "platform/configuration.h"
#include "platform/folder_lock.h"
#include "tests/interchange/pwconvert_fixture.h"
#include "tests/support/run_program.h"

namespace pw::testing {
namespace {

namespace fs = std::filesystem;

class AgendaTest : public ::testing::Test {
 protected:
  AgendaTest() : suite_(dir_.File("data")) {
    suite_.Note(0, "12/31/26", {"Party at Ann's   ", "", "  bring caf\x82", "", ""});
    suite_.Note(1, "12/30/26", {});  // the day's note, left empty
    suite_.Note(2, "1/2/27", {"Back to work"});
    suite_.Note(3, "2/30/26", {"no such day"});
    suite_.Reminder(0, "1/1 - New Year", {"call Mum"});
    suite_.Reminder(1, "2/29 - Leap day", {});
    suite_.Reminder(2, "13/1 - never", {});
    alarms::AlarmTables t;
    t.AlarmTimes[0] = {14, 5};
    t.AlarmDates[0] = {1, 2, 27};
    t.AlarmNotes[0] = "DENTIST ";
    t.AlarmTimes[1] = {8, 30};
    t.AlarmDates[1] = {1, 2, 27};  // no note: it rings as "ALARM"
    t.AlarmTimes[2] = {10, 0};
    t.AlarmDates[2] = {13, 2, 27};  // cannot ring
    suite_.Alarms(t);
  }

  Ran Agenda(std::vector<std::string> args) {
    args.insert(args.begin(), {Bin("pwconvert"), "--dir", "data", "agenda"});
    return Command(args, dir_.path().string());
  }

  TempDir dir_;
  SuiteFolder suite_;
};

TEST_F(AgendaTest, EachDayShowsItsNoteRemindersAndAlarmsAndAnEmptyDayNothing) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string printed;
  } cases[] = {
      {"a note's rows, blanks at their ends and empty rows dropped",
       {"--from", "2026-12-31"},
       "Thursday 12/31/2026\n  Party at Ann's\n    bring caf\xC3\xA9\n"},
      {"a day with an empty note and nothing else", {"--from=2026-12-30"}, ""},
      {"across the end of the month and the year, alarms in the order they ring",
       {"--from", "2026-12-29", "--days", "5"},
       "Thursday 12/31/2026\n  Party at Ann's\n    bring caf\xC3\xA9\n"
       "Friday 1/1/2027\n  Reminder: New Year\n    call Mum\n"
       "Saturday 1/2/2027\n  Back to work\n  08:30 ALARM\n  14:05 DENTIST\n"},
      {"a reminder comes back every year",
       {"--from", "2027-12-31", "--days", "2"},
       "Saturday 1/1/2028\n  Reminder: New Year\n    call Mum\n"},
      {"February 29 is a day of leap years only", {"--from", "2027-02-28", "--days", "2"}, ""},
      {"February 29 of a leap year",
       {"--from", "2028-02-28", "--days", "3"},
       "Tuesday 2/29/2028\n  Reminder: Leap day\n"},
      {"days beyond the two-digit years hold nothing", {"--from", "2126-12-31"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Ran ran = Agenda(c.args);
    EXPECT_EQ(ran.code, 0) << ran.err;
    EXPECT_EQ(ran.out, c.printed);
    EXPECT_EQ(ran.err, "");
  }
}

// The agenda is read while planwick holds the folder, and not a byte is written.
TEST_F(AgendaTest, ItReadsWhileTheSuiteHoldsTheFolderAndWritesNothing) {
  const auto before = suite_.Files();
  const fs::path here = fs::current_path();
  fs::current_path(suite_.path());
  ASSERT_EQ(platform::TakeDataFolder(platform::Configuration::Read()), "");
  fs::current_path(here);
  const Ran ran = Agenda({"--from", "2027-01-02"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "Saturday 1/2/2027\n  Back to work\n  08:30 ALARM\n  14:05 DENTIST\n");
  EXPECT_EQ(suite_.Files(), before);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(suite_.path())) ++entries;
  EXPECT_EQ(entries, before.size());
}

// A write a crash left unfinished is the business of the program that takes the folder next:
// the agenda reads past it and leaves the journal and the file as they are.
TEST_F(AgendaTest, AJournalLeftByACrashIsLeftAsItIs) {
  for (const auto& [name, bytes] : suite_.Files()) {
    if (name == "HAPPOINT.dat" || name == "HAPPOINT.DAT")
      WriteFile(suite_.File("." + name + ".pwjournal"), std::string(64, 'j'));
  }
  const auto before = suite_.Files();
  ASSERT_TRUE(before.count(".HAPPOINT.dat.pwjournal") + before.count(".HAPPOINT.DAT.pwjournal"));
  const Ran ran = Agenda({"--from", "2027-01-02"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "Saturday 1/2/2027\n  Back to work\n  08:30 ALARM\n  14:05 DENTIST\n");
  EXPECT_EQ(suite_.Files(), before);
}

TEST_F(AgendaTest, BadDaysAreUsageErrors) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--from", "2026-02-30"},
                                               {"--from", "26-12-16"},
                                               {"--from", "2026-1-16"},
                                               {"--days", "0"},
                                               {"--days", "36601"},
                                               {"--days", "-1"},
                                               {"--days", "1x"},
                                               {"extra"}}) {
    const Ran ran = Agenda(args);
    EXPECT_EQ(ran.code, 2) << args[0];
    EXPECT_EQ(ran.out, "");
    EXPECT_NE(ran.err.find("Try 'pwconvert --help'."), std::string::npos) << ran.err;
  }
  const Ran elsewhere =
      Command({Bin("pwconvert"), "--dir", "data", "export", "--ics", "-", "--days", "2"},
              dir_.path().string());
  EXPECT_EQ(elsewhere.code, 2);
  EXPECT_NE(elsewhere.err.find("--from and --days are for agenda"), std::string::npos);
}

// Day notes lying beyond holes of a sparse HAPPOINT.DAT, a small one and one of a gigabyte, are
// found, and the holes are passed over unread.
TEST_F(AgendaTest, NotesBeyondTheHolesOfASparseFileAreShown) {
  const std::string notes = suite_.File("HAPPOINT.dat");  // as Pwfile names it
  const auto after_hole = [&](int32_t record, const std::string& key, const std::string& text) {
    fs::resize_file(notes, static_cast<uintmax_t>(record) * notes::NoteRecord::kSize);
    suite_.Note(record, key, {text});
  };
  after_hole(100, "3/1/27", "after a small hole");
  after_hole(700'000, "3/2/27", "after a large hole");
  after_hole(700'050, "3/3/27", "after another");
  const Ran ran = Agenda({"--from", "2027-02-28", "--days", "4"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out,
            "Monday 3/1/2027\n  after a small hole\nTuesday 3/2/2027\n  after a large hole\n"
            "Wednesday 3/3/2027\n  after another\n");
}

// The agenda starts without libical and ICU, which the calendar formats need: the loader names
// every library it maps on standard error with LD_DEBUG=files. An export loads them with the
// interchange module.
TEST_F(AgendaTest, OnlyTheCommandsThatNeedItLoadLibical) {
  const auto loaded = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {Bin("pwconvert"), "--dir", "data"});
    const Ran ran = Command(args, dir_.path().string(), "", {{"LD_DEBUG", "files"}});
    EXPECT_EQ(ran.code, 0) << args[0];
    return ran.err;
  };
  const std::string agenda = loaded({"agenda", "--from", "2027-01-02"});
  EXPECT_EQ(agenda.find("libical"), std::string::npos) << agenda;
  EXPECT_EQ(agenda.find("libicu"), std::string::npos) << agenda;
  const std::string exported = loaded({"export", "--ics", "out.ics"});
  EXPECT_NE(exported.find("pwconvert-conversions.so"), std::string::npos) << exported;
  EXPECT_NE(exported.find("libical"), std::string::npos) << exported;
}

// pwconvert alone, without the interchange module that is installed with it: the agenda and
// the command line's checks work as ever, and export, import, sync and merge say what is
// missing, end with 127 and write nothing.
TEST_F(AgendaTest, WithoutTheInterchangeModuleOnlyTheAgendaRuns) {
  const LoneProgram alone(Bin("pwconvert"));
  const std::string module =
      fs::path(alone.path()).parent_path() / "modules" / "pwconvert-conversions.so";
  const auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {alone.path(), "--dir", "data"});
    return Command(args, dir_.path().string());
  };
  const Ran agenda = run({"agenda", "--from", "2027-01-02"});
  EXPECT_EQ(agenda.code, 0) << agenda.err;
  EXPECT_EQ(agenda.out, "Saturday 1/2/2027\n  Back to work\n  08:30 ALARM\n  14:05 DENTIST\n");
  EXPECT_EQ(run({"export"}).code, 2);

  WriteFile(dir_.File("cal.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\n"
            "DTSTART;VALUE=DATE:20261216\r\nSUMMARY:Lunch\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  WriteFile(dir_.File("b.ics"), ReadFile(dir_.File("cal.ics")));
  const auto before = suite_.Files();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export", "--ics", "out.ics"},
        {"import", "cal.ics"},
        {"sync", "--ics-vdir", "vdir"},
        {"merge", "cal.ics", "b.ics"}}) {
    const Ran ran = run(args);
    EXPECT_EQ(ran.code, 127) << args[0];
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, alone.path() + ": error while loading shared libraries: " + module +
                           ": cannot open shared object file: No such file or directory\n"
                           "pwconvert: " +
                           args[0] +
                           " cannot be done without it (the agenda can); reinstall planwick\n");
  }
  EXPECT_EQ(suite_.Files(), before);
  EXPECT_FALSE(fs::exists(dir_.File("out.ics")));
  EXPECT_FALSE(fs::exists(dir_.File("vdir")));
  EXPECT_EQ(ReadFile(dir_.File("b.ics")), ReadFile(dir_.File("cal.ics")));
}

// Without --dir pwconvert works on planwick's data folder, never on the current one, and only
// import and sync make it when it is missing.
TEST(PwconvertDataFolder, WithoutDirItIsPlanwicksFolderMadeOnlyByImportAndSync) {
  TempDir dir;
  const std::string home = dir.File("home"), xdg = dir.File("xdg");
  fs::create_directories(home);
  WriteFile(dir.File("cal.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\n"
            "DTSTART;VALUE=DATE:20261216\r\nSUMMARY:Lunch\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  const auto run = [&](std::vector<std::string> args, const std::string& data_home) {
    args.insert(args.begin(), Bin("pwconvert"));
    return Command(args, home, "", {{"HOME", home}, {"XDG_DATA_HOME", data_home}});
  };
  const std::string planwick = home + "/.local/share/planwick";
  // A relative XDG_DATA_HOME counts as none.
  for (const std::string data_home : {"", "relative"}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"agenda"},
                                                 {"export", "--ics", "-"},
                                                 {"import", "--dry-run", "../cal.ics"}}) {
      const Ran ran = run(args, data_home);
      EXPECT_EQ(ran.code, 1) << args[0];
      EXPECT_EQ(ran.err, "pwconvert: there is no data folder " + planwick + "; nothing was done\n");
    }
  }
  EXPECT_FALSE(fs::exists(home + "/.local"));
  EXPECT_FALSE(fs::exists(home + "/HAPPOINT.dat"));

  const Ran imported = run({"import", "../cal.ics"}, "");
  ASSERT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(SuiteFolder(planwick).Notes().at("12/16/26"), Lines{"Lunch"});
  EXPECT_EQ(run({"agenda", "--from", "2026-12-16"}, "relative").out,
            "Wednesday 12/16/2026\n  Lunch\n");
  EXPECT_FALSE(fs::exists(home + "/HAPPOINT.dat"));

  // XDG_DATA_HOME, when it is a path from the root, holds the folder.
  EXPECT_EQ(run({"import", "../cal.ics"}, xdg).code, 0);
  EXPECT_EQ(SuiteFolder(xdg + "/planwick").Notes().at("12/16/26"), Lines{"Lunch"});
}

}  // namespace
}  // namespace pw::testing
