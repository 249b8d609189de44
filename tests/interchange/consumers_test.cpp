// What real calendar and address book programs make of pwconvert's files, and what pwconvert
// makes of theirs: Debian's khal and khard, each in a home of its own, and python3-vobject.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "alarms/alarm_file.h"
#include "tests/interchange/pwconvert_fixture.h"

namespace pw::testing {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool Installed(const std::string& program) {
  return Command({"sh", "-c", "command -v " + program}, "/").code == 0;
}

class ConsumersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"khal", "khard", "/usr/bin/python3"}) {
      if (!Installed(program)) GTEST_SKIP() << program << " is not installed (tools/install-deps)";
    }
    SuiteFolder a(Path("data"));
    a.Note(0, "7/4/26",
           {"Dentist at 9",
            "caf\x82 \x01, \xE1"
            "; done"});
    a.Note(1, "12/25/95", {"Christmas dinner"});
    a.Reminder(0, "7/4 - Fireworks", {"Bring the dog in"});
    a.Card(0, {"ACME, Inc.", "John Smith", "Boss", "555-1234", "555-9999", "1 Main St",
               "Springfield", "IL", "62701", "Met at the fair", "likes caf\x82"});
    a.Card(1, {"Solo Ltd"});
    alarms::AlarmTables t;
    t.AlarmTimes[0] = {9, 30};
    t.AlarmDates[0] = {7, 4, 26};
    t.AlarmNotes[0] = "CALL BANK";
    a.Alarms(t);
    const Ran ran = Pwconvert({"-d", "data", "export", "--ics", "all.ics", "--ics-vdir", "exported",
                               "--vcf", "all.vcf", "--vcf-vdir", "cards"},
                              dir_.path().string());
    ASSERT_EQ(ran.code, 0) << ran.err;
    const std::string home = Path("home");
    std::filesystem::create_directories(home + "/.config/khal");
    std::filesystem::create_directories(home + "/.config/khard");
    std::filesystem::create_directories(Path("imported"));
    WriteFile(home + "/.config/khal/config",
              "[calendars]\n[[imported]]\npath = " + Path("imported") +
                  "\ntype = calendar\n[[exported]]\npath = " + Path("exported") +
                  "\ntype = calendar\n[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                  "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                  "longdatetimeformat = %Y-%m-%d %H:%M\nlocal_timezone = UTC\n"
                  "default_timezone = UTC\n[default]\ndefault_calendar = imported\n");
    WriteFile(home + "/.config/khard/khard.conf",
              "[addressbooks]\n[[pw]]\npath = " + Path("cards") +
                  "\n[general]\ndefault_action = list\neditor = /bin/false\n"
                  "merge_editor = /bin/false\n[contact table]\ndisplay = formatted_name\n"
                  "[vcard]\nprivate_objects = Comment, Other\npreferred_version = 3.0\n");
    env_ = {{"HOME", home},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_DATA_HOME", home + "/.local/share"},
            {"XDG_CACHE_HOME", home + "/.cache"},
            {"TZ", "UTC"},
            {"LANG", "C.UTF-8"},
            {"LC_ALL", "C.UTF-8"}};
  }

  Ran Tool(const std::vector<std::string>& argv) {
    return Command(argv, dir_.path().string(), "", env_);
  }
  std::string Path(const std::string& name) const { return dir_.File(name); }

  TempDir dir_;
  std::vector<std::pair<std::string, std::string>> env_;
};

TEST_F(ConsumersTest, KhalListsTheDatesAndTextsOfTheImportedFileAndOfTheVdir) {
  const Ran imported = Tool({"khal", "import", "--batch", "-a", "imported", "all.ics"});
  ASSERT_EQ(imported.code, 0) << imported.err;
  for (const char* calendar : {"imported", "exported"}) {
    SCOPED_TRACE(calendar);
    const Ran july = Tool({"khal", "list", "-a", calendar, "--day-format", "", "--format",
                           "{start} {title}|{description}", "2026-07-04", "1d"});
    EXPECT_EQ(july.code, 0) << july.err;
    // The summary is the note's first line, and the description does not say it again.
    EXPECT_TRUE(Has(july.out,
                    "2026-07-04 Dentist at 9|caf\xC3\xA9 \xE2\x98\xBA, "
                    "\xC3\x9F; done"))
        << july.out;
    EXPECT_TRUE(Has(july.out, "2026-07-04 Fireworks|Bring the dog in")) << july.out;
    EXPECT_TRUE(Has(july.out, "2026-07-04 09:30 CALL BANK")) << july.out;
    // An alarm is a moment in every view: the list and the agenda of its minute show it from
    // 09:30 to 09:30, the minute after does not.
    const Ran times = Tool({"khal", "list", "-a", calendar, "--day-format", "", "--format",
                            "{title} {start-end-time-style}", "2026-07-04", "1d"});
    EXPECT_TRUE(Has(times.out, "CALL BANK 09:30-09:30\n")) << times.out;
    const Ran at = Tool({"khal", "at", "-a", calendar, "--day-format", "", "--format",
                         "{title} {start-end-time-style}", "2026-07-04", "09:30"});
    EXPECT_TRUE(Has(at.out, "CALL BANK 09:30-09:30\n")) << at.out;
    const Ran after = Tool({"khal", "at", "-a", calendar, "--day-format", "", "--format", "{title}",
                            "2026-07-04", "09:31"});
    EXPECT_FALSE(Has(after.out, "CALL BANK")) << after.out;
  }
  // The reminder comes back every year; the day note does not.
  const Ran later =
      Tool({"khal", "list", "--day-format", "", "--format", "{start} {title}", "2031-07-04", "1d"});
  EXPECT_EQ(later.out, "2031-07-04 Fireworks\n2031-07-04 Fireworks\n");
  const Ran christmas = Tool({"khal", "list", "-a", "imported", "--day-format", "", "--format",
                              "{start} {title}", "1995-12-25", "1d"});
  EXPECT_EQ(christmas.out, "1995-12-25 Christmas dinner\n");
}

TEST_F(ConsumersTest, KhardListsTheExportedCards) {
  const Ran list = Tool({"khard", "list"});
  ASSERT_EQ(list.code, 0) << list.err;
  EXPECT_TRUE(Has(list.out, "John Smith")) << list.out;
  EXPECT_TRUE(Has(list.out, "Solo Ltd")) << list.out;
  const Ran phones = Tool({"khard", "phone", "--parsable"});
  EXPECT_TRUE(Has(phones.out, "555-1234\tJohn Smith\tWORK, VOICE")) << phones.out;
  EXPECT_TRUE(Has(phones.out, "555-9999\tJohn Smith\tWORK, FAX")) << phones.out;
  const Ran show = Tool({"khard", "show", "--format", "yaml", "John Smith"});
  EXPECT_TRUE(Has(show.out, "Title: Boss")) << show.out;
  EXPECT_TRUE(Has(show.out, "Street: 1 Main St")) << show.out;
  EXPECT_TRUE(Has(show.out, "Met at the fair\\nlikes caf\xC3\xA9")) << show.out;
  EXPECT_TRUE(Has(show.out, "  -   - ACME, Inc.")) << show.out;
}

TEST_F(ConsumersTest, VobjectParsesBothFiles) {
  WriteFile(Path("read.py"),
            "import sys, vobject\n"
            "cal = vobject.readOne(open('all.ics', encoding='utf-8'))\n"
            "for ev in cal.vevent_list:\n"
            "    print('EVENT', ev.uid.value, ev.dtstart.value, ev.summary.value,\n"
            "          repr(ev.description.value) if hasattr(ev, 'description') else '-')\n"
            "for card in vobject.readComponents(open('all.vcf', encoding='utf-8')):\n"
            "    tels = ','.join(t.value for t in card.contents.get('tel', []))\n"
            "    note = repr(card.note.value) if hasattr(card, 'note') else '-'\n"
            "    print('CARD', card.uid.value, card.fn.value, tels, note)\n");
  // Debian's own Python, whatever else the PATH offers, is the one python3-vobject is for.
  const Ran ran = Tool({"/usr/bin/python3", "read.py"});
  ASSERT_EQ(ran.code, 0) << ran.err;
  for (const char* line : {
           "EVENT note-19951225@planwick 1995-12-25 Christmas dinner -",
           "EVENT note-20260704@planwick 2026-07-04 Dentist at 9 'caf\xC3\xA9 "
           "\xE2\x98\xBA, \xC3\x9F; done'",
           "EVENT reminder-1-0704@planwick 2000-07-04 Fireworks 'Bring the dog in'",
           "EVENT alarm-1-20260704T0930@planwick 2026-07-04 09:30:00 CALL BANK -",
           "CARD card-2-",
       }) {
    EXPECT_TRUE(Has(ran.out, line)) << line << "\n" << ran.out;
  }
  EXPECT_TRUE(Has(ran.out, "John Smith 555-1234,555-9999 'Met at the fair\\nlikes caf\xC3\xA9'"))
      << ran.out;
}

TEST_F(ConsumersTest, WhatKhalAndKhardMakeComesIntoTheSuite) {
  ASSERT_EQ(Tool({"khal", "new", "-a", "imported", "2026-08-01", "10:00", "11:00", "Meeting",
                  "::", "Agenda \xE2\x82\xAC"})
                .code,
            0);
  std::filesystem::create_directories(Path("book"));
  WriteFile(Path("eve.yaml"),
            "Formatted name: Eve Adams\nFirst name: Eve\nLast name: Adams\nOrganisation: Widgets\n"
            "Phone:\n    cell: 555 0000\n    work: 555 1111\nEmail:\n    home: eve@example.org\n"
            "Note: hello there\n");
  std::string conf = ReadFile(Path("home/.config/khard/khard.conf"));
  conf.replace(conf.find(Path("cards")), Path("cards").size(), Path("book"));
  WriteFile(Path("home/.config/khard/khard.conf"), conf);
  ASSERT_EQ(Tool({"khard", "new", "-a", "pw", "-i", "eve.yaml"}).code, 0);

  SuiteFolder into(Path("into"));
  into.Style(2);
  const Ran ran = Pwconvert({"-d", "into", "import", "imported", "book"}, dir_.path().string());
  ASSERT_EQ(ran.code, 0) << ran.err;
  EXPECT_TRUE(Has(ran.out, "1 character without a code page 437 form became \"?\"")) << ran.out;
  EXPECT_EQ(into.Notes().at("8/1/26"), (Lines{"10:00 Meeting", "Agenda ?"}));
  const std::multiset<std::string> cards = into.Cards();
  ASSERT_EQ(cards.size(), 1u);
  // The personal style keeps the mail address as OTHER; it has no field for the company.
  EXPECT_EQ(*cards.begin(), "Eve Adams|555 0000|555 1111||||||eve@example.org|hello there|||||||");
  EXPECT_TRUE(Has(ran.out, "not kept: organisation (1)")) << ran.out;
}

}  // namespace
}  // namespace pw::testing
