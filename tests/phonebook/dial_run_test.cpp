// Dialing from the phonebook of the built planwick, with a pseudo-terminal as the modem on
// COM1: what the modem receives and at which line settings, the dial panel, the log bar and
// Phone.log, and that no port, lock or wait outlives the program.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "phonebook/phone_log.h"
#include "phonebook/phone_record.h"
#include "platform/posix/uucp_lock.h"
#include "tests/support/pty_modem.h"
#include "tests/support/run_program.h"
#include "tests/support/settings_file.h"

namespace pw::phonebook {
namespace {

using testing::ReadFile;
using testing::WriteFile;

const std::string kHeadings =
    "DATE         COMPANY              NUMBER         START          END           \r\n" +
    std::string(78, '-') + "\r\n";
const std::string kLogBar =
    "text 70 312 0  THE PHONE LOG IS ACTIVE. PRESS F10 or ESC - WHEN YOU HANG UP.\n";

// Into the phonebook, down to field 4 (the business style's phone field), Enter to dial, a
// minute of ringing and a key when the handset is up.
const std::string kDial = "key p\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 60000\nkey x\n";

std::string CardBytes(const std::string& company, const std::string& card2,
                      const std::string& card4) {
  PhoneRecord card{};
  card.Clear();
  card.SetText(0, company);
  card.SetText(1, card2);
  card.SetText(3, card4);
  std::string bytes(PhoneRecord::kSize, '\0');
  card.ToBytes(std::span<uint8_t, PhoneRecord::kSize>(reinterpret_cast<uint8_t*>(bytes.data()),
                                                      PhoneRecord::kSize));
  return bytes;
}

// The call line of the first card for a call from 09:06:07 PM to `end`.
std::string CallLine(const std::string& number, const std::string& end = "09:06:07 PM") {
  platform::DateTime day;
  day.year = 2026, day.month = 3, day.day = 7;
  return PhoneLogLine(day, "Ace Hardware & Lumber Co.", number, "09:06:07 PM", end) + "\r\n";
}

std::string LockFileOf(const testing::PtyModem& modem) {
  return "/run/lock/" + platform::UucpLockName(modem.slave_path());
}

class DialRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", dir.File("HELP.DAT"));
    Settings(1, 0, 1);
    Cards("555-1234 office", "");
  }

  // Settings.ComPort, DialMode and PhonebookStyle; no start-up pop-ups.
  void Settings(int com_port, int dial_mode, int style) {
    WriteFile(dir.File("PWPLUS.cfg"), testing::SettingsText({{1, std::to_string(com_port)},
                                                             {2, std::to_string(dial_mode)},
                                                             {15, "5"},
                                                             {16, std::to_string(style)}}));
  }
  // Two cards: Ace Hardware with the given phone fields, then Bellweather.
  void Cards(const std::string& card4, const std::string& card2) {
    WriteFile(dir.File("HBPHONE.dat"), CardBytes("Ace Hardware & Lumber Co.", card2, card4) +
                                           CardBytes("Bellweather Daycare", "", "0171 2345"));
  }

  testing::ProgramRun Run(const std::string& script, const std::string& com1,
                          const std::string& extra_path = "") {
    WriteFile(dir.File("script.txt"), script);
    std::filesystem::remove(dir.File("text.log"));
    const char* path = std::getenv("PATH");
    return testing::RunIn(dir.path().string(), std::string(PW_BUILD_DIR) + "/bin/planwick",
                          {{"PLANWICK_VIDEO", "headless"},
                           {"PLANWICK_SCRIPT", "script.txt"},
                           {"PLANWICK_CLOCK", "2026-03-07T21:05:07"},
                           {"PLANWICK_TEXTLOG", "text.log"},
                           {"PLANWICK_COM1", com1},
                           {"PATH", extra_path + std::string(PW_BUILD_DIR) +
                                        "/bin:" + (path != nullptr ? path : "/usr/bin:/bin")}});
  }
  std::string Log() { return ReadFile(dir.File("text.log")); }
  std::string PhoneLog() { return ReadFile(dir.File("Phone.log")); }

  testing::TempDir dir;
};

TEST_F(DialRunTest, TheModemReceivesTheDialCommandAt1200EightNoneOne) {
  struct Case {
    std::string name;
    int com_port, dial_mode, style;
    std::string card4, card2, received;
  };
  const Case cases[] = {
      {"tone, a number and a word", 1, 0, 1, "555-1234 office", "", "ATDT555-1234\r"},
      {"pulse", 1, 1, 1, "5551234", "", "ATDP5551234\r"},
      {"another dial mode", 1, 2, 1, "5551234", "", "AT5551234\r"},
      {"an empty field", 1, 0, 1, "", "", "ATDT\r"},
      {"the personal style's field 2", 1, 0, 2, "not this", "0049 30", "ATDT0049\r"},
      {"a first word of 38", 1, 0, 1, std::string(38, '9') + " x", "", ""},
      {"ComPort 5", 5, 0, 1, "5551234", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PtyModem modem;
    modem.Answer();
    Settings(c.com_port, c.dial_mode, c.style);
    Cards(c.card4, c.card2);
    std::filesystem::remove(dir.File("Phone.log"));
    const std::string to_field =
        c.style == 1 ? "" : "key p\nkey Down\nkey Enter\nwait 60000\nkey x\n";
    const testing::ProgramRun run =
        Run((c.style == 1 ? kDial : to_field) + "key F10\nkey Esc\nkey Esc\n", modem.slave_path());
    modem.Stop();
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(modem.Received(), c.received);
    // The panel shows the whole field, whatever was sent, and every call is logged.
    const std::string field = c.style == 1 ? c.card4 : c.card2;
    EXPECT_NE(Log().find("text 330 120 0 " + field + "\n"), std::string::npos);
    EXPECT_EQ(PhoneLog(), kHeadings + CallLine(field));
    if (!c.received.empty()) {
      termios line{};
      ASSERT_EQ(tcgetattr(modem.slave(), &line), 0);
      EXPECT_EQ(cfgetospeed(&line), B1200);
      EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t{CS8});
      EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(LockFileOf(modem)));
  }
  // The first call's line, byte for byte.
  EXPECT_EQ(CallLine("555-1234 office"),
            "03/07/2026   Ace Hardware & Lumbe 555-1234 office09:06:07 PM    09:06:07 PM" +
                std::string(35 + 20 + 15, ' ') + "\r\n");
}

TEST_F(DialRunTest, APortThatCannotBeHadStillShowsThePanelAndLogsTheCall) {
  for (const std::string what : {"no such device", "held by another program", "never read"}) {
    SCOPED_TRACE(what);
    testing::PtyModem modem;
    std::string com1 = modem.slave_path();
    int holder = -1;
    if (what == "no such device") com1 = dir.File("ttyS9");
    if (what == "held by another program") {
      holder = open(modem.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      ASSERT_EQ(flock(holder, LOCK_EX), 0);
    }
    if (what == "never read") modem.FillUnread();
    std::filesystem::remove(dir.File("Phone.log"));
    const testing::ProgramRun run = Run(kDial + "key F10\nkey Esc\nkey Esc\n", com1);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(Log().find("text 330 120 0 555-1234 office\n"), std::string::npos);
    EXPECT_EQ(PhoneLog(), kHeadings + CallLine("555-1234 office"));
    if (what != "never read") {
      EXPECT_EQ(modem.Received(), "");
    }
    EXPECT_FALSE(std::filesystem::exists(LockFileOf(modem)));
    if (holder >= 0) close(holder);
  }
}

TEST_F(DialRunTest, LeavingThePhonebookDuringACallLogsItAndTheNextEntryHasNoCall) {
  testing::PtyModem modem;
  modem.Answer();
  // The call runs while the user pages to the next card; Esc leaves the phonebook, which
  // logs the card on the screen; back in, F10 finds no call.
  const testing::ProgramRun run = Run(kDial +
                                          "key PgDn\nwait 125000\nkey Esc\n"
                                          "key p\nkey F10\nkey Esc\nkey Esc\n",
                                      modem.slave_path());
  modem.Stop();
  EXPECT_EQ(run.exit_code, 0) << run.err;
  platform::DateTime day;
  day.year = 2026, day.month = 3, day.day = 7;
  EXPECT_EQ(PhoneLog(), kHeadings +
                            PhoneLogLine(day, "Bellweather Daycare", "0171 2345", "09:06:07 PM",
                                         "09:08:12 PM") +
                            "\r\n");

  // The log bar is drawn after the dial, and again after the next card is drawn, before the
  // wait for the next key; after the phonebook is left it is never drawn again.
  const std::string log = Log();
  const size_t dialed = log.find("text 110 180 0                  THEN PRESS ANY KEY\n");
  const size_t next_card = log.find("text 152 65 0 Bellweather Daycare\n", dialed);
  const size_t left = log.find("[MAIN SCREEN]", next_card);
  ASSERT_NE(dialed, std::string::npos);
  ASSERT_NE(next_card, std::string::npos);
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(log.find(kLogBar, dialed), std::string::npos);
  const size_t bar = log.find(kLogBar, next_card);
  EXPECT_LT(bar, left);
  EXPECT_EQ(log.find(kLogBar, left), std::string::npos);
}

TEST_F(DialRunTest, TheProgramEndingAtTheDialPanelClosesThePort) {
  testing::PtyModem modem;
  modem.Answer();
  // The script runs out while the panel waits for the key.
  const testing::ProgramRun run =
      Run("key p\nkey Down\nkey Down\nkey Down\nkey Enter\n", modem.slave_path());
  modem.Stop();
  EXPECT_EQ(run.exit_code, 99) << run.err;
  EXPECT_EQ(modem.Received(), "ATDT555-1234\r");
  EXPECT_FALSE(std::filesystem::exists(LockFileOf(modem)));
  const int again = open(modem.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  EXPECT_EQ(flock(again, LOCK_EX | LOCK_NB), 0);
  close(again);
  EXPECT_FALSE(std::filesystem::exists(dir.File("Phone.log")));
}

TEST_F(DialRunTest, TelHandsTheNumberToTheDesktopsHandler) {
  const std::string bin = dir.File("bin");
  std::filesystem::create_directory(bin);
  WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " + dir.File("opened") + "\n");
  std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  Cards("+1(555)123-4567 office", "");
  const testing::ProgramRun run = Run(kDial + "key F10\nkey Esc\nkey Esc\n", "tel", bin + ":");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (int i = 0; i < 500 && !std::filesystem::exists(dir.File("opened")); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(ReadFile(dir.File("opened")), "tel:+15551234567\n");
  EXPECT_NE(Log().find("text 330 120 0 +1(555)123-4567 office\n"), std::string::npos);
  EXPECT_EQ(PhoneLog(), kHeadings + CallLine("+1(555)123-4567 office"));
}

}  // namespace
}  // namespace pw::phonebook
