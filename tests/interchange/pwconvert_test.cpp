// pwconvert run as a user runs it, on data folders made by Pwfile: the round trip through
// iCalendar, vCard and CSV, what an import adds, merges and skips, the input it refuses with
// every data file left as it was, and the vdir export that rewrites only what changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "alarms/alarm_file.h"
#include "tests/interchange/pwconvert_fixture.h"

namespace pw::testing {
namespace {

// A plain substring search in which an empty part is found in any text. The table of command lines
// relies on that: its --help and --version rows have "" as the expected message, so for them only
// the exit code is really compared.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// gtest builds a new fixture object for each test, so every test gets its own dir_ and short
// folder names such as "d" or "h" cannot meet those of another test. Inside one test they can,
// which is why the loops add a tag to the names they make.
class PwconvertTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.File(name); }
  TempDir dir_;
};

// A data folder holding a little of everything, in the given phonebook style.
void Fill(SuiteFolder& a, int style) {
  a.Style(style);
  // The rows are the ones a text format could spoil: leading blanks, an empty row in the middle,
  // bytes outside ASCII, a control character and a row of 49 characters. The literal is split
  // after \xE1 because a hex escape takes every hex digit that follows it, and the "e" would
  // otherwise become part of the number.
  a.Note(0, "7/4/26",
         {"Dentist at 9", "  bring the card", "",
          "caf\x82 \x01 stra\xE1"
          "e",
          std::string(49, 'x')});
  a.Note(1, "12/25/95", {"Christmas"});
  a.Note(2, "1/1/00", {});  // a note left empty is still the day's note
  // The export names this record in a warning and leaves it out, and still ends with code 0. The
  // round trip test therefore erases this key from the notes it expects back.
  a.Note(3, "2/30/26", {"no such day"});
  a.Reminder(0, "12/25 - Christmas", {"Tree", "Gifts; cards, too"});
  a.Reminder(3, "7/4 - Fireworks", {});
  // Commas and semicolons are separators in vCard, and the comma in CSV too, so these fields come
  // back whole only if they are quoted or escaped on the way out. The empty line between two
  // filled ones must keep its place as well.
  a.Card(0, {"ACME, Inc.", "John Smith", "Boss; chief", "555-1234", "555-9999", "1 Main St",
             "Springfield", "IL", "62701", "first line", "", "third, with; both"});
  a.Card(1, {});
  a.Card(2, {"Solo"});
  // With the first field empty, the text must come back in the second field and not move up into
  // the first. Card 2 is the opposite case, a first field alone.
  a.Card(3, {"", "Only the second field"});
  alarms::AlarmTables t;
  t.AlarmTimes[0] = {9, 30};
  t.AlarmDates[0] = {7, 4, 26};
  t.AlarmNotes[0] = "CALL BANK";
  t.AlarmTimes[1] = {10, 0};
  t.AlarmDates[1] = {13, 1, 26};  // cannot ring: not exported
  t.AlarmNotes[1] = "NEVER";
  a.Alarms(t);
}

TEST_F(PwconvertTest, AnExportImportedIntoAnEmptyFolderGivesBackTheTextsAndOnceOnly) {
  for (const int style : {1, 2}) {
    SCOPED_TRACE("style " + std::to_string(style));
    const std::string tag = std::to_string(style);
    SuiteFolder a(Path("a" + tag));
    Fill(a, style);
    const Ran exported =
        Pwconvert({"--dir", a.path(), "export", "--ics", "a.ics", "--vcf=a.vcf", "--csv", "a.csv"},
                  dir_.path());
    // ASSERT stops the test here because the three files exported are the input of everything
    // below. Elsewhere EXPECT is used, so that one run can report several differences.
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_TRUE(Has(exported.err, "record 3: the heading \"2/30/26\" is no date")) << exported.err;

    // An empty folder, but for the settings that choose the style.
    const std::string b_path = Path("b" + tag);
    std::filesystem::create_directory(b_path);
    std::filesystem::copy_file(a.File("PWPLUS.cfg"), b_path + "/PWPLUS.cfg");
    const Ran imported = Pwconvert({"-d", b_path, "import", "a.ics", "a.vcf"}, dir_.path());
    ASSERT_EQ(imported.code, 0) << imported.err;
    // The nine are three day notes (2/30/26 is not exported), two reminders, three cards (the
    // blank card 1 is not exported) and one alarm (month 13 is not exported).
    EXPECT_TRUE(Has(imported.out, "9 added, 0 merged, 0 skipped")) << imported.out;

    // Built only after the import. Pwfile makes the data files a folder lacks, so a SuiteFolder
    // made earlier would mean that the import no longer started from an empty folder.
    SuiteFolder b(b_path);  // Pwfile finds every file there now and changes nothing
    std::map<std::string, Lines> notes = a.Notes();
    notes.erase("2/30/26");
    EXPECT_EQ(b.Notes(), notes);
    EXPECT_EQ(b.Reminders(), a.Reminders());
    EXPECT_EQ(b.Cards(), a.Cards());
    alarms::AlarmTables alarms;
    alarms.AlarmTimes[0] = {9, 30};
    alarms.AlarmDates[0] = {7, 4, 26};
    alarms.AlarmNotes[0] = "CALL BANK";
    // The whole tables are compared, so this also shows that the second alarm did not come across:
    // its entry has to equal the untouched one in the expected tables.
    EXPECT_EQ(alarms::ParseAlarms(ReadFile(b.File("Alarm.dat"))), alarms);

    const auto files = b.Files();
    const Ran again = Pwconvert({"-d", b_path, "import", "a.ics", "a.vcf", "a.csv"}, dir_.path());
    EXPECT_EQ(again.code, 0) << again.err;
    // Twelve is the nine items from before plus the same three cards once more from a.csv. A card
    // is recognised whichever of the two formats brings it.
    EXPECT_TRUE(Has(again.out, "0 added, 0 merged, 12 skipped; nothing written")) << again.out;
    EXPECT_EQ(b.Files(), files);

    // The CSV alone gives the same cards.
    const std::string c_path = Path("c" + tag);
    std::filesystem::create_directory(c_path);
    std::filesystem::copy_file(a.File("PWPLUS.cfg"), c_path + "/PWPLUS.cfg");
    ASSERT_EQ(Pwconvert({"-d", c_path, "import", "a.csv"}, dir_.path()).code, 0);
    EXPECT_EQ(SuiteFolder(c_path).Cards(), a.Cards());
  }
}

TEST_F(PwconvertTest, EventsTakeFreeRecordsAndJoinTheDaysNoteWhenItHasRoom) {
  SuiteFolder d(Path("d"));
  d.Note(0, "7/4/26", {"Own text"});  // record 1 stays free
  Lines full;
  // Thirty rows fill a day note completely. The event "More" on that day needs one row and finds
  // none free, so it is skipped and the note stays as it is.
  for (int i = 0; i < 30; ++i) full.push_back("row " + std::to_string(i));
  d.Note(2, "7/8/26", full);
  // The C++ "\\n" puts a backslash and an n into the file, which is how iCalendar writes a line
  // break inside a text. The event thus has one DESCRIPTION of 40 lines, of which the note can
  // keep 30; this is the "1 text was cut to fit" in the summary.
  std::string long_description;
  for (int i = 0; i < 40; ++i) long_description += "line " + std::to_string(i) + "\\n";
  WriteFile(
      Path("events.ics"),
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:test\r\n"
      "BEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:20260704\r\nSUMMARY:Party\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:2\r\nDTSTART;VALUE=DATE:20260705\r\nSUMMARY:Picnic\r\n"
      "DESCRIPTION:Bring a \xE2\x82\xAC or two\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:3\r\nDTSTART:20260706T143000Z\r\nSUMMARY:Call\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:4\r\nDTSTART;VALUE=DATE:20260707\r\nDESCRIPTION:" +
          long_description +
          "\r\nEND:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:5\r\nDTSTART;VALUE=DATE:20260708\r\nSUMMARY:More\r\nEND:VEVENT\r\n"
          "END:VCALENDAR\r\n");
  const std::string before_full = ReadFile(d.File("HAPPOINT.dat"));
  const Ran ran = Pwconvert({"--dir=d", "import", "events.ics"}, dir_.path());
  ASSERT_EQ(ran.code, 0) << ran.err;
  EXPECT_TRUE(Has(ran.out, "merged  day note 7/4/26 \"Party\"")) << ran.out;
  EXPECT_TRUE(Has(ran.out,
                  "skipped day note 7/8/26 \"More\" (events.ics line 25): the day's note "
                  "has no room for it: it needs 1 row, 0 are free"))
      << ran.out;
  EXPECT_TRUE(Has(ran.out,
                  "3 added, 1 merged, 1 skipped; 1 character without a code page 437 "
                  "form became \"?\"; 1 text was cut to fit"))
      << ran.out;

  const std::map<std::string, Lines> notes = d.Notes();
  EXPECT_EQ(notes.at("7/4/26"), (Lines{"Own text", "Party"}));
  EXPECT_EQ(notes.at("7/5/26"), (Lines{"Picnic", "Bring a ? or two"}));
  EXPECT_EQ(notes.at("7/6/26"), (Lines{"14:30 Call"}));
  EXPECT_EQ(notes.at("7/7/26").size(), 30u);
  EXPECT_EQ(notes.at("7/8/26"), full);
  // The day note editor's order: the last free record first, then the file grows.
  EXPECT_EQ(d.NoteKeys(), (Lines{"7/4/26", "7/5/26", "7/8/26", "7/6/26", "7/7/26"}));
  // Whole records: the record of the full day is as it was.
  EXPECT_EQ(ReadFile(d.File("HAPPOINT.dat")).substr(2 * 1582, 1582),
            before_full.substr(2 * 1582, 1582));

  const auto files = d.Files();
  const Ran again = Pwconvert({"--dir=d", "import", "events.ics"}, dir_.path());
  // The second run has to recognise its own results in the form they were stored: the text with
  // "?" for the euro sign, the note cut to 30 rows and the one merged into "Own text". Otherwise
  // each run would add them again.
  EXPECT_TRUE(Has(again.out, "0 added, 0 merged, 5 skipped")) << again.out;
  EXPECT_EQ(d.Files(), files);
}

TEST_F(PwconvertTest, CardsReuseBlankRecordsFirstAndRemindersTakeFreeSlots) {
  SuiteFolder e(Path("e"));  // Pwfile's one blank card is record 0
  e.Card(1, {"ACME", "Ann"});
  e.Card(2, {});
  // All 15 slots are filled but index 6, so there is room for exactly one of the two to-dos below.
  // The messages count from 1, which makes index 6 "reminder 7".
  for (int s = 0; s < 15; ++s) e.Reminder(s, s == 6 ? "" : "1/1 - slot", {});
  // The blank records 0 and 2 are used before the file grows, and messages count from 1, so the
  // new cards are card 1, card 3 and card 4. The second Bob row equals a card added by this same
  // import and is skipped for that reason. Its EMAIL still counts, hence "EMAIL (2)". Doubled
  // quotes inside a quoted field stand for one quote.
  WriteFile(Path("cards.csv"),
            "COMPANY,CONTACT,PHONE,EMAIL\r\nBob Ltd,Bob,1,b@x\r\nACME,Ann,,\r\n"
            "\"Cid, \"\"the\"\" Co\",Cid,2,\r\nBob Ltd,Bob,1,b@x\r\n\xE2\x82\xAC"
            "uro,Dan,3,\r\n");
  WriteFile(Path("todo.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:t1\r\nDUE;VALUE=DATE:20261231\r\n"
            "SUMMARY:Taxes\r\nDESCRIPTION:all of them\r\nEND:VTODO\r\nBEGIN:VTODO\r\nUID:t2\r\n"
            "DUE:20270101T120000Z\r\nSUMMARY:One more\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  // The command runs inside the data folder, so the inputs are reached through "../". The messages
  // repeat the names just as they were given, and the lines expected below depend on that.
  const Ran ran = Pwconvert({"-d", ".", "import", "../cards.csv", "../todo.ics"}, e.path());
  ASSERT_EQ(ran.code, 0) << ran.err;
  for (const char* line :
       {"added   card \"Bob Ltd, Bob\" as card 1",
        "skipped card \"ACME, Ann\" (../cards.csv line 3): already present",
        "added   card \"Cid, \"the\" Co, Cid\" as card 3",
        "skipped card \"Bob Ltd, Bob\" (../cards.csv line 5): already present",
        "added   card \"?uro, Dan\" as card 4", "added   reminder 12/31 - Taxes as reminder 7",
        "skipped reminder 1/1 - One more (../todo.ics line 9): no reminder "
        "slot is free",
        "not kept: EMAIL (2)"}) {
    EXPECT_TRUE(Has(ran.out, line)) << line << "\n" << ran.out;
  }
  EXPECT_EQ(e.Reminders().at("12/31 - Taxes"), Lines{"all of them"});
}

TEST_F(PwconvertTest, ManyRecordsAreWrittenAsOneNewFileWithTheOldRecordsUnchanged) {
  SuiteFolder g(Path("g"));
  g.Card(0, {"Kept", "Card"});
  g.Card(1, {});
  std::string csv = "NAME,PHONE\n";
  for (int i = 0; i < 100; ++i)
    csv += "Person " + std::to_string(i) + "," + std::to_string(i) + "\n";
  g.Style(2);
  const std::string before = ReadFile(g.File("HBPHONE.dat"));
  const Ran ran = Pwconvert({"-d", ".", "import", "-"}, g.path(), csv);
  ASSERT_EQ(ran.code, 0) << ran.err;
  const std::string after = ReadFile(g.File("HBPHONE.dat"));
  // Record 0 is kept, Person 0 takes the blank record 1 and the other 99 are appended: 1 + 1 + 99
  // = 101 records of 1196 bytes. Had the blank one not been reused there would be 102.
  ASSERT_EQ(after.size(), 101u * 1196);
  EXPECT_EQ(after.substr(0, 1196), before.substr(0, 1196));
  EXPECT_EQ(g.Cards().size(), 101u);
  EXPECT_TRUE(Has(after.substr(1196, 1196), "Person 0"));
  // Nothing of the new file's making is left beside it.
  for (const auto& [name, bytes] : g.Files())
    EXPECT_EQ(name.find(".pw"), std::string::npos) << name;
}

TEST_F(PwconvertTest, InputItCannotTakeNamesTheFileAndLineAndWritesNothing) {
  SuiteFolder h(Path("h"));
  WriteFile(Path("good.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:20260704"
            "\r\nSUMMARY:Party\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  std::string junk(4096, '\0');
  // Bytes that look random but are the same in every run. As 7919 is odd, i * 7919 modulo 256
  // passes through all 256 values before it repeats, so the 4096 bytes hold each value 16 times,
  // zero bytes and control characters among them.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) % 256);
  const struct {
    const char* name;
    std::string text;
    // Compared from just after "pwconvert: ". For junk.bin it stops after the line number, so the
    // reason given for refusing such a file is left open.
    const char* message;
  } cases[] = {
      {"open.csv", "NAME,PHONE\nAnn,1\n\"Bob,2\n",
       "open.csv line 3: a quoted field that is not closed"},
      {"broken.vcf", "BEGIN:VCARD\nFN:Ann\nEND:VCALENDAR\n",
       "broken.vcf line 3: END:VCALENDAR inside a card"},
      {"broken.ics", "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20260101\n",
       "broken.ics line 2: VEVENT that does not end"},
      {"junk.bin", junk, "junk.bin line 1: "},
      {"long.vcf", "BEGIN:VCARD\nFN:Ann\nNOTE:" + std::string(10000, 'n') + "\nEND:VCARD\n",
       "long.vcf line 3: NOTE is longer than 4096 characters"},
      {"missing.ics", "", "missing.ics: No such file or directory"},
      {"empty.ics", "\r\n", "empty.ics: an empty file"},
  };
  const auto files = h.Files();
  for (const auto& c : cases) {
    // missing.ics must not exist, so its text in the table is not used. The file named empty.ics
    // does hold a line end, which counts as empty all the same.
    if (std::string(c.name) != "missing.ics") WriteFile(Path(c.name), c.text);
    // The good file comes first, so its event has been read by the time the bad file fails. That
    // the output is empty and the data files are unchanged shows that every input is read before
    // anything is reported or written.
    const Ran ran = Pwconvert({"-d", "h", "import", "good.ics", c.name}, dir_.path());
    EXPECT_EQ(ran.code, 1) << c.name;
    EXPECT_TRUE(Has(ran.err, std::string("pwconvert: ") + c.message)) << ran.err;
    EXPECT_TRUE(Has(ran.err, "nothing was written")) << ran.err;
    EXPECT_EQ(ran.out, "") << c.name;
    EXPECT_EQ(h.Files(), files) << c.name;
  }
  // A file of 100 MB is refused before it is read; one that arrives through a pipe is refused
  // when it goes past the bound.
  {
    const std::string big = Path("big.vcf");
    WriteFile(big, "BEGIN:VCARD\n");
    // resize_file needs an existing file and fills what it adds with zero bytes, so no 100 MiB
    // have to be written here. 100u << 20 is 104857600 bytes, the "100 MiB" of the message.
    std::filesystem::resize_file(big, 100u << 20);
  }
  const Ran big = Pwconvert({"-d", "h", "import", "good.ics", "big.vcf"}, dir_.path());
  EXPECT_EQ(big.code, 1);
  EXPECT_TRUE(Has(big.err, "big.vcf: 100 MiB, more than the 64 MiB pwconvert takes in one file"))
      << big.err;
  EXPECT_EQ(h.Files(), files);
  // A pipe has no size to ask for beforehand, so the bound can only be met while reading: 70000000
  // bytes are a little more than 64 MiB, which is 67108864. The exit code of the shell's pipeline
  // is that of its last command, pwconvert.
  const Ran piped =
      Command({"sh", "-c", "head -c 70000000 /dev/zero | " + Bin("pwconvert") + " -d h import -"},
              dir_.path());
  EXPECT_EQ(piped.code, 1);
  EXPECT_TRUE(Has(piped.err, "standard input: more than the 64 MiB")) << piped.err;
  EXPECT_EQ(h.Files(), files);
}

TEST_F(PwconvertTest, TheCommandLineIsCheckedBeforeAnythingRuns) {
  SuiteFolder u(Path("u"));
  const struct {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{}, 2, "no command"},
      {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
      {{"export"}, 2, "export needs --ics"},
      {{"export", "--ics"}, 2, "option '--ics' needs an argument"},
      {{"export", "--ics", "-", "--vcf", "-"}, 2, "only one output"},
      {{"import"}, 2, "import needs at least one file"},
      {{"import", "-", "-"}, 2, "standard input can be read only once"},
      {{"import", "--csv", "x.csv"}, 2, "are for export"},
      {{"merge", "a.ics"}, 2, "merge needs two files"},
      {{"merge", "--dry-run", "a.ics", "b.ics"}, 2, "merge takes two files and no options"},
      {{"--bogus"}, 2, "unknown option '--bogus'"},
      {{"-d", "nowhere", "export", "--csv", "x.csv"},
       1,
       "pwconvert: there is no data folder nowhere; nothing was done\n"},
      {{"-d", "nowhere", "import", "--dry-run", "-"},
       1,
       "pwconvert: there is no data folder nowhere; nothing was done\n"},
      {{"--help"}, 0, ""},
      {{"--version"}, 0, ""},
  };
  for (const auto& c : cases) {
    const Ran ran = Pwconvert(c.args, u.path());
    EXPECT_EQ(ran.code, c.code) << c.says;
    EXPECT_TRUE(Has(ran.err, c.says)) << ran.err;
    // Code 2 means that the command line itself is wrong, and only then is the hint to --help
    // expected. Code 1 is for a correct command line that cannot be carried out, such as one
    // naming a data folder that is not there.
    if (c.code == 2) {
      EXPECT_TRUE(Has(ran.err, "Try 'pwconvert --help'.")) << ran.err;
    }
  }
  EXPECT_TRUE(Has(Pwconvert({"--help"}, u.path()).out, "Usage: pwconvert"));
  EXPECT_TRUE(Has(Pwconvert({"-V"}, u.path()).out, "pwconvert (BUSINESS PLANWICK 6.0"));
  // Neither the export nor the dry run may make the data folder it was given. A real import does
  // make it, as the next test shows.
  EXPECT_FALSE(std::filesystem::exists(u.File("nowhere")));
}

TEST_F(PwconvertTest, FoldersThatAreToBeWrittenAreMadeWithTheFoldersAboveThem) {
  SuiteFolder m(Path("m"));
  m.Card(0, {"ACME", "Ann"});
  m.Note(0, "7/4/26", {"One"});
  const Ran exported = Pwconvert({"-d", ".", "export", "--ics", "../out/a/all.ics", "--vcf-vdir",
                                  "../out/b/c/cards", "--csv", "../out/d/cards.csv"},
                                 m.path());
  ASSERT_EQ(exported.code, 0) << exported.err;
  EXPECT_TRUE(Has(ReadFile(Path("out/a/all.ics")), "SUMMARY:One"));
  EXPECT_EQ(std::filesystem::directory_iterator(Path("out/b/c/cards"))->path().extension(), ".vcf");
  EXPECT_TRUE(Has(ReadFile(Path("out/d/cards.csv")), "ACME,Ann"));

  // An import makes its data folder, and the data files in it as Pwfile makes them.
  const Ran imported = Pwconvert({"-d", "new/data", "import", "out/b/c/cards"}, dir_.path());
  ASSERT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(SuiteFolder(Path("new/data")).Cards(), m.Cards());

  // A sync makes its data folder and its vdir folders.
  const Ran synced = Command(
      {Bin("pwconvert"), "-d", "s/data", "sync", "--ics-vdir", "s/cal", "--vcf-vdir", "s/cards"},
      dir_.path(), "", {{"XDG_STATE_HOME", Path("state")}});
  EXPECT_EQ(synced.code, 0) << synced.err;
  for (const char* folder : {"s/data", "s/cal", "s/cards"}) {
    EXPECT_TRUE(std::filesystem::is_directory(Path(folder))) << folder;
  }

  // A folder that cannot be made is named in one sentence, and nothing is written.
  WriteFile(Path("plain"), "a file\n");
  // Outputs are named as seen from the data folder.
  const std::string plain = "pwconvert: " + Path("plain") + ": not a folder\n";
  const struct {
    std::vector<std::string> args;
    std::string says;
  } refused[] = {
      {{"-d", "plain/data", "import", "out/b/c/cards"}, "pwconvert: plain: not a folder\n"},
      {{"-d", "m", "export", "--ics-vdir", "plain/cal"}, plain},
      {{"-d", "m", "export", "--csv", "plain/x/cards.csv"}, plain},
      {{"-d", "m", "sync", "--vcf-vdir", "plain/cards"}, plain},
  };
  for (const auto& r : refused) {
    const Ran ran = Pwconvert(r.args, dir_.path());
    EXPECT_EQ(ran.code, 1) << r.says;
    // The whole of stderr is compared, not a part of it, so a second message or a different
    // wording fails the case.
    EXPECT_EQ(ran.err, r.says);
  }
  EXPECT_EQ(ReadFile(Path("plain")), "a file\n");
  chmod(Path("out").c_str(), 0500);
  // Root may write into a folder in spite of its mode, and then the refusal cannot be brought
  // about. Making a probe folder tells whether the mode has any effect here; where the probe
  // succeeds, the case is left out.
  if (access(Path("out/e").c_str(), F_OK) != 0 && mkdir(Path("out/probe").c_str(), 0777) != 0) {
    const Ran denied = Pwconvert({"-d", ".", "export", "--ics-vdir", "../out/e/cal"}, m.path());
    EXPECT_EQ(denied.code, 1);
    EXPECT_EQ(denied.err,
              "pwconvert: " + Path("out/e") + ": the folder cannot be made (Permission denied)\n");
  }
  // Without write permission on the folder its entries could not be deleted afterwards either.
  chmod(Path("out").c_str(), 0755);
}

TEST_F(PwconvertTest, AnEventOfSeveralDaysTellsItsLastDayInTheNoteOfItsFirst) {
  SuiteFolder s(Path("s"));
  // The times are put directly before SUMMARY, so each line in them must bring its own CRLF.
  const auto event = [](const std::string& uid, const std::string& times,
                        const std::string& summary) {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\n" + times + "SUMMARY:" + summary +
           "\r\nEND:VEVENT\r\n";
  };
  WriteFile(
      Path("days.ics"),
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:test\r\n" +
          event("1", "DTSTART;VALUE=DATE:20260704\r\nDTEND;VALUE=DATE:20260707\r\n", "Holiday") +
          event("2", "DTSTART;VALUE=DATE:20260710\r\nDTEND;VALUE=DATE:20260711\r\n", "One day") +
          event("3", "DTSTART:20260712T220000Z\r\nDTEND:20260713T013000Z\r\n", "Night train") +
          event("4", "DTSTART:20260714T220000Z\r\nDTEND:20260715T000000Z\r\n", "Until midnight") +
          event("5", "DTSTART;VALUE=DATE:20261230\r\nDURATION:P4D\r\n", "New year") +
          "BEGIN:VEVENT\r\nUID:6\r\nDTSTART;VALUE=DATE:20260720\r\n"
          "DTEND;VALUE=DATE:20260722\r\nDESCRIPTION:Tent\\nand stove\r\nEND:VEVENT\r\n"
          "END:VCALENDAR\r\n");
  const Ran ran = Pwconvert({"import", "../days.ics"}, s.path());
  ASSERT_EQ(ran.code, 0) << ran.err;
  EXPECT_TRUE(Has(ran.out,
                  "added   day note 7/4/26 \"Holiday\" (until 7/6/26; kept on its first "
                  "day)\n"))
      << ran.out;
  EXPECT_TRUE(Has(ran.out, "added   day note 7/10/26 \"One day\"\n")) << ran.out;
  // DTEND is the first moment after the event. 7/4 with an end of 7/7 therefore lasts until 7/6,
  // an end of 7/11 leaves 7/10 a single day, and an end at midnight still belongs to the day
  // before, while 01:30 reaches into 7/13. P4D from 12/30 covers 12/30, 12/31, 1/1 and 1/2. With
  // no SUMMARY, the first line of the description leads and the "until" row goes in after it.
  EXPECT_EQ(s.Notes(), (std::map<std::string, Lines>{
                           {"7/4/26", {"Holiday", "until 7/6/26"}},
                           {"7/10/26", {"One day"}},
                           {"7/12/26", {"22:00 Night train", "until 7/13/26"}},
                           {"7/14/26", {"22:00 Until midnight"}},
                           {"12/30/26", {"New year", "until 1/2/27"}},
                           {"7/20/26", {"Tent", "until 7/21/26", "and stove"}},
                       }));
  const Ran again = Pwconvert({"import", "../days.ics"}, s.path());
  EXPECT_TRUE(Has(again.out, "0 added, 0 merged, 6 skipped")) << again.out;
}

// What an exported day note's summary and description are, and that the import gives back
// the note's rows from them.
TEST_F(PwconvertTest, AnExportedNotesDescriptionDoesNotRepeatItsSummary) {
  // The summary is the first row that is not empty, and the description is given as it stands in
  // the file, with \n for a line break. For Lunch it begins with \n, which keeps the empty second
  // row. Late start has its empty row before the summary, where only the whole note can show it.
  const struct {
    Lines rows;
    const char* summary;
    const char* description;  // nullptr: none
  } cases[] = {
      {{"Dentist at 9", "bring the card"}, "Dentist at 9", "bring the card"},
      {{"Christmas"}, "Christmas", nullptr},
      {{"Lunch", "", "with Ann"}, "Lunch", "\\nwith Ann"},
      // Where leaving out the first line would change the note on its way back, the whole
      // note is the description.
      {{"Call", "Call"}, "Call", "Call\\nCall"},
      {{"", "Late start"}, "Late start", "\\nLate start"},
      {{"Dentist", "  indented"}, "Dentist", "Dentist\\n  indented"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.summary);
    const std::string tag = std::to_string(i);
    SuiteFolder from(Path("from" + tag));
    from.Note(0, "7/4/26", c.rows);
    ASSERT_EQ(Pwconvert({"export", "--ics-vdir", "../cal" + tag}, from.path()).code, 0);
    const std::string ics = ReadFile(Path("cal" + tag + "/note-20260704@planwick.ics"));
    // With the line ends on both sides the search matches a whole property line, so a summary with
    // more text after it would not pass.
    EXPECT_TRUE(Has(ics, "\r\nSUMMARY:" + std::string(c.summary) + "\r\n")) << ics;
    if (c.description == nullptr) {
      EXPECT_FALSE(Has(ics, "DESCRIPTION")) << ics;
    } else {
      EXPECT_TRUE(Has(ics, "\r\nDESCRIPTION:" + std::string(c.description) + "\r\n")) << ics;
    }
    const std::string into = Path("into" + tag);
    ASSERT_EQ(Pwconvert({"-d", into, "import", "cal" + tag}, dir_.path()).code, 0);
    EXPECT_EQ(SuiteFolder(into).Notes(), from.Notes());
  }
}

TEST_F(PwconvertTest, ADryRunShowsWhatAnImportWouldDoAndWritesNothing) {
  SuiteFolder r(Path("r"));
  r.Card(0, {"ACME", "Ann", "", "555"});
  const auto files = r.Files();
  const Ran dry = Pwconvert({"import", "--dry-run", "-"}, r.path(), "COMPANY,CONTACT\nBee,Bo\n");
  EXPECT_EQ(dry.code, 0) << dry.err;
  // The output is compared whole: it reads like that of a real import, down to the number the card
  // would get, and only the end says that nothing was written. Card 2 is right because record 0 is
  // taken and the new card would follow it.
  EXPECT_EQ(dry.out,
            "added   card \"Bee, Bo\" as card 2\n1 added, 0 merged, 0 skipped; nothing written\n");
  EXPECT_EQ(r.Files(), files);
  const Ran csv = Pwconvert({"export", "--csv", "-"}, r.path());
  EXPECT_EQ(csv.out,
            "COMPANY,CONTACT,TITLE,PHONE,FAX #,ADDRESS,CITY,STATE,ZIP,NOTES\r\n"
            "ACME,Ann,,555,,,,,,\r\n");
}

TEST_F(PwconvertTest, AVdirExportRewritesOnlyWhatChangedAndRemovesWhatIsGone) {
  SuiteFolder v(Path("v"));
  v.Note(0, "7/4/26", {"One"});
  v.Note(1, "7/5/26", {"Two"});
  v.Card(0, {"ACME", "Ann"});
  ASSERT_EQ(Pwconvert({"export", "--ics-vdir", "../cal", "--vcf-vdir", "../cards"}, v.path()).code,
            0);
  // A file left alone keeps its inode number, while a new file renamed over the old name brings
  // another. Together with the "unchanged" count this shows that the second export did not replace
  // the note's file.
  auto inode = [&](const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_ino;
  };
  const std::string one = Path("cal/note-20260704@planwick.ics");
  const std::string two = Path("cal/note-20260705@planwick.ics");
  const std::string card = Path("cards/card-1-");
  ASSERT_TRUE(std::filesystem::exists(one));
  ASSERT_TRUE(std::filesystem::exists(two));
  // A file that pwconvert did not make. It is counted apart, must outlast the export that removes
  // the deleted note's file, and adds nothing when the folder is imported, since it holds no
  // event.
  WriteFile(Path("cal/from-the-phone.ics"), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  const auto one_inode = inode(one);

  const Ran same =
      Pwconvert({"export", "--ics-vdir", "../cal", "--vcf-vdir", "../cards"}, v.path());
  EXPECT_TRUE(Has(same.err, "cal: 0 written, 0 removed, 2 unchanged; 1 files of other programs"))
      << same.err;
  EXPECT_TRUE(Has(same.err, "cards: 0 written, 0 removed, 1 unchanged")) << same.err;
  EXPECT_EQ(inode(one), one_inode);

  v.Note(0, "", {});  // deleted
  v.Note(1, "7/5/26", {"Two, changed"});
  // Only the calendar folder is named this time. The note freed above loses its file, and the
  // changed one is written again under the same name, because the name comes from the date.
  const Ran changed = Pwconvert({"export", "--ics-vdir", "../cal"}, v.path());
  EXPECT_TRUE(Has(changed.err, "cal: 1 written, 1 removed, 0 unchanged")) << changed.err;
  EXPECT_FALSE(std::filesystem::exists(one));
  EXPECT_TRUE(Has(ReadFile(two), "Two\\, changed"));
  EXPECT_TRUE(std::filesystem::exists(Path("cal/from-the-phone.ics")));

  // A vdir is read back as a folder.
  std::filesystem::create_directory(Path("w"));
  const Ran back = Pwconvert({"-d", "w", "import", "cal", "cards"}, dir_.path());
  EXPECT_EQ(back.code, 0) << back.err;
  EXPECT_TRUE(Has(back.out, "2 added, 0 merged, 0 skipped")) << back.out;
  EXPECT_EQ(SuiteFolder(Path("w")).Notes(),
            (std::map<std::string, Lines>{{"7/5/26", {"Two, changed"}}}));
}

// An event of the vdir (as the sync writes it) and of the server, its properties between
// DTSTART and END:VEVENT given.
std::string Event(const std::string& start, const std::string& props) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//planwick//EN\r\nBEGIN:VEVENT\r\n"
         "UID:note-20260704@planwick\r\nDTSTAMP:20260601T120000Z\r\nDTSTART" +
         start + "\r\n" + props + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}
// As with Event, the fixed UID makes two calls two versions of the same card, and the props must
// end with a CRLF.
std::string Card(const std::string& props) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:eve-1@phone\r\nFN:Eve Adams\r\nN:Eve Adams;;;;\r\n" +
         props + "END:VCARD\r\n";
}

// vdirsyncer's conflict command: both files become the vdir's item with what the server's
// says that it does not added, every other byte of the vdir's kept; input it cannot merge
// leaves both files as they were.
TEST_F(PwconvertTest, MergeGivesBothFilesTheVdirsItemWithTheServersTextsAdded) {
  const std::string day = ";VALUE=DATE:20260704";
  const std::string alarm =
      "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:x\r\nEND:VALARM\r\n";
  // In the first case the server's summary and description are appended to the vdir's description,
  // its X-PHONE is not taken over, and the DESCRIPTION inside the VALARM stays "x". In the third
  // the vdir's description already holds the server's summary, so nothing is added and the
  // server's file simply becomes the vdir's. A card's differing number goes into NOTE, before the
  // server's own note.
  const struct {
    const char* name;
    std::string a, b;
    int code;
    std::string merged;  // both files after it; "" when both are left as they were
    const char* says;
  } cases[] = {
      {"an event's texts follow the vdir's description",
       Event(day,
             "SUMMARY:Dentist at 9:30\r\nDESCRIPTION:bring the card\r\nCATEGORIES:X\r\n" + alarm),
       Event(day, "SUMMARY:Dentist moved to 10\r\nDESCRIPTION:call first\r\nX-PHONE:1\r\n"), 0,
       Event(day,
             "SUMMARY:Dentist at 9:30\r\nDESCRIPTION:bring the card\\nDentist moved to 10\\ncall "
             "first\r\nCATEGORIES:X\r\n" +
                 alarm),
       ""},
      {"an event without a description gets one, a timed event's time beginning the texts",
       Event(":20260704T090000Z", "SUMMARY:Dentist\r\n"),
       Event(":20260704T100000Z", "SUMMARY:Dentist\r\n"), 0,
       Event(":20260704T090000Z", "SUMMARY:Dentist\r\nDESCRIPTION:10:00 Dentist\r\n"), ""},
      {"an event that already says what the server's says stays as it is",
       Event(day, "SUMMARY:Dentist at 9:30\r\nDESCRIPTION:Dentist moved to 10\r\n"),
       Event(day, "SUMMARY:Dentist moved to 10\r\nLAST-MODIFIED:20260601T120000Z\r\n"), 0,
       Event(day, "SUMMARY:Dentist at 9:30\r\nDESCRIPTION:Dentist moved to 10\r\n"), ""},
      {"a card's differing texts go to its notes, its e-mail kept",
       Card("TEL;TYPE=WORK,VOICE:555 2222\r\nEMAIL:eve@example.org\r\n"),
       Card("TEL;TYPE=WORK,VOICE:555 3333\r\nNOTE:call after 6\r\n"), 0,
       Card("TEL;TYPE=WORK,VOICE:555 2222\r\nEMAIL:eve@example.org\r\nNOTE:555 3333\\ncall after "
            "6\r\n"),
       ""},
      {"equal files stay", Card("TEL:1\r\n"), Card("TEL:1\r\n"), 0, "", ""},
      {"an event and a card", Event(day, "SUMMARY:A\r\n"), Card("TEL:1\r\n"), 1, "",
       "pwconvert: b is not a calendar as a is\n"},
      {"neither a calendar nor a card", "hello\n", "hello there\n", 1, "",
       "pwconvert: a is neither a calendar nor a card\n"},
      {"a broken calendar", Event(day, "SUMMARY:A\r\n"),
       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:B\r\n", 1, "", "pwconvert: b"},
      {"a file that is not there", Event(day, "SUMMARY:A\r\n"), "", 1, "",
       "pwconvert: b: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed each time round, since the last case needs b to be absent and the case before it has
    // left one there.
    std::filesystem::remove(Path("b"));
    WriteFile(Path("a"), c.a);
    if (!c.b.empty()) WriteFile(Path("b"), c.b);
    const Ran ran = Pwconvert({"merge", "a", "b"}, dir_.path());
    EXPECT_EQ(ran.code, c.code) << ran.err;
    EXPECT_EQ(ran.out, "");
    if (c.code == 0) {
      EXPECT_EQ(ran.err, "");
    } else {
      // Only the beginning has to match, because the broken calendar's row gives no more than the
      // file's name. The count of line ends then holds every refusal to a single line.
      EXPECT_EQ(ran.err.rfind(c.says, 0), 0u) << ran.err;
      EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    }
    EXPECT_EQ(ReadFile(Path("a")), c.merged.empty() ? c.a : c.merged);
    if (!c.b.empty()) {
      EXPECT_EQ(ReadFile(Path("b")), c.merged.empty() ? c.b : c.merged);
    }
  }
}

}  // namespace
}  // namespace pw::testing
