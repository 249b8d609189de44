// The dialer and the phone log on a headless kit: what the serial ports are asked and when, the
// dial panel and the log bar, and the bytes of Phone.log.
#include "phonebook/dialer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "phonebook/phone_log.h"
#include "platform/dos_error.h"
#include "tests/support/fake_serial.h"
#include "tests/support/headless_kit.h"
#include "tests/support/write_fault.h"

namespace pw::phonebook {
namespace {

using testing::At;
using testing::HeadlessKit;
using testing::ReadFile;

// The heading texts fill 13, 21, 15, 15 and 14 columns, 78 in all, which is the length of the
// dashes below them.
const std::string kHeadings =
    "DATE         COMPANY              NUMBER         START          END           \r\n" +
    std::string(78, '-') + "\r\n";

// Indexes count from 0, so card2 goes to index 1, the phone field of the personal style, and card4
// to index 3, that of the business style. Setting both lets a test show which one was dialed.
PhoneRecord Card(const std::string& company, const std::string& card2, const std::string& card4) {
  PhoneRecord card{};
  card.Clear();
  card.SetText(0, company);
  card.SetText(1, card2);
  card.SetText(3, card4);
  return card;
}

// Holds what one call needs from dial to hang-up: the kit, the fake ports' list and the PhoneCall
// that DialNumber fills and HangUpPhoneLog closes. Kit() replaces the kit but leaves the list and
// the call as they are, so a loop over cases carries both along.
class DialerTest : public ::testing::Test {
 protected:
  // A kit on the headless platform with fake serial ports: COM1, tone dialing, business style.
  HeadlessKit& Kit(const std::string& script,
                   platform::DateTime start = At(2026, 3, 7, 9, 41, 30)) {
    headless.reset();  // its folder goes before the next one is made current
    headless = std::make_unique<HeadlessKit>(script, start);
    screenkit::Kit& kit = headless->kit();
    kit.settings.ComPort = 1;
    kit.settings.DialMode = 0;
    kit.settings.PhonebookStyle = 1;
    // The ports take the kit's own clock, so the time stamped on each entry in calls moves with
    // the script's waits.
    kit.serial = std::make_unique<testing::FakeSerialPorts>(calls, kit.platform.clock);
    return *headless;
  }

  // Declared before headless because members are destroyed in reverse order: the ports inside the
  // kit go first, then the list they write to.
  std::vector<std::string> calls;
  std::unique_ptr<HeadlessKit> headless;
  PhoneCall call;
};

TEST_F(DialerTest, DialsTheFieldsFirstWordWithThePrefixOnThePortOfTheSettings) {
  struct Case {
    int com_port, dial_mode, style;
    std::string card2, card4;
    std::vector<std::string> expected;
  };
  // Builds the whole expected exchange. The setup and the command carry the starting time, and the
  // close comes five seconds later, after the script's wait of 5000 ms, so the port stays open
  // while the panel waits for its key.
  const auto dial = [](int port, int irq, int base, const std::string& text) {
    const std::string p = std::to_string(port);
    return std::vector<std::string>{
        "ComOpen " + p + " 2000 128 " + std::to_string(irq) + " " + std::to_string(base) +
            " @09:41:30",
        "ComSetLine " + p + " 1 4 @09:41:30",
        "ComSetLine " + p + " 2 0 @09:41:30",
        "ComSetLine " + p + " 3 3 @09:41:30",
        "ComSetLine " + p + " 4 0 @09:41:30",
        "ComFlushInput " + p + " @09:41:30",
        "ComSendModemCommand " + p + " " + text + " @09:41:30",
        "ComClose " + p + " @09:41:35",  // after the user's key
    };
  };
  // Mode 0 gives DT, 1 gives DP, and 2 or 7 no prefix. The word ends at the first blank: "0049 30
  // 1234" sends 0049, and " 5551234" starts with a blank, so DT goes out alone. All 38 nines are
  // passed on uncut. Ports 5 and 0 make no serial call at all.
  const Case cases[] = {
      {1, 0, 1, "home", "555-1234 office", dial(1, 4, 1016, "DT555-1234")},
      {2, 1, 1, "", "5551234", dial(2, 3, 760, "DP5551234")},
      {3, 2, 1, "", "5551234", dial(3, 3, 1000, "5551234")},
      {4, 7, 2, "0049 30 1234", "not this", dial(4, 4, 744, "0049")},
      {1, 0, 1, "", " 5551234", dial(1, 4, 1016, "DT")},
      {1, 0, 1, "", "", dial(1, 4, 1016, "DT")},
      {1, 0, 1, "", std::string(38, '9') + " x", dial(1, 4, 1016, "DT" + std::string(38, '9'))},
      {5, 0, 1, "", "5551234", {}},
      {0, 0, 1, "", "5551234", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card4);
    // The list outlives the kit, so without this each case would also see the entries of the cases
    // before it.
    calls.clear();
    screenkit::Kit& kit = Kit("wait 5000\nkey a\n").kit();
    kit.settings.ComPort = static_cast<uint8_t>(c.com_port);
    kit.settings.DialMode = static_cast<uint8_t>(c.dial_mode);
    kit.settings.PhonebookStyle = static_cast<uint8_t>(c.style);
    DialNumber(kit, call, Card("ACME", c.card2, c.card4));
    EXPECT_EQ(calls, c.expected);
    // Holds for ports 5 and 0 too: the call counts as running even when nothing was dialed. Its
    // start is the moment of the key, 09:41:30 plus 5 s, not the moment of dialing.
    EXPECT_TRUE(call.PhoneLogActive);
    EXPECT_EQ(call.CallStart, "09:41:35 AM");
    EXPECT_EQ(call.CallEnd, "");
    // The key that closes the panel is used up, so the caller does not act on it a second time.
    EXPECT_EQ(kit.input.Key, 0);
  }
}

TEST_F(DialerTest, ThePanelShowsTheWholeFieldAndTheLogBarFollowsTheKey) {
  HeadlessKit& h = Kit("key x\n");
  DialNumber(h.kit(), call, Card("ACME", "", "555-1234 office"));
  EXPECT_EQ(h.Log(),
            "text 200 120 0     DIALING \n"
            "text 330 120 0 555-1234 office\n"
            "text 110 140 0           PICK UP THE PHONE WHEN IT IS DONE \n"
            "text 110 150 0           DIALING AND YOU HEAR IT RINGING.\n"
            "text 110 180 0                  THEN PRESS ANY KEY\n"
            "text 70 312 0  THE PHONE LOG IS ACTIVE. PRESS F10 or ESC - WHEN YOU HANG UP.\n");
  // The panel's frame around the number, black on the grey panel.
  EXPECT_EQ(h.Pixel(190, 122), 0);
  EXPECT_EQ(h.Pixel(300, 115), 0);
  EXPECT_EQ(h.Pixel(300, 122), 7);
  // No call running, no bar.
  const std::string before = h.Log();
  call.PhoneLogActive = false;
  ShowPhoneLogBar(h.kit(), call);
  EXPECT_EQ(h.Log(), before);
}

// Each DialNumber eats the script up to its next key. The first call starts and ends at 09:41:30;
// the second waits 65 s, starts at 09:42:35 and, 61 s later, ends at 09:43:36.
TEST_F(DialerTest, EachHangUpAppendsOneLineAfterTheHeadings) {
  HeadlessKit& h = Kit("key a\nwait 65000\nkey b\nwait 3000\n");
  const PhoneRecord first = Card("Ace Hardware & Lumber Co.", "", "555-1234 office");  // 25
  DialNumber(h.kit(), call, first);
  // Dialing alone creates no file; the headings and the first line arrive together at hang-up.
  ASSERT_FALSE(std::filesystem::exists(h.dir().File("Phone.log")));
  HangUpPhoneLog(h.kit(), call, first);  // hangs up at once
  EXPECT_FALSE(call.PhoneLogActive);
  const std::string line1 =
      "03/07/2026   Ace Hardware & Lumbe 555-1234 office09:41:30 AM    09:41:30 AM" +
      std::string(35 + 20 + 15, ' ') + "\r\n";
  EXPECT_EQ(ReadFile(h.dir().File("Phone.log")), kHeadings + line1);

  // Style 2 moves the logged number to card2 as well, and the whole field is logged, not just its
  // first word.
  h.kit().settings.PhonebookStyle = 2;
  const PhoneRecord second = Card("Bellweather Daycare", "0171 2345", "");  // 19
  DialNumber(h.kit(), call, second);
  // The call runs for a minute; the line is written with the card shown at hang-up.
  h.kit().platform.clock.Delay(61'000);
  HangUpPhoneLog(h.kit(), call, second);
  const std::string line2 =
      "03/07/2026   Bellweather Daycare  0171 2345      09:42:35 AM    "
      "09:43:36 AM" +
      std::string(35 + 19 + 9, ' ') + "\r\n";
  EXPECT_EQ(ReadFile(h.dir().File("Phone.log")), kHeadings + line1 + line2);

  // F10 with no call running writes nothing.
  HangUpPhoneLog(h.kit(), call, second);
  EXPECT_EQ(ReadFile(h.dir().File("Phone.log")), kHeadings + line1 + line2);
}

// The first call starts at 09:41:30. The second dial begins at 09:41:35, gets its key 10 s later
// and starts over at 09:41:45, which is also when it is hung up.
TEST_F(DialerTest, DialingAgainDropsTheRunningCallUnlogged) {
  HeadlessKit& h = Kit("key a\nwait 10000\nkey b\n");
  const PhoneRecord card = Card("ACME", "", "5551234");
  DialNumber(h.kit(), call, card);
  h.kit().platform.clock.Delay(5000);
  DialNumber(h.kit(), call, card);
  HangUpPhoneLog(h.kit(), call, card);
  const std::string log = ReadFile(h.dir().File("Phone.log"));
  // Room for exactly one line: 110 fixed columns, 4 for ACME, 7 for the number and 2 for the line
  // end. The times begin at column 49 (13 + 21 + 15) and span 26 (11 + 4 + 11).
  ASSERT_EQ(log.size(), kHeadings.size() + 110 + 4 + 7 + 2);
  EXPECT_EQ(log.substr(kHeadings.size() + 49, 26), "09:41:45 AM    09:41:45 AM");
}

TEST_F(DialerTest, AnExistingLogIsAppendedToAndAFailedWriteStopsTheProgram) {
  HeadlessKit& h = Kit("key a\nkey b\nkey c\nkey d\nkey e\nkey f\nkey g\n");
  const PhoneRecord card = Card("ACME", "", "5551234");
  // A log from before, spelt as DOS left it, keeps its text.
  testing::WriteFile(h.dir().File("PHONE.LOG"), "old\r\n");
  DialNumber(h.kit(), call, card);
  HangUpPhoneLog(h.kit(), call, card);
  const std::string log = ReadFile(h.dir().File("PHONE.LOG"));
  // The new line follows the old text directly, without headings, because the file already
  // existed.
  ASSERT_EQ(log.substr(0, 5 + 13), "old\r\n03/07/2026   ");
  EXPECT_FALSE(std::filesystem::exists(h.dir().File("Phone.log")));

  // Dials afresh each time, since a hang-up without a running call would write nothing and so
  // could not fail.
  const auto hang_up_fails = [&](int code) {
    DialNumber(h.kit(), call, card);
    try {
      HangUpPhoneLog(h.kit(), call, card);
      ADD_FAILURE() << "no run-time error";
    } catch (const platform::RuntimeError& error) {
      EXPECT_EQ(error.code, code);
    }
  };
  // The disk fails at the open, the write, the sync: the log keeps its old bytes.
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    // Lives until the end of the loop body, so each round has its own fault, counted from its own
    // hang-up.
    testing::WriteFault fault(n, "ENOSPC");
    hang_up_fails(platform::kDiskWriteError);
    EXPECT_EQ(ReadFile(h.dir().File("PHONE.LOG")), log);
  }
  // Something that is no file where the log should be: never written to, nor waited on.
  std::filesystem::remove(h.dir().File("PHONE.LOG"));
  // PHONE.LOG had to go first, as the log is found under either spelling.
  std::filesystem::create_directory(h.dir().File("Phone.log"));
  hang_up_fails(platform::kAccessDenied);
  std::filesystem::remove(h.dir().File("Phone.log"));
  // Opening a FIFO for writing normally blocks until a reader comes, which would hang the test.
  // Mode 0600 lets the owner write, so the refusal comes from the kind of file, not its
  // permissions.
  ASSERT_EQ(mkfifo(h.dir().File("Phone.log").c_str(), 0600), 0);
  hang_up_fails(platform::kAccessDenied);
}

TEST(TimeStamp, TwelveHoursWithAmAndPm) {
  struct Case {
    int hour, minute, second;
    const char* expected;
  };
  // The edges are hour 0, shown as 12 AM, hour 12, which stays 12 but turns to PM, and hour 13,
  // which becomes 01.
  const Case cases[] = {
      {0, 0, 0, "12:00:00 AM"},    {0, 59, 59, "12:59:59 AM"}, {9, 5, 7, "09:05:07 AM"},
      {11, 59, 59, "11:59:59 AM"}, {12, 0, 0, "12:00:00 PM"},  {12, 59, 1, "12:59:01 PM"},
      {13, 5, 0, "01:05:00 PM"},   {21, 5, 7, "09:05:07 PM"},  {23, 59, 59, "11:59:59 PM"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeStamp(At(2026, 1, 1, c.hour, c.minute, c.second)), c.expected);
  }
}

TEST(PhoneLogLine, ColumnsAndTheNumbersThatOverflowTheirs) {
  // The day supplies just the date; the times come in as finished texts, so a call ending past
  // midnight keeps the one date given.
  const platform::DateTime day = At(1999, 12, 31, 0, 0);
  const std::string start = "11:58:00 PM", end = "12:01:09 AM";
  struct Case {
    std::string company, number, expected;
  };
  // The trailing blanks keep each line at 110 plus the lengths of company and number. A number of
  // 16 with its blank takes 17 columns instead of 15, so 2 blanks fewer follow; one of 80 takes
  // 81, so 66 fewer.
  const Case cases[] = {
      {"ACME", "555-1234",
       "12/31/1999   ACME                 555-1234       11:58:00 PM    12:01:09 AM" +
           std::string(35 + 4 + 8, ' ')},
      {"Twenty Characters Co", "123456789012345",
       "12/31/1999   Twenty Characters Co 12345678901234511:58:00 PM    12:01:09 AM" +
           std::string(35 + 20 + 15, ' ')},
      // Longer numbers push the times right, behind one blank.
      {"ACME", "1234567890123456",
       "12/31/1999   ACME                 1234567890123456 11:58:00 PM    12:01:09 AM" +
           std::string(35 + 4 + 16 - 2, ' ')},
      {"", std::string(80, '7'),
       "12/31/1999                        " + std::string(80, '7') + " 11:58:00 PM    12:01:09 AM" +
           std::string(35 + 0 + 80 - 66, ' ')},
      {"No number", "",
       "12/31/1999   No number                           11:58:00 PM    12:01:09 AM" +
           std::string(35 + 9, ' ')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PhoneLogLine(day, c.company, c.number, start, end), c.expected) << c.number;
  }
  EXPECT_EQ(PhoneLogHeadings(), kHeadings);
}

}  // namespace
}  // namespace pw::phonebook
