// The serial ports on a real terminal: a pseudo-terminal stands in for the modem line, and the
// tests read what it received, its line settings, the lock files and the waits' bounds.
#include "platform/serial.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/posix/uucp_lock.h"
#include "tests/support/headless_kit.h"
#include "tests/support/pty_modem.h"

// POSIX leaves this declaration to the program; posix_spawn below needs it to hand on the
// environment.
extern char** environ;

namespace pw::platform {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// The pid is right-aligned in ten columns with a newline after it: pid 1 gives nine blanks, "1"
// and the newline, 11 characters in all.
std::string LockText(pid_t pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
  return text;
}

// The pid of a process that has ended.
pid_t DeadPid() {
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
  posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ);
  // Reaping matters: until it is waited for, an ended child remains a zombie whose pid still
  // counts as existing.
  waitpid(pid, nullptr, 0);
  return pid;
}

// Each test gets its own pseudo-terminal and its own lock folder, so the system's real lock folder
// plays no part. The lock file's name is derived from the terminal's path, which lets tests plant
// a lock before a port is opened.
class SerialTest : public ::testing::Test {
 protected:
  SerialTest() {
    std::filesystem::create_directory(dir.File("lock"));
    lock_file = dir.File("lock") + "/" + UucpLockName(modem.slave_path());
  }

  // COM1 is the given device, COM2 exists but is no terminal, COM3 does not exist and COM4 hands
  // numbers to the desktop. Each call makes a separate set of ports with nothing open.
  std::unique_ptr<SerialPorts> Ports(const std::string& com1) {
    return MakePosixSerialPorts(
        {{com1, "/dev/null", "/nonexistent/tty", "tel"}, {dir.File("lock")}});
  }
  std::unique_ptr<SerialPorts> Ports() { return Ports(modem.slave_path()); }

  // The dialer's calls, up to the command.
  static void Dial(SerialPorts& ports, std::string_view command) {
    // A fatal failure here returns from Dial only; the calling test goes on.
    ASSERT_EQ(ports.ComOpen(1, 2000, 128, 4, 0x3F8), kComDone);
    // The values are codes, not plain numbers: speed 4 is 1200 baud, parity 0 is none, data bits 3
    // is eight and stop bits 0 is one.
    EXPECT_EQ(ports.ComSetLine(1, kComSpeed, 4), kComDone);
    EXPECT_EQ(ports.ComSetLine(1, kComParity, 0), kComDone);
    EXPECT_EQ(ports.ComSetLine(1, kComDataBits, 3), kComDone);
    EXPECT_EQ(ports.ComSetLine(1, kComStopBits, 0), kComDone);
    EXPECT_EQ(ports.ComFlushInput(1), kComDone);
    EXPECT_EQ(ports.ComSendModemCommand(1, command), kComDone);
  }

  testing::TempDir dir;
  testing::PtyModem modem;
  std::string lock_file;
};

TEST_F(SerialTest, DialsRawAt1200EightNoneOneLockedWhileOpen) {
  modem.Answer();
  auto ports = Ports();
  Dial(*ports, "DT5551234");
  // The lock must name this process for as long as the port is open.
  EXPECT_EQ(ReadFile(lock_file), LockText(getpid()));
  EXPECT_TRUE(modem.WaitForCommand());
  EXPECT_EQ(ports->ComClose(1), kComDone);
  modem.Stop();

  // The caller passes only "DT5551234"; the port adds "AT" in front and the carriage return at the
  // end.
  EXPECT_EQ(modem.Received(), "ATDT5551234\r");
  const std::optional<termios> line = modem.LineAtCommand();
  ASSERT_TRUE(line);
  EXPECT_EQ(cfgetospeed(&*line), B1200);
  EXPECT_EQ(cfgetispeed(&*line), B1200);
  // CSIZE covers several bits, so the size is compared as a whole after masking.
  EXPECT_EQ(line->c_cflag & CSIZE, tcflag_t{CS8});
  EXPECT_EQ(line->c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  // CLOCAL makes the line ignore the modem's carrier signal, which is absent before a call is
  // connected.
  EXPECT_NE(line->c_cflag & CLOCAL, 0u);
  EXPECT_EQ(line->c_lflag & (ICANON | ECHO | ISIG), 0u);  // raw: no line editing or echo
  EXPECT_EQ(line->c_oflag & OPOST, 0u);                   // the CR goes out as it is
  EXPECT_EQ(line->c_iflag & (ICRNL | IXON), 0u);
  EXPECT_FALSE(std::filesystem::exists(lock_file));
}

// A pseudo-terminal keeps 8 data bits without parity whatever it is asked, so those two are seen
// only in the dial above.
TEST_F(SerialTest, SetLineTakesTheDriversCodesAndRefusesTheRest) {
  // The last three fields describe the line after the call, whatever its status. A mask of 0
  // leaves the flags unchecked, as both sides are then 0.
  struct Case {
    int parameter, value, status;
    speed_t speed;
    tcflag_t mask, bits;
  };
  // The order counts, because all cases run on one open port: the rows after speed code 8 expect
  // B19200 still, which shows that a refused value changes nothing.
  const Case cases[] = {
      {kComSpeed, 0, kComDone, B110, 0, 0},
      {kComSpeed, 7, kComDone, B9600, 0, 0},
      {kComSpeed, 8, kComDone, B19200, 0, 0},
      {kComSpeed, 9, kComBadValue, B19200, 0, 0},
      {kComParity, 3, kComBadValue, B19200, 0, 0},
      {kComDataBits, 4, kComBadValue, B19200, 0, 0},
      {kComDataBits, -1, kComBadValue, B19200, 0, 0},
      {kComStopBits, 1, kComDone, B19200, CSTOPB, CSTOPB},
      {kComStopBits, 0, kComDone, B19200, CSTOPB, 0},
      {5, 0, kComBadValue, B19200, 0, 0},
  };
  auto ports = Ports();
  EXPECT_EQ(ports->ComSetLine(1, kComSpeed, 4), kComNotOpen);
  ASSERT_EQ(ports->ComOpen(1, 2000, 128, 4, 0x3F8), kComDone);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.parameter) + " " + std::to_string(c.value));
    EXPECT_EQ(ports->ComSetLine(1, c.parameter, c.value), c.status);
    termios tio{};
    // Settings belong to the terminal and not to a descriptor, so the test's own slave descriptor
    // sees what the port set through its own.
    tcgetattr(modem.slave(), &tio);
    EXPECT_EQ(cfgetospeed(&tio), c.speed);
    EXPECT_EQ(tio.c_cflag & c.mask, c.bits);
  }
}

TEST_F(SerialTest, FlushInputDropsWhatTheModemSentBefore) {
  auto ports = Ports();
  ASSERT_EQ(ports->ComOpen(1, 2000, 128, 4, 0x3F8), kComDone);
  modem.Send("RING\r\n");
  int waiting = 0;
  // Sent bytes may take a moment to arrive; this polls for at most 200 x 5 ms, one second.
  for (int i = 0; i < 200 && waiting == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ioctl(modem.slave(), FIONREAD, &waiting);
  }
  // "RING" with CR and LF is six bytes; all must be waiting, or the flush below would prove
  // nothing.
  ASSERT_EQ(waiting, 6);
  EXPECT_EQ(ports->ComFlushInput(1), kComDone);
  ioctl(modem.slave(), FIONREAD, &waiting);
  EXPECT_EQ(waiting, 0);
}

TEST_F(SerialTest, CommandsOfFortyCharactersAndPortsNotOpenSendNothing) {
  modem.Answer();
  auto ports = Ports();
  EXPECT_EQ(ports->ComSendModemCommand(1, "DT1"), kComNotOpen);
  // Ports run from 1 to 4, so 5 and 0 lie just outside.
  EXPECT_EQ(ports->ComOpen(5, 2000, 128, 4, 0x3F8), kComBadPort);
  EXPECT_EQ(ports->ComOpen(0, 2000, 128, 4, 0x3F8), kComBadPort);
  EXPECT_EQ(ports->ComClose(1), kComNotOpen);
  ASSERT_EQ(ports->ComOpen(1, 2000, 128, 4, 0x3F8), kComDone);
  EXPECT_EQ(ports->ComOpen(1, 2000, 128, 4, 0x3F8), kComAlreadyOpen);
  // The limit counts the command without "AT" and the CR: "DT" and 38 digits make 40 characters
  // and are refused, with 37 digits the 39 go out.
  EXPECT_EQ(ports->ComSendModemCommand(1, "DT" + std::string(38, '5')), kComTooLong);
  EXPECT_EQ(ports->ComSendModemCommand(1, "DT" + std::string(37, '5')), kComDone);
  EXPECT_EQ(ports->ComClose(1), kComDone);
  modem.Stop();
  // Only the accepted command arrived; the refused ones left not even a part behind.
  EXPECT_EQ(modem.Received(), "ATDT" + std::string(37, '5') + "\r");
}

TEST_F(SerialTest, DevicesThatAreNoTerminalAreRefused) {
  WriteFile(dir.File("plain"), "");
  auto ports = MakePosixSerialPorts(
      {{dir.File("plain"), "/dev/null", "/nonexistent/tty", ""}, {dir.File("lock")}});
  // In turn: a regular file, a character device that is no terminal, a missing path and an empty
  // name.
  EXPECT_EQ(ports->ComOpen(1, 2000, 128, 4, 0x3F8), kComNoDevice);
  EXPECT_EQ(ports->ComOpen(2, 2000, 128, 3, 0x2F8), kComNoDevice);
  EXPECT_EQ(ports->ComOpen(3, 2000, 128, 3, 0x3E8), kComNoDevice);
  EXPECT_EQ(ports->ComOpen(4, 2000, 128, 4, 0x2E8), kComNoDevice);
  EXPECT_EQ(ports->ComSendModemCommand(2, "DT1"), kComNotOpen);
  // A refused open leaves no lock behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("lock")));
}

TEST_F(SerialTest, APortAnotherProgramHoldsIsRefusedAndAStaleLockTakenOver) {
  modem.Answer();
  {  // a live process's lock file
    // Process 1 runs as long as the system does, so its lock is never stale.
    WriteFile(lock_file, LockText(1));
    EXPECT_EQ(Ports()->ComOpen(1, 2000, 128, 4, 0x3F8), kComInUse);
    // The refused open must leave the other process's lock as it was.
    EXPECT_EQ(ReadFile(lock_file), LockText(1));
  }
  {  // another open of the device with its flock, and no lock file
    std::filesystem::remove(lock_file);
    // An flock belongs to one open of the file, so this second open conflicts with the port's even
    // within one process.
    const int other = open(modem.slave_path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    EXPECT_EQ(Ports()->ComOpen(1, 2000, 128, 4, 0x3F8), kComInUse);
    EXPECT_FALSE(std::filesystem::exists(lock_file));
    close(other);
  }
  {  // the same port opened twice in one program, through two names
    auto ports = MakePosixSerialPorts(
        {{modem.slave_path(), modem.slave_path(), "", ""}, {dir.File("lock")}});
    ASSERT_EQ(ports->ComOpen(1, 2000, 128, 4, 0x3F8), kComDone);
    // The lock file now holds this process's own pid, and that must not count as permission to
    // open the device again.
    EXPECT_EQ(ports->ComOpen(2, 2000, 128, 3, 0x2F8), kComInUse);
  }
  // A lock is stale when its process has ended or when its text holds no pid.
  for (const std::string& stale : {LockText(DeadPid()), std::string("garbage\n")}) {
    WriteFile(lock_file, stale);
    // There is no ComClose in this loop: the ports object closes the port and removes the lock as
    // it goes out of scope, so the next round starts free.
    auto ports = Ports();
    Dial(*ports, "DT1");
    EXPECT_EQ(ReadFile(lock_file), LockText(getpid()));
  }
  modem.Stop();
  EXPECT_EQ(modem.Received(), "ATDT1\rATDT1\r");
  EXPECT_FALSE(std::filesystem::exists(lock_file));  // every port closed with its owner
}

TEST_F(SerialTest, AModemThatNeverReadsCostsAtMostAFewSeconds) {
  modem.FillUnread();
  const auto start = std::chrono::steady_clock::now();
  auto ports = Ports();
  ASSERT_EQ(ports->ComOpen(1, 2000, 128, 4, 0x3F8), kComDone);
  EXPECT_EQ(ports->ComSetLine(1, kComSpeed, 4), kComDone);
  // With the line full the command cannot go out, and the call must give up by itself instead of
  // blocking.
  EXPECT_EQ(ports->ComSendModemCommand(1, "DT5551234"), kComTimeout);
  EXPECT_EQ(ports->ComClose(1), kComDone);
  // The bound covers opening, setting, sending and closing, so closing may not wait for unread
  // output either.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(std::filesystem::exists(lock_file));
}

TEST_F(SerialTest, TelHandsTheDialedNumberToTheDesktopsHandler) {
  // A stand-in xdg-open that notes its arguments, one a line.
  const std::string bin = dir.File("bin");
  std::filesystem::create_directory(bin);
  // Appending with >> makes a second start of the handler show up as an extra line.
  WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " + dir.File("opened") + "\n");
  chmod((bin + "/xdg-open").c_str(), 0755);
  const std::string path = std::getenv("PATH");
  setenv("PATH", (bin + ":" + path).c_str(), 1);

  auto ports = Ports();
  // The first two hold no digit and so must not start anything. The third loses its brackets,
  // hyphen, semicolon and letters and becomes "+155512345,67*8#9".
  for (const char* command : {"DT", "DTABC", "DT+1(555)123-45,67*8#9;x"}) {
    ASSERT_EQ(ports->ComOpen(4, 2000, 128, 4, 0x2E8), kComDone);
    EXPECT_EQ(ports->ComSetLine(4, kComSpeed, 4), kComDone);
    EXPECT_EQ(ports->ComFlushInput(4), kComDone);
    ports->ComSendModemCommand(4, command);
    EXPECT_EQ(ports->ComClose(4), kComDone);
  }
  setenv("PATH", path.c_str(), 1);
  // The handler runs as a separate process, so its file may appear after ComClose; the wait is at
  // most 5 seconds.
  for (int i = 0; i < 500 && !std::filesystem::exists(dir.File("opened")); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The file exists before its text is written, so this leaves time for the text and for any
  // unwanted second start.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Only the dial that has a number starts the handler, with the number as one argument.
  EXPECT_EQ(ReadFile(dir.File("opened")), "tel:+155512345,67*8#9\n");
}

// Digits, "+", ",", "*" and "#" stay; the dial letters, blanks, brackets and hyphens go. Text
// without any of the kept characters gives an empty number.
TEST(DialableNumber, KeepsWhatATelephoneDials) {
  EXPECT_EQ(DialableNumber("DT5551234"), "5551234");
  EXPECT_EQ(DialableNumber("DP+49 (30) 1234-5,6*7#"), "+493012345,6*7#");
  EXPECT_EQ(DialableNumber("DT"), "");
  EXPECT_EQ(DialableNumber("$(reboot);`x`"), "");
}

}  // namespace
}  // namespace pw::platform
