// The formats pwconvert reads and writes, checked on their own: text laid into a note's rows,
// vCard folding and escaping, CSV quoting, and the messages for input it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/cards.h"
#include "interchange/content_lines.h"
#include "interchange/csv.h"
#include "interchange/dates.h"
#include "interchange/items.h"
#include "interchange/text.h"
#include "interchange/vcard.h"

namespace pw::interchange {
namespace {

using Lines = std::vector<std::string>;

// The expected rows show the breaking rule. At width 10, "two words" takes 9 cells, so "here" goes
// to the next row and the blank between them is dropped. A run of 16 letters with no blank is cut
// after 10. Blanks that begin a line stay, blanks that end it go, and an empty line keeps a row of
// its own.
TEST(Rows, LinesWrapAsTheEditorWrapsTyping) {
  const struct {
    Lines lines;
    size_t width;
    Lines rows;
  } cases[] = {
      {{"short"}, 10, {"short"}},
      {{"exactly 10"}, 10, {"exactly 10"}},
      {{"two words here"}, 10, {"two words", "here"}},
      {{"abcdefghijklmnop"}, 10, {"abcdefghij", "klmnop"}},
      {{"a", "", "b  "}, 10, {"a", "", "b"}},
      {{"  indented line goes on"}, 12, {"  indented", "line goes on"}},
  };
  // The first line of a case labels its failure, so every case needs at least one line.
  for (const auto& c : cases) EXPECT_EQ(WrapRows(c.lines, c.width), c.rows) << c.lines[0];
}

TEST(Rows, BodyRowsShowBlankCellsAsBlanksAndDropTheEmptyEnd) {
  std::array<uint8_t, kBodyCells> body{};
  // Row 0 "A" then a gap cell and a clicked cell; row 2 "B"; cell 0 is never text.
  body[0] = 'X';
  body[1] = 'A';
  // The values 6 and 255 stand between "A" and "a", and each reads back as one blank, which gives
  // the two blanks in "A  a".
  body[2] = 6;
  body[3] = 255;
  body[4] = 'a';
  // Row r begins at cell 1 + r * width, so row 2 begins at cell 1 + 2 * 49 = 99. Row 1 is never
  // filled but still comes back as "", because text follows it; the blank put in cell 100 is
  // trimmed from the row's end.
  body[1 + 2 * 49] = 'B';
  body[1 + 2 * 49 + 1] = ' ';
  EXPECT_EQ(BodyRows(Body(body), 49), (Lines{"A  a", "", "B"}));

  std::array<uint8_t, kBodyCells> laid{};
  PutRows(laid, 49, 1, {"x", "yz"});
  EXPECT_EQ(BodyRows(Body(laid), 49), (Lines{"", "x", "yz"}));
  // The last whole row is the last row text is laid in.
  PutRows(laid, 49, BodyRowCount(49) - 1, {"end", "lost"});
  // The count reaches BodyRowCount(49) only if "end" landed in the last row, since empty rows at
  // the end are dropped. "lost" would need one row more and is left out.
  EXPECT_EQ(BodyRows(Body(laid), 49).size(), BodyRowCount(49));
}

TEST(Cp437Text, CharactersWithoutAFormBecomeQuestionMarksAndAreCounted) {
  Losses losses;
  // The euro sign has no code page 437 form and becomes the one counted "?". The tab turns into a
  // blank without being counted, and the smiling face maps to byte 1.
  EXPECT_EQ(ToCp437("caf\xC3\xA9 \xE2\x82\xAC 5\t\xE2\x98\xBA", losses), "caf\x82 ? 5 \x01");
  EXPECT_EQ(losses.replaced, 1);
  // Bytes below 32 are read as the code page's pictures, not as controls: 0x0A comes back as a
  // drawn character and does not break the line.
  EXPECT_EQ(ToUtf8("caf\x82 \x01\x0A"), "caf\xC3\xA9 \xE2\x98\xBA\xE2\x97\x99");
  EXPECT_EQ(Fit("abcdef", 4, losses), "abcd");
  // Two characters were lost but the count is 1: it counts texts shortened, not characters.
  EXPECT_EQ(losses.cut, 1);
}

TEST(Dates, KeysAndReminderHeadingsReadAsTheSuiteWritesThem) {
  EXPECT_EQ(DateKeyOf({1995, 7, 4}), "7/4/95");
  EXPECT_EQ(DateKeyOf({2000, 1, 1}), "1/1/00");
  EXPECT_EQ(ParseDateKey("12/25/95"), (Date{1995, 12, 25}));
  EXPECT_EQ(ParseDateKey("2/29/80"), (Date{1980, 2, 29}));
  // Two-digit years run from 1980 to 2079: 80 is read as 1980, while 79 is read as 2079.
  EXPECT_EQ(ParseDateKey("1/1/79"), (Date{2079, 1, 1}));
  // 2/29/81 fails because 1981 is no leap year. The year must have exactly two digits, and nothing
  // may follow it.
  for (const char* bad : {"2/29/81", "13/1/95", "7/4/1995", "7/4/5", "07/04/95x", "", "7-4-95"}) {
    EXPECT_FALSE(ParseDateKey(bad)) << bad;
  }
  const auto h = ParseReminderHeading("07/04 - Fireworks  ");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->month, 7);
  EXPECT_EQ(h->day, 4);
  EXPECT_EQ(h->description, "Fireworks");
  EXPECT_TRUE(ParseReminderHeading(" 7/4 - x"));
  for (const char* bad : {"", "                              ", "4/31 - x", "13/1 - x", "xx/1"}) {
    EXPECT_FALSE(ParseReminderHeading(bad)) << bad;
  }
}

// The values carry what the formats must protect: semicolons, commas, a backslash, characters of
// several bytes and an empty row between two notes. Both the vCard and the CSV round trips compare
// against this contact, so simplifying a value weakens both.
Contact SampleContact() {
  Contact c;
  c[Slot::kOrganisation] = "Smith; Sons, Ltd";
  c[Slot::kName] = "J\xC3\xBCrgen van Smith";
  c[Slot::kWorkPhone] = "+1 555 0100";
  c[Slot::kFax] = "+1 555 0101";
  c[Slot::kAddress] = "1 Main St\\Back";
  c[Slot::kCity] = "K\xC3\xB6ln";
  // The last note is 7 + 3 + 1 + 90 = 101 bytes, so it cannot fit on one 75-byte line and has to
  // be folded.
  c.notes = {"first, with a comma", "", "third; \xE2\x98\xBA " + std::string(90, 'x')};
  return c;
}

TEST(VCard, FoldsAt75BytesBetweenCharactersAndReadsBackWhatItWrote) {
  const std::string text = VCardOf(SampleContact(), Style::kBusiness, "card-1-0@planwick");
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    // Stopping here matters: with no line end found, end + 2 would wrap round to 1 and the loop
    // would start over without end.
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start, 75u);
    // A continuation never starts inside a UTF-8 character.
    if (text[start] == ' ') {
      // The bytes of a UTF-8 character after its first have the top bits 10, so masking with 0xC0
      // gives 0x80. For the second byte of "ü", 0xBC & 0xC0 is 0x80, and a fold before it would
      // fail here.
      EXPECT_NE(static_cast<uint8_t>(text[start + 1]) & 0xC0, 0x80);
    }
    start = end + 2;
  }
  const std::vector<ReadCard> back = ReadVCards(text);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].contact.fields, SampleContact().fields);
  EXPECT_EQ(back[0].contact.notes, SampleContact().notes);
  EXPECT_TRUE(back[0].dropped.empty());
}

TEST(VCard, ReadsOtherWritersCards) {
  const std::string v21 =
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Jane\r\nTEL;CELL:+1 555 7\r\nTEL;WORK;VOICE:555 8\r\n"
      "TEL;HOME:555 9\r\nNOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Caf=C3=A9 =\r\nau lait\r\n"
      "EMAIL;INTERNET:jane@example.org\r\nPHOTO;ENCODING=BASE64:AAAA\r\nEND:VCARD\r\n";
  const std::vector<ReadCard> cards = ReadVCards(v21);
  ASSERT_EQ(cards.size(), 1u);
  const Contact& c = cards[0].contact;
  EXPECT_EQ(c[Slot::kName], "Jane Doe");
  EXPECT_EQ(c[Slot::kPhone], "+1 555 7");
  EXPECT_EQ(c[Slot::kWorkPhone], "555 8");
  // The cell number holds the phone slot, so the home number is kept as a spare instead of being
  // lost.
  EXPECT_EQ(c.spare_phones, Lines{"555 9"});
  EXPECT_EQ(c[Slot::kOther], "jane@example.org");
  // The "=" that ends the quoted-printable line joins it to the next one, and =C3=A9 decodes to
  // the two bytes of "é".
  EXPECT_EQ(c.notes, Lines{"Caf\xC3\xA9 au lait"});
  EXPECT_EQ(cards[0].dropped, Lines{"PHOTO"});

  // A company card with no person: FN stands in for the name and is not taken as one.
  const std::string v3 = "BEGIN:VCARD\nVERSION:3.0\nFN:ACME\nN:;;;;\nORG:ACME;Sales\nEND:VCARD\n";
  const Contact company = ReadVCards(v3).at(0).contact;
  EXPECT_EQ(company[Slot::kName], "");
  EXPECT_EQ(company[Slot::kOrganisation], "ACME, Sales");

  Losses losses;
  std::vector<std::string> unplaced;
  const phonebook::PhoneRecord personal = CardOf(c, Style::kPersonal, losses, &unplaced);
  EXPECT_EQ(personal.Text(0), "Jane Doe");
  EXPECT_EQ(personal.Text(1), "+1 555 7");
  EXPECT_EQ(personal.Text(2), "555 8");
  EXPECT_EQ(personal.Text(8), "jane@example.org");
  // The contact has three numbers and the personal card took two, so the one left over is reported
  // by kind.
  EXPECT_EQ(unplaced, Lines{"phone"});
}

TEST(Csv, QuotesWhatNeedsQuotingAndReadsItBack) {
  const Contact c = SampleContact();
  const std::string text = CsvHeader(Style::kBusiness) + CsvRecord(c, Style::kBusiness);
  // Only the text before the first line end is compared, which is the header; the record follows
  // it.
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "COMPANY,CONTACT,TITLE,PHONE,FAX #,ADDRESS,CITY,STATE,ZIP,NOTES");
  EXPECT_NE(text.find("\"Smith; Sons, Ltd\""), std::string::npos);
  const CsvCards back = ReadCsv(text);
  ASSERT_EQ(back.rows.size(), 1u);
  EXPECT_EQ(back.rows[0].contact.fields, c.fields);
  EXPECT_EQ(back.rows[0].contact.notes, c.notes);

  // A personal header is known by its captions: its PHONE is the home phone.
  const CsvCards personal = ReadCsv("NAME,PHONE,WORK #,EMAIL\nAnn,555,556,a@b\n");
  EXPECT_EQ(personal.rows.at(0).contact[Slot::kPhone], "555");
  EXPECT_EQ(personal.rows.at(0).contact[Slot::kWorkPhone], "556");
  // A caption that matches no field does not refuse the file as long as others match; its column
  // is reported instead.
  EXPECT_EQ(personal.ignored_columns, Lines{"EMAIL"});
}

TEST(Refused, InputIsRefusedWithItsLine) {
  const std::string long_field(10000, 'x');
  const struct {
    const char* what;
    std::string text;
    int line;
    const char* message;
  } cases[] = {
      {"open quote", "NAME,PHONE\nAnn,555\n\"Bob,556\nCid,557\n", 3, "not closed"},
      {"text after a quote", "NAME,PHONE\n\"Ann\"x,555\n", 2, "after the closing quote"},
      {"too many fields", "NAME,PHONE\nAnn,555,extra\n", 2, "more fields"},
      {"no caption", "foo,bar\n1,2\n", 1, "names no field"},
      {"long field", "NAME,NOTES\nAnn," + long_field + "\n", 2, "longer than"},
      {"card never ends", "BEGIN:VCARD\nVERSION:3.0\nFN:Ann\n", 1, "does not end"},
      {"card in a card", "BEGIN:VCARD\nFN:A\nBEGIN:VCARD\n", 3, "inside a card"},
      {"no property", "BEGIN:VCARD\nFN:A\njust words\nEND:VCARD\n", 3, "not a property"},
      {"long note", "BEGIN:VCARD\nFN:A\nNOTE:" + long_field + "\nEND:VCARD\n", 3, "longer than"},
      {"not UTF-8", "BEGIN:VCARD\nFN:Caf\xE9\nEND:VCARD\n", 2, "not UTF-8"},
      {"binary", "BEGIN:VCALENDAR\n\x01\x02\x03\x00\n", 2, "control byte"},
      {"calendar ends wrong",
       "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20260101T100000\nEND:VTODO\nEND:VCALENDAR\n", 4,
       "should end"},
      {"calendar never ends", "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\n", 3, "does not end"},
      {"no start",
       "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:a\nSUMMARY:x\nEND:VEVENT\nEND:VCALENDAR\n",
       3, "without a start"},
      {"bad start",
       "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:a\nDTSTART:tomorrow\nEND:VEVENT\n"
       "END:VCALENDAR\n",
       3, "VEVENT"},
      {"long summary",
       "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20260101\nSUMMARY:" + long_field +
           "\nEND:VEVENT\nEND:VCALENDAR\n",
       4, "longer than"},
  };
  for (const auto& c : cases) {
    try {
      // CSV, vCard and calendar cases all go through this one call, which tells the formats apart
      // by the text, as the name "in" gives no hint.
      ItemsOf(c.text, "in");
      ADD_FAILURE() << c.what << ": taken";
    } catch (const InputFailure& f) {
      EXPECT_EQ(f.line, c.line) << c.what << ": " << f.message;
      EXPECT_NE(f.message.find(c.message), std::string::npos) << c.what << ": " << f.message;
    }
  }
}

TEST(Items, EventsAndToDosBecomeWhatTheSuiteHolds) {
  const std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
      "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20260704\r\nSUMMARY:Party\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:19990101\r\nRRULE:FREQ=YEARLY\r\n"
      "SUMMARY:New year\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:c\r\nDTSTART:20260704T093000Z\r\nSUMMARY:Call\r\nEND:VEVENT\r\n"
      "BEGIN:VTODO\r\nUID:d\r\nDUE;VALUE=DATE:20261231\r\nSUMMARY:Taxes\r\nEND:VTODO\r\n"
      "BEGIN:VTODO\r\nUID:e\r\nSUMMARY:Someday\r\nEND:VTODO\r\n"
      "BEGIN:VEVENT\r\nUID:f\r\nDTSTART;VALUE=DATE:21000101\r\nEND:VEVENT\r\n"
      "BEGIN:VJOURNAL\r\nUID:g\r\nEND:VJOURNAL\r\n"
      "BEGIN:VEVENT\r\nUID:alarm-1-20260704T0930@planwick\r\nDTSTART:20260704T093000\r\n"
      "END:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  // The third event starts at 09:30 UTC, and the hour expected below is 9 only when local time is
  // UTC. The setting stays in force for the rest of the process.
  setenv("TZ", "UTC", 1);
  const std::vector<Item> items = ItemsOf(text, "in");
  using K = Item::Kind;
  // One kind for each component, in the order of the text. The first skip is the to-do without a
  // due date, the second the event in 2100, beyond the years a two-digit key can hold, and the
  // third the journal entry. The last event is timed like the third but has an alarm's UID, and
  // becomes an alarm.
  const std::vector<K> kinds = {K::kDayNote, K::kReminder, K::kDayNote, K::kReminder,
                                K::kSkip,    K::kSkip,     K::kSkip,    K::kAlarm};
  // The loop and the checks after it index items by position, so a wrong count has to end the test
  // here.
  ASSERT_EQ(items.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(items[i].kind, kinds[i]) << i;
  EXPECT_TRUE(items[2].timed);
  EXPECT_EQ(items[2].hour, 9);
  EXPECT_EQ(items[4].reason, "a to-do without a due date");
  EXPECT_EQ(items[5].where, "in line 28");
}

}  // namespace
}  // namespace pw::interchange
