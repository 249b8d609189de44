// pwconvert sync run as a user runs it, between a data folder made by Pwfile and two vdirs
// written as vdirsyncer writes them: every kind of change on either side carried to the
// other once, conflicts that keep both texts, what the suite cannot hold kept in the files,
// cards that keep their UID, a first run that pairs instead of doubling, the lock, the dry
// run, a damaged status, and runs killed at random moments that the next run finishes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "alarms/alarm_file.h"
#include "tests/interchange/pwconvert_fixture.h"

namespace pw::testing {
namespace {

// Plain substring search, so the start of a longer line matches too. Checks that mean a whole
// value add its line end: "SUMMARY:Picnic\r\n" is not found in "SUMMARY:Picnic moved inside\r\n",
// while "SUMMARY:Picnic" would be.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The files of a folder by name, their DTSTAMP lines (which only say when a file was
// written) left out.
std::map<std::string, std::string> FilesOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  // A folder that does not exist counts as an empty one; the directory iterator would throw on it.
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    // Names that start with a dot are left out, so they count neither in the comparisons nor in
    // the checks on the number of files.
    if (e.path().filename().string()[0] == '.') continue;
    std::string text = ReadFile(e.path().string());
    // The whole line goes, its line end included, so files written at different seconds compare
    // equal. Text taken from here and written back to a vdir has therefore lost its DTSTAMP;
    // IcsText gives the file as it is.
    text = std::regex_replace(text, std::regex("DTSTAMP:[^\r\n]*\r?\n"), "");
    files[e.path().filename().string()] = text;
  }
  return files;
}

// `start` begins with what follows the property name: ";VALUE=DATE:20260704" gives the all-day
// "DTSTART;VALUE=DATE:20260704", ":20260704T090000" a timed start. `more` must be whole lines,
// each with its \r\n, as it goes in just before END:VEVENT. Nothing is escaped here, so texts must
// not need it.
std::string Event(const std::string& uid, const std::string& start, const std::string& summary,
                  const std::string& description = "", const std::string& more = "") {
  std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
      "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART" + start + "\r\nSUMMARY:" + summary + "\r\n";
  // Without a description the property is absent, not present with an empty value.
  if (!description.empty()) text += "DESCRIPTION:" + description + "\r\n";
  return text + more + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The full name goes into the first part of N and the other four parts stay empty: "Jane Doe"
// gives "N:Jane Doe;;;;". As in Event, `more` is whole lines with their \r\n.
std::string VCard(const std::string& uid, const std::string& name, const std::string& more = "") {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nN:" + name +
         ";;;;\r\n" + more + "END:VCARD\r\n";
}

// A data folder, a calendar and an address book vdir, and a private state folder.
class World {
 public:
  // Only the two vdirs are made here. The state folder is left for pwconvert to create, which lets
  // the lock and dry run tests check that it still does not exist afterwards.
  World() : suite(tmp.path().string() + "/data") {
    std::filesystem::create_directories(cal());
    std::filesystem::create_directories(cards());
  }
  std::string cal() const { return tmp.path().string() + "/calendar"; }
  std::string cards() const { return tmp.path().string() + "/cards"; }
  std::string state() const { return tmp.path().string() + "/state"; }

  // Runs pwconvert on this world's three folders and returns its exit code and output; `more` is
  // put after the fixed arguments. XDG_STATE_HOME points into the temporary folder, so one test's
  // status cannot reach another test or the user's own state, and TZ is fixed so that the
  // machine's time zone plays no part.
  Ran Sync(std::vector<std::string> more = {}) {
    std::vector<std::string> args{Bin("pwconvert"), "--dir", suite.path(), "sync",
                                  "--ics-vdir",     cal(),   "--vcf-vdir", cards()};
    args.insert(args.end(), more.begin(), more.end());
    return Command(args, tmp.path().string(), "", {{"TZ", "UTC"}, {"XDG_STATE_HOME", state()}});
  }
  // A run that must change nothing at all.
  void Steady() {
    // The state before the run is taken here, so the comparisons below hold whatever the case did
    // earlier. For the vdirs they go through FilesOf, so a DTSTAMP alone would not count as a
    // change.
    const auto cal_before = FilesOf(cal()), cards_before = FilesOf(cards());
    const auto suite_before = suite.Files();
    const Ran again = Sync();
    EXPECT_EQ(again.code, 0) << again.err;
    // The text stops before the skipped and unchanged counts, because those depend on how many
    // items the case has made.
    EXPECT_TRUE(Has(again.out, "sync: 0 added, 0 changed, 0 removed, 0 conflicts")) << again.out;
    EXPECT_EQ(FilesOf(cal()), cal_before);
    EXPECT_EQ(FilesOf(cards()), cards_before);
    EXPECT_EQ(suite.Files(), suite_before);
  }
  // Writing a name that exists replaces the file, which is how the cases play an edit on the
  // phone: same name and UID, other text.
  void Ics(const std::string& name, const std::string& text) {
    WriteFile(cal() + "/" + name, text);
  }
  void Vcf(const std::string& name, const std::string& text) {
    WriteFile(cards() + "/" + name, text);
  }
  // The raw file, DTSTAMP included, unlike FilesOf.
  std::string IcsText(const std::string& name) { return ReadFile(cal() + "/" + name); }
  std::string VcfText(const std::string& name) { return ReadFile(cards() + "/" + name); }

  // Day note editing as the calendar does it: a new note takes a free record.
  void EditNote(const std::string& key, const Lines& rows) {
    // A negative result means that no record has this key. The second lookup uses the empty key,
    // which is what DeleteNote leaves in a record, so a freed record is taken again.
    int32_t n = suite.NoteRecord(key);
    if (n < 0) n = suite.NoteRecord("");
    suite.Note(n, key, rows);
  }
  // Deleting writes an empty key and no rows into the note's record; the other records stay where
  // they are. The note must exist, as the record number is used unchecked.
  void DeleteNote(const std::string& key) { suite.Note(suite.NoteRecord(key), "", {}); }

  // `tmp` must stay declared before `suite`: members are initialised in the order of declaration,
  // and the constructor builds the suite's path from tmp.path().
  TempDir tmp;
  SuiteFolder suite;
};

// One card as a single string to compare with what Cards() returns: 16 fields, each followed by a
// bar, the missing ones empty. {"", "Jane Doe"} gives "|Jane Doe|" and then 14 more bars.
std::string CardText(const Lines& texts) {
  std::string text;
  for (int i = 0; i < 16; ++i) text += (i < static_cast<int>(texts.size()) ? texts[i] : "") + "|";
  return text;
}

// One kind of change, played by SyncCase. `check` gets the output of the sync that carried the
// change over, not that of the first one.
struct Case {
  const char* name;
  std::function<void(World&)> before;  // both sides, then a first sync
  std::function<void(World&)> change;  // on one side, or both
  std::function<void(World&, const Ran&)> check;
};

// The test parameter is an index into this table, and the range of parameters is taken from its
// size, so a case added here runs without any other edit. Most of the cases check both the printed
// line and the files or records behind it.
const Case kCases[] = {
    {"a day note added in the suite becomes a file of ours", [](World&) {},
     [](World& w) {
       w.EditNote("7/4/26", {"Dentist at 9", "bring the card"});
     },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out,
                       "vdir: added note-20260704@planwick.ics (day note 7/4/26 \"Dentist "
                       "at 9\")"))
           << r.out;
       // The name is built from the note's date, 7/4/26 giving note-20260704. The first row of the
       // note becomes SUMMARY and the next one DESCRIPTION.
       const std::string ics = w.IcsText("note-20260704@planwick.ics");
       EXPECT_TRUE(Has(ics, "SUMMARY:Dentist at 9\r\n")) << ics;
       EXPECT_TRUE(Has(ics, "DESCRIPTION:bring the card\r\n")) << ics;
       EXPECT_EQ(FilesOf(w.cal()).size(), 1u);
     }},
    {"an event added on the phone becomes a day note and keeps its file", [](World&) {},
     [](World& w) {
       w.Ics("phone-1.ics", Event("phone-1", ";VALUE=DATE:20260704", "Picnic", "bring food"));
     },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out, "suite: added day note 7/4/26 \"Picnic\" from phone-1.ics")) << r.out;
       EXPECT_EQ(w.suite.Notes().at("7/4/26"), (Lines{"Picnic", "bring food"}));
       // Still one file: the new note belongs to phone-1.ics, and no note-20260704 file is written
       // beside it.
       EXPECT_EQ(FilesOf(w.cal()).size(), 1u);
     }},
    {"a note changed in the suite replaces the phone's texts and keeps the rest",
     [](World& w) {
       // CATEGORIES and ATTENDEE stand for what a day note has no place for. They must come
       // through the rewrite of the file untouched.
       w.Ics("phone-1.ics", Event("phone-1", ";VALUE=DATE:20260704", "Picnic", "bring food",
                                  "CATEGORIES:FUN\r\nATTENDEE:mailto:a@b.org\r\n"));
     },
     [](World& w) {
       w.EditNote("7/4/26", {"Picnic moved inside", "bring food"});
     },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out, "vdir: changed phone-1.ics")) << r.out;
       const std::string ics = w.IcsText("phone-1.ics");
       EXPECT_TRUE(Has(ics, "SUMMARY:Picnic moved inside\r\n")) << ics;
       // The old line must be gone, not merely joined by a new one. The \r\n is needed, as the new
       // summary begins with the same word.
       EXPECT_FALSE(Has(ics, "SUMMARY:Picnic\r\n")) << ics;
       // Even the phone's DTSTAMP and PRODID are expected back, so the file has to be edited in
       // place; one written afresh from the note would lose them.
       for (const char* kept : {"UID:phone-1\r\n", "CATEGORIES:FUN\r\n",
                                "ATTENDEE:mailto:a@b.org\r\n", "DESCRIPTION:bring food\r\n",
                                "DTSTAMP:20260101T000000Z\r\n", "PRODID:-//Phone//EN\r\n"}) {
         EXPECT_TRUE(Has(ics, kept)) << kept << " in\n" << ics;
       }
     }},
    {"an event changed on the phone replaces the note's text",
     [](World& w) { w.Ics("phone-1.ics", Event("phone-1", ";VALUE=DATE:20260704", "Picnic")); },
     [](World& w) {
       w.Ics("phone-1.ics", Event("phone-1", ";VALUE=DATE:20260704", "Barbecue", "at noon"));
     },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out, "suite: changed day note 7/4/26 \"Barbecue\" from phone-1.ics"))
           << r.out;
       EXPECT_EQ(w.suite.Notes().at("7/4/26"), (Lines{"Barbecue", "at noon"}));
     }},
    {"a note deleted in the suite removes its file",
     [](World& w) { w.EditNote("7/4/26", {"Dentist"}); }, [](World& w) { w.DeleteNote("7/4/26"); },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out, "vdir: removed note-20260704@planwick.ics")) << r.out;
       EXPECT_TRUE(FilesOf(w.cal()).empty());
     }},
    {"an event deleted on the phone frees its note's record",
     [](World& w) { w.Ics("phone-1.ics", Event("phone-1", ";VALUE=DATE:20260704", "Picnic")); },
     [](World& w) { std::filesystem::remove(w.cal() + "/phone-1.ics"); },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out, "suite: removed day note 7/4/26 \"Picnic\"")) << r.out;
       EXPECT_EQ(w.suite.Notes().count("7/4/26"), 0u);
     }},
    {"a note changed on both sides keeps both texts on both sides",
     [](World& w) { w.Ics("phone-1.ics", Event("phone-1", ";VALUE=DATE:20260704", "Picnic")); },
     [](World& w) {
       // Both texts differ from the "Picnic" of the first sync, and from each other, which makes
       // this a conflict and not an edit of one side.
       w.EditNote("7/4/26", {"Picnic at the lake"});
       w.Ics("phone-1.ics", Event("phone-1", ";VALUE=DATE:20260704", "Picnic in the park"));
     },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out,
                       "conflict: day note 7/4/26 \"Picnic at the lake\" (phone-1.ics) "
                       "changed on both sides"))
           << r.out;
       // The suite's row comes first and the phone's is added below it. The file then follows the
       // same two rows, the first as SUMMARY and the second as DESCRIPTION, so both sides agree
       // and the next run finds nothing to do.
       EXPECT_EQ(w.suite.Notes().at("7/4/26"), (Lines{"Picnic at the lake", "Picnic in the park"}));
       const std::string ics = w.IcsText("phone-1.ics");
       EXPECT_TRUE(Has(ics, "SUMMARY:Picnic at the lake\r\nDESCRIPTION:Picnic in the park\r\n"))
           << ics;
     }},
    {"a timed event on the phone: its time leads the note, a changed time moves it",
     [](World& w) {
       w.Ics("phone-1.ics",
             Event("phone-1", ":20260704T090000", "Dentist", "", "DTEND:20260704T093000\r\n"));
     },
     [](World& w) { w.EditNote("7/4/26", {"10:15 Dentist"}); },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out, "vdir: changed phone-1.ics")) << r.out;
       const std::string ics = w.IcsText("phone-1.ics");
       // The leading 10:15 becomes the start, and the end moves along with it: the event ran from
       // 9:00 to 9:30, so its 30 minutes now end at 10:45. The time itself must not show up in
       // SUMMARY.
       EXPECT_TRUE(Has(ics, "DTSTART:20260704T101500\r\n")) << ics;
       EXPECT_TRUE(Has(ics, "DTEND:20260704T104500\r\n")) << ics;
       EXPECT_TRUE(Has(ics, "SUMMARY:Dentist\r\n")) << ics;
     }},
    {"several phone events on one day share its note, each text once",
     [](World& w) { w.Ics("a.ics", Event("a", ";VALUE=DATE:20260704", "Dentist")); },
     [](World& w) {
       w.Ics("b.ics", Event("b", ";VALUE=DATE:20260704", "Meeting", "room 4"));
       w.Ics("c.ics", Event("c", ";VALUE=DATE:20260704", "Call mum"));
     },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out, "from b.ics, after the day's note")) << r.out;
       // The rows of the day's first event stay on top; b.ics adds its summary and its
       // description, then c.ics its summary.
       EXPECT_EQ(w.suite.Notes().at("7/4/26"), (Lines{"Dentist", "Meeting", "room 4", "Call mum"}));
       // The day's own file does not take the others' texts.
       EXPECT_FALSE(Has(w.IcsText("a.ics"), "Meeting"));
       EXPECT_EQ(FilesOf(w.cal()).size(), 3u);
       // The note now holds rows that a.ics lacks. A further run must not take them for an edit
       // made in the suite and write them to that file.
       w.Steady();
       // One of them removed on the phone takes its rows out of the note.
       std::filesystem::remove(w.cal() + "/b.ics");
       const Ran again = w.Sync();
       // Both rows that came from b.ics go, "Meeting" and "room 4", and the rows of the other two
       // events stay in their order.
       EXPECT_EQ(w.suite.Notes().at("7/4/26"), (Lines{"Dentist", "Call mum"})) << again.out;
       // Changed on the phone, its rows are replaced.
       w.Ics("c.ics", Event("c", ";VALUE=DATE:20260704", "Call dad"));
       w.Sync();
       EXPECT_EQ(w.suite.Notes().at("7/4/26"), (Lines{"Dentist", "Call dad"}));
     }},
    {"a phone's copy of a day's event follows the note and leads it when edited",
     [](World& w) {
       w.EditNote("7/4/26", {"Dentist"});
       // This extra sync makes the suite's own file for the note before the copy appears. The
       // runner's first sync then meets two files for one day with the same text.
       w.Sync();
       w.Ics("copy.ics", Event("copy", ";VALUE=DATE:20260704", "Dentist"));
     },
     [](World& w) { w.Ics("copy.ics", Event("copy", ";VALUE=DATE:20260704", "Dentist at 10")); },
     [](World& w, const Ran& r) {
       EXPECT_EQ(w.suite.Notes().at("7/4/26"), Lines{"Dentist at 10"}) << r.out;
       // The edit made in copy.ics goes through the note and on to the other file of the day, so
       // that all three places hold the same text.
       EXPECT_TRUE(Has(w.IcsText("note-20260704@planwick.ics"), "SUMMARY:Dentist at 10\r\n"))
           << r.out;
       EXPECT_EQ(FilesOf(w.cal()).size(), 2u);
     }},
    {"an event moved to another day on the phone moves its note",
     [](World& w) { w.Ics("phone-1.ics", Event("phone-1", ";VALUE=DATE:20260704", "Picnic")); },
     [](World& w) { w.Ics("phone-1.ics", Event("phone-1", ";VALUE=DATE:20260711", "Picnic")); },
     [](World& w, const Ran&) {
       const auto notes = w.suite.Notes();
       EXPECT_EQ(notes.count("7/4/26"), 0u);
       EXPECT_EQ(notes.at("7/11/26"), Lines{"Picnic"});
       EXPECT_EQ(FilesOf(w.cal()).size(), 1u);
     }},
    {"a reminder added in the suite, then changed on the phone",
     [](World& w) { w.suite.Reminder(2, "12/25 - Christmas", {"Tree"}); },
     [](World& w) {
       // The suite's record 2 is named 3 in the file, as records are counted from 0 here and from
       // 1 in names and output; 1225 is the date 12/25. Only the summary is changed, the rest of
       // the file being written back as it was read.
       std::string ics = w.IcsText("reminder-3-1225@planwick.ics");
       ics = std::regex_replace(ics, std::regex("SUMMARY:Christmas"), "SUMMARY:Xmas");
       w.Ics("reminder-3-1225@planwick.ics", ics);
     },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out, "suite: changed reminder 3 \"12/25 - Xmas\"")) << r.out;
       EXPECT_EQ(w.suite.Reminders().count("12/25 - Xmas"), 1u);
     }},
    {"an alarm added in the suite, then removed on the phone",
     [](World& w) {
       alarms::AlarmTables t;
       // Index 1 is alarm 2 in the output. Number, date and time together make the file name used
       // below: alarm-2-20260704T0930.
       t.AlarmTimes[1] = {9, 30};
       t.AlarmDates[1] = {7, 4, 26};
       t.AlarmNotes[1] = "CALL BANK";
       w.suite.Alarms(t);
     },
     [](World& w) {
       // remove() returns false when there is no such file, so this also proves that the first
       // sync wrote the alarm under this name.
       ASSERT_TRUE(std::filesystem::remove(w.cal() + "/alarm-2-20260704T0930@planwick.ics"));
     },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out, "suite: removed alarm 2 7/4/26 9:30 \"CALL BANK\"")) << r.out;
       const alarms::AlarmTables t = alarms::ParseAlarms(ReadFile(w.suite.File("alarm.dat")));
       // A freed alarm has month 0 and an empty note in alarm.dat.
       EXPECT_EQ(t.AlarmDates[1].Month, 0);
       EXPECT_EQ(t.AlarmNotes[1], "");
     }},
    {"a card added in the suite becomes a file of ours", [](World&) {},
     [](World& w) {
       w.suite.Card(0, {"ACME", "John Smith", "Boss", "555-1234"});
     },
     [](World& w, const Ran& r) {
       // Only the start of the name is checked, the record counted from 1; the rest of it is left
       // open.
       EXPECT_TRUE(Has(r.out, "vdir: added card-1-")) << r.out;
       ASSERT_EQ(FilesOf(w.cards()).size(), 1u);
       EXPECT_TRUE(Has(FilesOf(w.cards()).begin()->second, "FN:John Smith\r\n"));
     }},
    {"a contact added on the phone becomes a card and keeps its file", [](World&) {},
     [](World& w) { w.Vcf("p-1.vcf", VCard("p-1", "Jane Doe", "TEL;TYPE=WORK:555-1\r\n")); },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out, "suite: added card 1 \"Jane Doe, 555-1\" from p-1.vcf")) << r.out;
       EXPECT_EQ(w.suite.Cards(),
                 std::multiset<std::string>{CardText({"", "Jane Doe", "", "555-1"})});
       EXPECT_EQ(FilesOf(w.cards()).size(), 1u);
     }},
    {"a card changed in the suite keeps the contact's e-mail and UID",
     [](World& w) {
       w.Vcf("p-1.vcf",
             VCard("p-1", "Jane Doe",
                   "EMAIL:jane@example.org\r\nTEL;TYPE=CELL:555-7\r\nX-PHONE-OWN:yes\r\n"));
     },
     [](World& w) {
       // The number is repeated because Card sets the whole record; left out, it would count as
       // removed by the user. The first field is new and has to reach the file as ORG.
       w.suite.Card(0, {"Doe & Co", "Jane Doe", "", "555-7"});
     },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out, "vdir: changed p-1.vcf (card 1 \"Doe & Co, Jane Doe\")")) << r.out;
       const std::string vcf = w.VcfText("p-1.vcf");
       for (const char* kept :
            {"UID:p-1\r\n", "EMAIL:jane@example.org\r\n", "TEL;TYPE=CELL:555-7\r\n",
             "X-PHONE-OWN:yes\r\n", "FN:Jane Doe\r\n", "ORG:Doe & Co\r\n"}) {
         EXPECT_TRUE(Has(vcf, kept)) << kept << " in\n" << vcf;
       }
     }},
    {"a contact changed on the phone changes its own card",
     [](World& w) {
       w.suite.Card(0, {"ACME", "John Smith"});
       // The second card is there to show a change that lands in the wrong record.
       w.suite.Card(1, {"Other", "Card"});
     },
     [](World& w) {
       const auto files = FilesOf(w.cards());
       // The full names of the suite's own files are not known to the test, so the file is found
       // by its text.
       for (const auto& [name, text] : files) {
         if (Has(text, "John Smith")) {
           w.Vcf(name, std::regex_replace(text, std::regex("John Smith"), "John Smythe"));
         }
       }
     },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out, "suite: changed card 1 \"ACME, John Smythe\"")) << r.out;
       EXPECT_EQ(w.suite.Cards(), (std::multiset<std::string>{CardText({"ACME", "John Smythe"}),
                                                              CardText({"Other", "Card"})}));
     }},
    {"a card deleted in the suite removes its file",
     [](World& w) {
       w.suite.Card(0, {"ACME", "John Smith"});
     },
     [](World& w) { w.suite.Card(0, {}); },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out, "vdir: removed card-1-")) << r.out;
       EXPECT_TRUE(FilesOf(w.cards()).empty());
     }},
    {"a contact deleted on the phone blanks its card",
     [](World& w) { w.Vcf("p-1.vcf", VCard("p-1", "Jane Doe")); },
     [](World& w) { std::filesystem::remove(w.cards() + "/p-1.vcf"); },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out, "suite: removed card 1 \"Jane Doe\", as p-1.vcf was removed"))
           << r.out;
       EXPECT_TRUE(w.suite.Cards().empty());
     }},
    {"a card changed on both sides: the suite's stays, the phone's becomes a card of its own",
     [](World& w) { w.Vcf("p-1.vcf", VCard("p-1", "Jane Doe", "EMAIL:jane@example.org\r\n")); },
     [](World& w) {
       w.suite.Card(0, {"", "Jane Doe-Smith"});
       w.Vcf("p-1.vcf", VCard("p-1", "Jane Roe", "EMAIL:jane@example.org\r\n"));
     },
     [](World& w, const Ran& r) {
       EXPECT_TRUE(Has(r.out,
                       "conflict: card 1 \"Jane Doe-Smith\" (p-1.vcf) changed on both "
                       "sides"))
           << r.out;
       // Unlike the rows of a day note, two names cannot share one card, so the phone's version
       // gets a card and a file of its own.
       EXPECT_EQ(w.suite.Cards(), (std::multiset<std::string>{CardText({"", "Jane Doe-Smith"}),
                                                              CardText({"", "Jane Roe"})}));
       const auto files = FilesOf(w.cards());
       ASSERT_EQ(files.size(), 2u);
       EXPECT_TRUE(Has(files.at("p-1.vcf"), "FN:Jane Doe-Smith\r\n"));
       // The e-mail address has no field on the card, yet both files must have it: the file made
       // for the phone's version takes it over from the contact it came from.
       for (const auto& [name, text] : files) EXPECT_TRUE(Has(text, "EMAIL:jane@example.org"));
     }},
    {"a card renamed and moved to another record keeps its UID",
     [](World& w) { w.Vcf("p-1.vcf", VCard("p-1", "Jane Doe", "EMAIL:jane@example.org\r\n")); },
     [](World& w) {
       // Move copies the card; the user then deletes the source.
       w.suite.Card(1, {"", "Jane Doe"});
       w.suite.Card(0, {});
     },
     [](World& w, const Ran& r) {
       // The same text now sits in another record, and that must not be read as one card removed
       // and another added; either would cost the contact its file and UID.
       EXPECT_TRUE(Has(r.out, "sync: 0 added, 0 changed, 0 removed")) << r.out;
       EXPECT_EQ(FilesOf(w.cards()).size(), 1u);
       // A later rename on record 2 goes to the same file.
       w.suite.Card(1, {"", "Jane Roe"});
       const Ran again = w.Sync();
       EXPECT_TRUE(Has(again.out, "vdir: changed p-1.vcf (card 2 \"Jane Roe\")")) << again.out;
       EXPECT_TRUE(Has(w.VcfText("p-1.vcf"), "EMAIL:jane@example.org"));
     }},
};

// The parameter is the index and not the Case itself, so a failing test is named by its place in
// kCases; SCOPED_TRACE adds the readable name.
class SyncCase : public ::testing::TestWithParam<size_t> {};

// Each case runs in a fresh World: set up, sync, change, sync, check, and one more run that must
// do nothing. The first sync is needed even where `before` is empty, since only against an earlier
// status can a missing item be told from one that was never there.
TEST_P(SyncCase, CarriedOverOnceAndThenSteady) {
  const Case& c = kCases[GetParam()];
  SCOPED_TRACE(c.name);
  World w;
  c.before(w);
  const Ran first = w.Sync();
  ASSERT_EQ(first.code, 0) << first.err;
  c.change(w);
  const Ran run = w.Sync();
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  c.check(w, run);
  w.Steady();
}

INSTANTIATE_TEST_SUITE_P(Changes, SyncCase, ::testing::Range<size_t>(0, std::size(kCases)));

// A little of everything on the suite's side.
void Fill(World& w) {
  w.suite.Note(0, "7/4/26", {"Dentist at 9", "  bring the card"});
  w.suite.Note(1, "12/25/26", {"Christmas"});
  w.suite.Reminder(0, "12/25 - Christmas", {"Tree"});
  alarms::AlarmTables t;
  t.AlarmTimes[0] = {9, 30};
  t.AlarmDates[0] = {7, 4, 26};
  t.AlarmNotes[0] = "CALL BANK";
  w.suite.Alarms(t);
  w.suite.Card(0, {"ACME, Inc.", "John Smith", "Boss", "555-1234", "", "1 Main St", "Springfield",
                   "IL", "62701", "first line"});
  w.suite.Card(1, {"Solo"});
}

TEST(Sync, AFirstRunOverAnExportPairsEveryItemAndALostStatusIsRebuiltTheSameWay) {
  World w;
  Fill(w);
  // The vdirs as the export of the old recipe left them, and a copy of a note the phone made.
  const Ran exported = Command(
      {Bin("pwconvert"), "--dir", ".", "export", "--ics-vdir", w.cal(), "--vcf-vdir", w.cards()},
      w.suite.path());
  ASSERT_EQ(exported.code, 0) << exported.err;
  w.Ics("phone.ics", Event("phone", ";VALUE=DATE:20261225", "Christmas"));
  const auto cal = FilesOf(w.cal()), cards = FilesOf(w.cards());
  const auto suite = w.suite.Files();
  const Ran first = w.Sync();
  ASSERT_EQ(first.code, 0) << first.err;
  // Seven are the six items of Fill and phone.ics, the second file for the Christmas note. With no
  // status yet, everything has to be paired by its text, and neither side may be written.
  EXPECT_TRUE(Has(first.out,
                  "sync: 0 added, 0 changed, 0 removed, 0 conflicts, 0 skipped, 7 "
                  "unchanged"))
      << first.out;
  EXPECT_EQ(FilesOf(w.cal()), cal);
  EXPECT_EQ(FilesOf(w.cards()), cards);
  EXPECT_EQ(w.suite.Files(), suite);
  w.Steady();

  // A damaged status is said to be so, and the items are paired again: nothing doubles.
  for (const auto& e : std::filesystem::recursive_directory_iterator(w.state())) {
    if (e.is_regular_file()) {
      std::string text = ReadFile(e.path().string());
      WriteFile(e.path().string(), text.substr(0, text.size() / 2));
    }
  }
  const Ran damaged = w.Sync();
  ASSERT_EQ(damaged.code, 0) << damaged.err;
  EXPECT_TRUE(Has(damaged.out, "cannot be read; the items of both sides are paired by their texts"))
      << damaged.out;
  EXPECT_TRUE(Has(damaged.out, "sync: 0 added, 0 changed, 0 removed, 0 conflicts")) << damaged.out;
  // All is compared with the state from before the first sync, so a single doubled or rewritten
  // item in either run would show.
  EXPECT_EQ(FilesOf(w.cal()), cal);
  EXPECT_EQ(FilesOf(w.cards()), cards);
  EXPECT_EQ(w.suite.Files(), suite);
  w.Steady();
}

TEST(Sync, BadUsageIsNamedWithExitCode2) {
  World w;
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"sync"}, "sync needs --ics-vdir or --vcf-vdir"},
      {{"sync", "--ics", "x.ics"}, "sync takes --ics-vdir and --vcf-vdir only"},
      {{"sync", "--vcf-vdir", "cards", "extra"}, "sync takes no file arguments: 'extra'"},
      {{"sync", "--ics-vdir", "-"}, "a vdir is a folder, not standard output"},
  };
  // Each row is a whole command line after the program's name. Both the exit code and the message
  // are checked, so one kind of bad usage cannot pass for another.
  for (const auto& c : cases) {
    const Ran ran = Pwconvert(c.args, w.suite.path());
    EXPECT_EQ(ran.code, 2) << c.says;
    EXPECT_TRUE(Has(ran.err, c.says)) << ran.err;
  }
}

TEST(Sync, AFolderHeldByAnotherProgramIsLeftAloneWithExitCode75) {
  World w;
  w.suite.Card(0, {"ACME", "John Smith"});
  w.Ics("phone-1.ics", Event("phone-1", ";VALUE=DATE:20260704", "Picnic"));
  const auto cal = FilesOf(w.cal());
  const auto suite = w.suite.Files();
  const int folder = open(w.suite.path().c_str(), O_RDONLY | O_DIRECTORY);
  // The lock belongs to this open folder, and pwconvert, a process of its own that opens the
  // folder anew, is refused it for as long as the descriptor stays open. LOCK_NB makes the test
  // fail at once rather than hang if the lock cannot be had.
  ASSERT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0);
  const Ran held = w.Sync();
  // Closing the descriptor gives the lock back. It must not come before the sync above has ended.
  close(folder);
  // 75 is EX_TEMPFAIL in sysexits.h, a failure worth trying again, which lets a script tell it
  // from bad usage with its 2.
  EXPECT_EQ(held.code, 75);
  EXPECT_EQ(held.err, "pwconvert: Planwick is already open in this folder (" + w.suite.path() +
                          "); nothing was synced, try again later.\n");
  EXPECT_EQ(held.out, "");
  EXPECT_EQ(FilesOf(w.cal()), cal);
  EXPECT_TRUE(FilesOf(w.cards()).empty());
  EXPECT_EQ(w.suite.Files(), suite);
  // The run must give up before it has written any status; one left behind would claim a sync that
  // never took place.
  EXPECT_FALSE(std::filesystem::exists(w.state()));
}

TEST(Sync, ADryRunPrintsThePlanAndWritesNothing) {
  World w;
  w.suite.Card(0, {"ACME", "John Smith"});
  w.Ics("phone-1.ics", Event("phone-1", ";VALUE=DATE:20260704", "Picnic"));
  const auto cal = FilesOf(w.cal());
  const auto suite = w.suite.Files();
  const Ran dry = w.Sync({"--dry-run"});
  ASSERT_EQ(dry.code, 0) << dry.err;
  EXPECT_TRUE(Has(dry.out, "suite: added day note 7/4/26 \"Picnic\" from phone-1.ics\n"))
      << dry.out;
  EXPECT_TRUE(Has(dry.out, "vdir: added card-1-")) << dry.out;
  // The two additions go opposite ways, the card to the vdir and the event to the suite, so the
  // plan has to cover both directions.
  EXPECT_TRUE(Has(dry.out,
                  "sync: 2 added, 0 changed, 0 removed, 0 conflicts, 0 skipped, 0 "
                  "unchanged; dry run, nothing written\n"))
      << dry.out;
  EXPECT_EQ(FilesOf(w.cal()), cal);
  EXPECT_TRUE(FilesOf(w.cards()).empty());
  EXPECT_EQ(w.suite.Files(), suite);
  EXPECT_FALSE(std::filesystem::exists(w.state()));
  // The real run does what the dry run said.
  const Ran real = w.Sync();
  // Only what stands before the last "sync:" is compared, as the summary line of the dry run ends
  // in its own remark. The file names are part of those lines, so the name announced for the new
  // card must be the one really used.
  EXPECT_EQ(real.out.substr(0, real.out.rfind("sync:")), dry.out.substr(0, dry.out.rfind("sync:")));
}

}  // namespace
}  // namespace pw::testing

namespace pw::testing {
namespace {

// Everything a sync leaves: the suite's texts and both vdirs.
struct Outcome {
  std::map<std::string, Lines> notes, reminders;
  std::multiset<std::string> cards;
  std::map<std::string, std::string> cal, vcf;
  bool operator==(const Outcome&) const = default;
};

Outcome OutcomeOf(World& w) {
  return {w.suite.Notes(), w.suite.Reminders(), w.suite.Cards(), FilesOf(w.cal()),
          FilesOf(w.cards())};
}

// `k` counts from 0: Day(5) is "3/6/26", without leading zeros as the suite writes its keys.
std::string Day(int k) {
  return "3/" + std::to_string(k + 1) + "/26";
}
// The same day as Day(k) in the form Event takes: DayStart(5) is ";VALUE=DATE:20260306". Both need
// k from 0 to 30 to stay within March.
std::string DayStart(int k) {
  char text[32];
  std::snprintf(text, sizeof text, ";VALUE=DATE:202603%02d", k + 1);
  return text;
}

// Both sides after a first sync, then changed on both: edits, removals, additions, a further
// event on a day that has its note, and a note and a card changed on both sides.
void Scenario(World& w) {
  for (int k = 0; k < 12; ++k) w.suite.Note(k, Day(k), {"Note " + std::to_string(k), "more"});
  for (int k = 0; k < 12; ++k) {
    w.suite.Card(k, {"Firm " + std::to_string(k), "Person " + std::to_string(k), "", "555"});
  }
  // These events fall on 3/21 to 3/26, clear of the suite's notes on 3/1 to 3/12, so the first
  // sync gives each of them a note of its own.
  for (int k = 0; k < 6; ++k) {
    w.Ics("ph-" + std::to_string(k) + ".ics",
          Event("ph-" + std::to_string(k), DayStart(20 + k), "Phone " + std::to_string(k)));
    w.Vcf("pc-" + std::to_string(k) + ".vcf",
          VCard("pc-" + std::to_string(k), "Contact " + std::to_string(k),
                "EMAIL:c" + std::to_string(k) + "@example.org\r\n"));
  }
  // This sync lays down the status that the changes below are measured against. ASSERT_EQ returns
  // from the function on failure, which is why Scenario has to return void.
  const Ran first = w.Sync();
  ASSERT_EQ(first.code, 0) << first.err;

  for (int k = 0; k < 3; ++k) w.EditNote(Day(k), {"Changed note " + std::to_string(k)});
  w.DeleteNote(Day(3));
  w.DeleteNote(Day(4));
  w.EditNote("4/1/26", {"New in the suite"});
  // The suite's half of the conflict on 3/6/26. The phone's half is the loop further down, which
  // looks for the file still holding the old text.
  w.EditNote(Day(5), {"Note 5 in the suite"});
  // The second field changes, and the number is left out as well, so these edits also clear a
  // field.
  for (int k = 0; k < 3; ++k) w.suite.Card(k, {"Firm " + std::to_string(k), "Renamed"});
  w.suite.Card(3, {});
  // The phone's contacts took records 13 to 18.
  w.suite.Card(18, {"New firm", "New person"});
  w.suite.Card(19, {"Another firm"});
  w.Ics("ph-0.ics", Event("ph-0", DayStart(20), "Phone 0 changed", "with a line"));
  w.Ics("ph-1.ics", Event("ph-1", DayStart(21), "Phone 1 changed"));
  std::filesystem::remove(w.cal() + "/ph-2.ics");
  w.Ics("new-1.ics", Event("new-1", ";VALUE=DATE:20260410", "New on the phone"));
  // Index 6 is 3/7/26, which has its "Note 6": this is the further event on a day already taken.
  w.Ics("new-2.ics", Event("new-2", DayStart(6), "Also on day 6"));
  w.Ics("new-3.ics", Event("new-3", ";VALUE=DATE:20260412", "Yearly", "", "RRULE:FREQ=YEARLY\r\n"));
  // The file was named by pwconvert, so it is found by its summary. FilesOf has returned a copy,
  // so writing to the folder does not disturb the loop.
  for (const auto& [name, text] : FilesOf(w.cal())) {
    if (Has(text, "SUMMARY:Note 5"))
      w.Ics(name, std::regex_replace(text, std::regex("Note 5"), "Note 5 on the phone"));
  }
  w.Vcf("pc-0.vcf", VCard("pc-0", "Contact 0 changed", "EMAIL:c0@example.org\r\n"));
  std::filesystem::remove(w.cards() + "/pc-1.vcf");
  w.Vcf("pn-1.vcf", VCard("pn-1", "New contact"));
  w.Vcf("pn-2.vcf", VCard("pn-2", "Second new contact", "TEL:555-2\r\n"));
  // Index 5 is card 6 in the output. The loop below changes the same person in the contact's file,
  // which makes the second conflict.
  w.suite.Card(5, {"Firm 5", "Person 5 in the suite", "", "555"});
  for (const auto& [name, text] : FilesOf(w.cards())) {
    // The \r ends the name, so only the contact called exactly "Person 5" matches.
    if (Has(text, "FN:Person 5\r")) {
      w.Vcf(name, std::regex_replace(text, std::regex("Person 5"), "Person 5 on the phone"));
    }
  }
}

// A copy of the three folders and the status, put back in place before each run (the status
// is kept by the folders' full paths).
void Save(World& w, const std::string& to) {
  // What an earlier copy held is removed first, so the new one has nothing in it but these four
  // folders. `to` must lie outside them, and the state folder must exist, so a sync has to come
  // before.
  std::filesystem::remove_all(to);
  std::filesystem::create_directories(to);
  for (const char* part : {"data", "calendar", "cards", "state"}) {
    std::filesystem::copy(w.tmp.path() / part, to + "/" + part,
                          std::filesystem::copy_options::recursive);
  }
}
void Restore(World& w, const std::string& from) {
  for (const char* part : {"data", "calendar", "cards", "state"}) {
    // Each folder is removed before it is copied back; a copy laid over it would leave the files
    // that the killed run had added.
    std::filesystem::remove_all(w.tmp.path() / part);
    std::filesystem::copy(from + "/" + part, w.tmp.path() / part,
                          std::filesystem::copy_options::recursive);
  }
}

// Starts a sync and kills it after `delay`; true when it was still running then.
bool KilledAfter(World& w, std::chrono::microseconds delay) {
  std::vector<std::string> argv{Bin("pwconvert"), "--dir", w.suite.path(), "sync",
                                "--ics-vdir",     w.cal(), "--vcf-vdir",   w.cards()};
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) vars.emplace_back(*e);
  vars.push_back("TZ=UTC");
  vars.push_back("XDG_STATE_HOME=" + w.state());
  // These hold pointers into the strings of `argv` and `vars`, so both vectors must be complete by
  // now and outlive the spawn. The closing null in each marks the end of the list.
  std::vector<char*> args, envp;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both outputs go to /dev/null, so a run cut off in the middle of a line leaves nothing in the
  // test's own output.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) return false;
  posix_spawn_file_actions_destroy(&actions);
  std::this_thread::sleep_for(delay);
  // SIGKILL cannot be caught, so the program gets no chance to tidy up. If it has already ended,
  // it still waits to be collected, and its pid cannot belong to another process yet.
  kill(pid, SIGKILL);
  int status = 0;
  // Waiting makes sure that the process is gone, and any lock it held with it, before the caller
  // starts the next sync on the same folders.
  waitpid(pid, &status, 0);
  // True only if a signal ended the process; a run that had finished by itself gives false.
  return WIFSIGNALED(status);
}

// One undisturbed run gives the expected outcome and its duration. Then 50 times the same start is
// put back, a run is killed at a random moment within that duration, and a second run has to reach
// the same outcome as the undisturbed one.
TEST(SyncKilled, ARunKilledAtAnyMomentIsFinishedByTheNextOneNothingLostOrDoubled) {
  World w;
  Scenario(w);
  const std::string base = w.tmp.path().string() + "/base";
  Save(w, base);

  const auto start = std::chrono::steady_clock::now();
  const Ran whole = w.Sync();
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(whole.code, 0) << whole.err;
  // These two make sure that Scenario really has its conflicts, on Day(5) and on the card with
  // index 5. Without them the kills would not test the case where a text is most easily lost or
  // doubled.
  ASSERT_TRUE(Has(whole.out, "conflict: day note 3/6/26")) << whole.out;
  ASSERT_TRUE(Has(whole.out, "conflict: card 6")) << whole.out;
  const Outcome expected = OutcomeOf(w);
  w.Steady();

  // The seed is fixed, so the generator gives the same numbers every time; the moments still scale
  // with how long the whole run took on this machine.
  std::mt19937 random(18);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(took);
  std::uniform_int_distribution<int64_t> moment(0, span.count());
  int cut_short = 0;
  for (int run = 0; run < 50; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Restore(w, base);
    // Adds 1 when the run was still going at the kill and 0 when it had ended.
    cut_short += KilledAfter(w, std::chrono::microseconds(moment(random)));
    const Ran finish = w.Sync();
    // The next run needs no repair by hand: it must work on whatever was left behind and exit with
    // 0.
    ASSERT_EQ(finish.code, 0) << finish.err;
    const Outcome got = OutcomeOf(w);
    EXPECT_EQ(got.notes, expected.notes) << finish.out;
    EXPECT_EQ(got.reminders, expected.reminders);
    EXPECT_EQ(got.cards, expected.cards) << finish.out;
    EXPECT_EQ(got.cal, expected.cal) << finish.out;
    EXPECT_EQ(got.vcf, expected.vcf) << finish.out;
    // The first outcome that differs ends the loop, as the fields above have already shown what is
    // wrong.
    if (!(got == expected)) break;
    // Only runs 0, 10, 20, 30 and 40 get the additional sync, which keeps the test short.
    if (run % 10 == 0) w.Steady();
  }
  // Most runs were cut short; one that had ended already only shows the next run steady.
  EXPECT_GT(cut_short, 25);
}

}  // namespace
}  // namespace pw::testing
