// The appointment calendar on the headless kit: the month table and grid, the "N" marks from
// the day keys, moves by day, week, month and year through the system date, clicks, help and
// the printed day note.
#include "notes/calendar.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "notes/calendar_month.h"
#include "platform/platform.h"
#include "tests/notes/screen_fixture.h"

namespace pw::notes {
namespace {

using testing::At;
using testing::ReadFile;
using testing::WriteFile;

const std::string kBanner = "  BANNER";

// The calendar over a HAPPOINT.DAT of `records`, started on `start` and driven by `script`.
struct CalendarRun {
  CalendarRun(const std::string& script, platform::DateTime start,
              const std::vector<NoteRecord>& records = {NoteRecord{}, NoteRecord{}})
      : hk(script, start) {
    SetTestColours(hk.kit());
    screenkit::MouseReset(hk.kit());
    hk.kit().printer = std::make_unique<KeepingPrinter>(&printed);
    WriteFile(hk.dir().File("HAPPOINT.DAT"), Bytes(records));
    LoadDayKeys(notes);
  }
  // True when the calendar was left; false when the script ran out inside it.
  bool Run() {
    try {
      RunCalendar(hk.kit(), notes, date_key, kBanner);
      return true;
    } catch (const platform::Halt& halt) {
      EXPECT_EQ(halt.exit_code, 99);
      return false;
    }
  }
  // The system date, which is the shown date while the calendar runs.
  std::string Date() {
    const platform::DateTime t = hk.kit().platform.clock.Now();
    return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day);
  }
  std::string File() { return ReadFile(hk.dir().File("HAPPOINT.DAT")); }

  testing::HeadlessKit hk;
  NotesState notes;
  std::string date_key;
  std::string printed;
};

// The day numbers drawn in black in the grid's columns.
std::set<int> DaysDrawn(const std::string& log) {
  std::set<int> days;
  for (const std::string& line : LogLines(log)) {
    int x = 0, y = 0, colour = 0, day = 0;
    if (std::sscanf(line.c_str(), "text %d %d %d %d", &x, &y, &colour, &day) != 4) continue;
    if (colour == 0 && y >= 120 && y <= 240 && x >= 152 && x <= 440 && (x - 152) % 48 == 0)
      days.insert(day);
  }
  return days;
}

TEST(CalendarMonth, LengthsFollowTheGregorianRule) {
  struct Case {
    int year, month, days;
  };
  const Case cases[] = {{1996, 2, 29}, {2000, 2, 29},  {1995, 2, 28}, {1997, 2, 28}, {2100, 2, 28},
                        {1900, 2, 28}, {2026, 1, 31},  {2026, 4, 30}, {2026, 6, 30}, {2026, 7, 31},
                        {2026, 9, 30}, {2026, 11, 30}, {2026, 12, 31}};
  for (const Case& c : cases) {
    EXPECT_EQ(MonthLength(c.year, c.month), c.days) << c.year << "-" << c.month;
  }
  EXPECT_EQ(WeekdayOf(2000, 1, 1), 6);  // a Saturday
  EXPECT_EQ(WeekdayOf(2026, 12, 16), 3);
  EXPECT_EQ(WeekdayOf(1996, 2, 1), 4);
  EXPECT_EQ(WeekdayOf(2100, 2, 1), 1);
}

TEST(CalendarMonth, DaysSitInTheGridAndClicksFindTheirCells) {
  // A month that starts on a Saturday and has 31 days fills six rows; its 31st is a Monday.
  const DayPlace last = PlaceOfDay(6, 31);
  EXPECT_EQ(last.row, 5);
  EXPECT_EQ(last.column, 1);
  EXPECT_EQ(last.X(), 200);
  EXPECT_EQ(last.Y(), 240);
  const DayPlace first = PlaceOfDay(0, 1);
  EXPECT_EQ(first.X(), 152);
  EXPECT_EQ(first.Y(), 120);

  struct Click {
    int x, y, cell;
  };
  const Click clicks[] = {{146, 116, 1}, {193, 137, 1},  {194, 120, 0}, {145, 120, 0},
                          {196, 120, 2}, {479, 256, 42}, {480, 256, 0}, {300, 138, 0},
                          {300, 139, 0}, {300, 140, 11}, {300, 187, 0}, {300, 188, 25},
                          {300, 100, 0}, {300, 257, 0}};
  for (const Click& c : clicks) EXPECT_EQ(DayCellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
}

TEST(Calendar, DrawsTheMonthOfTheSystemDate) {
  struct Case {
    platform::DateTime start;
    int days;
    int last_x, last_y;  // where the last day's number is drawn
  };
  const Case cases[] = {
      {At(2000, 1, 15, 9, 0), 31, 200, 240},  // starts on a Saturday: six rows
      {At(1996, 2, 10, 9, 0), 29, 344, 216}, {At(2000, 2, 10, 9, 0), 29, 248, 216},
      {At(1995, 2, 10, 9, 0), 28, 248, 216}, {At(2100, 2, 10, 9, 0), 28, 152, 216},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.year);
    CalendarRun run("", c.start);
    EXPECT_FALSE(run.Run());
    const std::string log = run.hk.Log();
    const std::set<int> days = DaysDrawn(log);
    ASSERT_FALSE(days.empty());
    EXPECT_EQ(*days.begin(), 1);
    EXPECT_EQ(*days.rbegin(), c.days);
    EXPECT_TRUE(HasLine(log, "text " + std::to_string(c.last_x) + " " + std::to_string(c.last_y) +
                                 " 0 " + std::to_string(c.days)));
  }
}

TEST(Calendar, DrawsItsScreenAndTheSelectedDayInRed) {
  CalendarRun run("", At(2026, 12, 16, 9, 41));
  EXPECT_FALSE(run.Run());
  const std::string log = run.hk.Log();
  for (const char* line :
       {"text 235 4 0 [APPOINTMENT CALENDAR]", "text 5 3 0 ESC", "text 50 340 0   BANNER",
        "text 53 4 0 WENDESDAY", "text 240 80 0 WENDESDAY", "text 320 80 0 DEC",
        "text 130 100 0    SUN   MON   TUE   WED   THR   FRI   SAT     "})
    EXPECT_TRUE(HasLine(log, line)) << line;
  // December 2026 starts on a Tuesday: the 16th is in row 2, column 3.
  EXPECT_TRUE(HasLine(log, "text 296 168 0 16"));
  EXPECT_EQ(run.hk.Pixel(296 - 5, 168 - 4), 4);
  EXPECT_EQ(run.hk.Pixel(296 - 5 + 48, 168 - 4), 7);
}

TEST(Calendar, MovesByDayWeekMonthAndYearThroughTheSystemDate) {
  struct Case {
    platform::DateTime start;
    const char* script;
    const char* shown;
  };
  const Case cases[] = {
      {At(2026, 12, 16, 9, 0), "key Right", "2026-12-17"},
      {At(2026, 12, 31, 9, 0), "key Right", "2026-12-31"},  // stays in the month
      {At(2026, 12, 1, 9, 0), "key Left", "2026-12-1"},
      {At(2026, 12, 1, 9, 0), "key Up", "2026-12-1"},
      {At(2026, 12, 7, 9, 0), "key Up", "2026-12-7"},
      {At(2026, 12, 8, 9, 0), "key Up", "2026-12-1"},
      {At(2026, 12, 25, 9, 0), "key Down", "2026-12-25"},
      {At(2026, 12, 24, 9, 0), "key Down", "2026-12-31"},
      {At(2026, 11, 24, 9, 0), "key Down", "2026-11-24"},
      {At(2026, 12, 16, 9, 0), "key PgDn", "2027-1-16"},
      {At(2026, 1, 16, 9, 0), "key PgUp", "2025-12-16"},
      {At(2026, 12, 16, 9, 0), "key End", "2027-12-16"},
      {At(2026, 12, 16, 9, 0), "key Home", "2025-12-16"},
      {At(2026, 12, 16, 9, 0), "key End\nkey End\nkey Home", "2027-12-16"},
      // A day the target month does not have becomes its last day.
      {At(2026, 1, 31, 9, 0), "key PgDn", "2026-2-28"},
      {At(2026, 3, 31, 9, 0), "key PgUp", "2026-2-28"},
      {At(2026, 5, 31, 9, 0), "key PgDn", "2026-6-30"},
      {At(1996, 2, 29, 9, 0), "key End", "1997-2-28"},
      {At(1996, 2, 29, 9, 0), "key Home", "1995-2-28"},
      {At(2000, 1, 31, 9, 0), "key PgDn", "2000-2-29"},
      // Dates the system refuses leave the shown date.
      {At(2099, 12, 16, 9, 0), "key End", "2099-12-16"},
      {At(2099, 12, 16, 9, 0), "key PgDn", "2099-12-16"},
      {At(1980, 1, 16, 9, 0), "key Home", "1980-1-16"},
      {At(1980, 1, 16, 9, 0), "key PgUp", "1980-1-16"},
      // The month arrows take any button; day cells only the left one.
      {At(2026, 12, 16, 9, 0), "click 470 80", "2027-1-16"},
      {At(2026, 12, 16, 9, 0), "click 470 80 right", "2027-1-16"},
      {At(2026, 12, 16, 9, 0), "click 150 80 right", "2026-11-16"},
      {At(2026, 12, 16, 9, 0), "click 260 125", "2026-12-1"},
      {At(2026, 12, 16, 9, 0), "click 260 125 right", "2026-12-16"},
      {At(2026, 12, 16, 9, 0), "click 160 125", "2026-12-16"},  // a cell before day 1
      {At(2026, 12, 16, 9, 0), "click 400 245", "2026-12-16"},  // a cell after day 31
      {At(2026, 12, 16, 9, 0), "click 194 150", "2026-12-16"},  // a grid line
      {At(2026, 12, 16, 9, 0), "click 200 220", "2026-12-28"},
      {At(2026, 12, 16, 9, 0), "key PgDn\nclick 200 220", "2027-1-25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    CalendarRun run(c.script, c.start);
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.Date(), c.shown);
  }
}

TEST(Calendar, LeavingSetsBackTheDateReadOnEntry) {
  for (const char* leave : {"key Esc", "click 20 5"}) {
    CalendarRun run(std::string("key End\nkey PgDn\nkey Right\n") + leave, At(2026, 12, 16, 9, 0));
    ASSERT_TRUE(run.Run()) << leave;
    EXPECT_EQ(run.Date(), "2026-12-16");
    EXPECT_EQ(run.hk.kit().input.Key, 0);
    EXPECT_EQ(run.hk.kit().input.MouseButtons, 0);
  }
}

TEST(Calendar, MarksTheDaysWhoseKeysAreInTheTable) {
  // Five records, one of them free, two of another month or year: two marks.
  CalendarRun run("", At(2026, 12, 16, 9, 0),
                  {MakeRecord("12/3/26"), MakeRecord(""), MakeRecord("12/25/26"),
                   MakeRecord("11/3/26"), MakeRecord("12/3/25")});
  EXPECT_EQ(run.notes.DayKeyTable,
            (std::map<int32_t, std::string>{
                {0, "12/3/26"}, {2, "12/25/26"}, {3, "11/3/26"}, {4, "12/3/25"}}));
  EXPECT_FALSE(run.Run());
  std::set<std::string> marks;
  for (const std::string& l : LogLines(run.hk.Log())) {
    if (l.size() > 4 && l.substr(l.size() - 4) == " 1 N") marks.insert(l);
  }
  EXPECT_EQ(marks, (std::set<std::string>{"text 366 120 1 N", "text 414 192 1 N"}));
}

TEST(Calendar, ATableOfMoreThan202RecordsKeepsEveryMark) {
  std::vector<NoteRecord> records(300);
  records[250] = MakeRecord("12/5/26", {{1, "late"}});
  records[299] = MakeRecord("12/6/26");
  CalendarRun run("", At(2026, 12, 16, 9, 0), records);
  EXPECT_EQ(run.notes.DayKeyTable,
            (std::map<int32_t, std::string>{{250, "12/5/26"}, {299, "12/6/26"}}));
  EXPECT_FALSE(run.Run());
  const std::string log = run.hk.Log();
  EXPECT_TRUE(HasLine(log, "text 462 120 1 N"));  // the 5th, a Saturday
  EXPECT_TRUE(HasLine(log, "text 174 144 1 N"));  // the 6th, a Sunday
}

TEST(Calendar, DayKeysAreTheFirstTenCharactersOfEachHeading) {
  CalendarRun run("", At(2026, 12, 16, 9, 0),
                  {MakeRecord("12/16/26 and more"), MakeRecord("12/16/26")});
  EXPECT_EQ(run.notes.DayKeyTable,
            (std::map<int32_t, std::string>{{0, "12/16/26 a"}, {1, "12/16/26"}}));
  // The last record read stays in the buffer.
  EXPECT_EQ(run.notes.files.NoteBuffer.Heading.Text(), "12/16/26");
  // A missing or short file gives what it holds and no more.
  std::filesystem::remove(run.hk.dir().File("HAPPOINT.DAT"));
  LoadDayKeys(run.notes);
  EXPECT_TRUE(run.notes.DayKeyTable.empty());
  EXPECT_EQ(run.notes.files.NoteRecordCount, 0);
  WriteFile(run.hk.dir().File("HAPPOINT.DAT"), Bytes(MakeRecord("1/2/03")) + "partial");
  LoadDayKeys(run.notes);
  EXPECT_EQ(run.notes.DayKeyTable, (std::map<int32_t, std::string>{{0, "1/2/03"}}));
}

TEST(Calendar, HelpShowsPageThreeAndTheCalendarComesBack) {
  CalendarRun run("key h\nkey x", At(2026, 12, 16, 9, 0));
  run.hk.kit().help_text = "$..\r\nONE$..\r\nTWO$..\r\nTHREE$";
  EXPECT_FALSE(run.Run());
  const std::vector<std::string> lines = LogLines(run.hk.Log());
  const auto t = std::find(lines.begin(), lines.end(), "text 58 50 0 T");
  ASSERT_NE(t, lines.end());
  EXPECT_EQ(*(t + 1), "text 66 50 0 H");
  EXPECT_NE(std::find(t, lines.end(), "text 235 4 0 [APPOINTMENT CALENDAR]"), lines.end());
}

TEST(Calendar, EnterOnADayWithANoteShowsItAndPrintsIt) {
  NoteRecord note = MakeRecord("12/16/26", {{1, "Dentist"}, {50, "at 10"}, {736, "row 16"}});
  note.Body[9] = 6;
  CalendarRun run("key Enter\nkey p\nkey Esc", At(2026, 12, 16, 9, 0), {MakeRecord(""), note});
  ASSERT_TRUE(run.Run());
  const std::string log = run.hk.Log();
  EXPECT_TRUE(HasLine(log, "text 90 108 1 D"));
  EXPECT_TRUE(HasLine(log, "text 90 120 1 a"));  // cell 50 starts the second row
  EXPECT_EQ(TextsAt(log, 90, 276).size(), 1u);   // row 15 is the last one shown
  EXPECT_TRUE(TextsAt(log, 90, 288).empty());
  EXPECT_EQ(TextsAt(log, 162, 108), std::vector<std::string>{"\u2660"});  // a gap cell drawn
  for (const char* line : {"text 240 70 1 WENDESDAY", "text 85 72 0 Print"})
    EXPECT_TRUE(HasLine(log, line)) << line << "\n";

  const std::string dashes(78, '-');
  std::string expected = dashes + "\r\nNOTE FOR 12/16/26\r\n" + dashes + "\r\n";
  for (int line = 0; line < 16; ++line) {
    expected += std::string(10, ' ');
    for (int k = 1; k <= 49; ++k) expected += static_cast<char>(note.Body[49 * line + k]);
    expected += "\r\n";
  }
  EXPECT_EQ(run.printed, expected);
  // Viewing built the day's key, and the note is in the buffer.
  EXPECT_EQ(run.date_key, "12/16/26");
  EXPECT_EQ(run.notes.files.NoteBuffer.Heading.Text(), "12/16/26");
}

TEST(Calendar, APrinterThatIsOffPrintsNothing) {
  CalendarRun run("key Enter\nclick 100 75\nkey x\nkey Esc", At(2026, 12, 16, 9, 0),
                  {MakeRecord("12/16/26", {{1, "x"}})});
  run.hk.kit().printer = platform::MakeOfflinePrinter();
  ASSERT_TRUE(run.Run());
  EXPECT_TRUE(HasLine(run.hk.Log(), "text 200 110 4  PRINTER ERROR - CHECK PRINTER. "));
}

TEST(Calendar, EnterWithoutANoteTakesTheNextEvent) {
  CalendarRun run("key Enter\nkey PgDn", At(2026, 12, 16, 9, 0));
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(run.Date(), "2026-12-16");
  EXPECT_EQ(run.date_key, "12/16/26");
}

TEST(Calendar, DeleteFreesOnlyRecordsThatStillHoldTheDaysNote) {
  // The table was built before another program rewrote the file: its entry for the 16th now
  // names the note of another day, which must survive.
  CalendarRun run("key d\nkey y\nkey Esc", At(2026, 12, 16, 9, 0),
                  {MakeRecord("12/16/26", {{1, "x"}}), MakeRecord("")});
  const std::string rewritten =
      Bytes({MakeRecord("12/20/26", {{1, "other"}}), MakeRecord("12/16/26", {{1, "y"}})});
  WriteFile(run.hk.dir().File("HAPPOINT.DAT"), rewritten);
  ASSERT_TRUE(run.Run());
  EXPECT_TRUE(run.File() == rewritten);
  EXPECT_EQ(run.notes.DayKeyTable,
            (std::map<int32_t, std::string>{{0, "12/20/26"}, {1, "12/16/26"}}));
}

TEST(FindTodaysDayNote, FindsTheFirstRecordWithTodaysKey) {
  CalendarRun run("", At(2026, 12, 16, 9, 0),
                  {MakeRecord("12/15/26"), MakeRecord("12/16/26", {{1, "first"}}),
                   MakeRecord("12/16/26", {{1, "second"}})});
  std::string key;
  EXPECT_EQ(FindTodaysDayNote(run.hk.kit(), run.notes, key), 1);
  EXPECT_EQ(key, "12/16/26");
  EXPECT_EQ(run.notes.files.NoteBuffer.Body[1], 'f');
  WriteFile(run.hk.dir().File("HAPPOINT.DAT"), Bytes(MakeRecord("12/15/26")));
  EXPECT_EQ(FindTodaysDayNote(run.hk.kit(), run.notes, key), std::nullopt);
}

}  // namespace
}  // namespace pw::notes
