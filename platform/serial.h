// The serial ports COM1 to COM4 as a DOS communications driver offers them to the dialer: open a
// port, set its line, flush what it received, send a Hayes modem command, close it. Every
// operation takes the port number 1-4 and returns a status (kComDone or the reason it failed),
// and none waits for long: a device that never drains or never takes a byte is given up within a
// second or two.
//
// PLANWICK_COM1 ... PLANWICK_COM4 name the devices (default /dev/ttyS0 ... /dev/ttyS3). The value
// `tel` stands for the desktop's handler of tel: links instead of a modem: the number of a dial
// command is handed to `xdg-open tel:NUMBER`.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pw::platform {

struct Configuration;

enum ComStatus : int {
  kComDone = 0,
  kComBadPort = 1,      // not 1-4
  kComNotOpen = 2,      // the operation needs an open port
  kComAlreadyOpen = 3,  // ComOpen on a port this program has open
  kComInUse = 4,        // another program holds the device (lock file, exclusive open, flock)
  kComNoDevice = 5,     // the device cannot be opened or is not a terminal
  kComBadValue = 6,     // a ComSetLine parameter or value out of range
  kComTooLong = 7,      // a modem command of 40 or more characters; nothing is sent
  kComTimeout = 8,      // the device took only part of the command in three tries
  kComFailed = 9,       // any other failure of the device or of the tel: handler
};

// ComSetLine parameters and the values the dialer uses.
inline constexpr int kComSpeed = 1;     // index into 110, 150, 300, 600, 1200 ... 19200
inline constexpr int kComParity = 2;    // 0 none, 1 odd, 2 even
inline constexpr int kComDataBits = 3;  // 0-3 for 5-8 bits
inline constexpr int kComStopBits = 4;  // 0 one, 1 two
inline constexpr int kComSpeeds[] = {110, 150, 300, 600, 1200, 2400, 4800, 9600, 19200};

// The longest command ComSendModemCommand sends, without its "AT" and carriage return.
inline constexpr size_t kMaxModemCommand = 39;

class SerialPorts {
 public:
  // Closes every port still open.
  virtual ~SerialPorts() = default;

  // Takes the port: the UART's interrupt line and base address say which chip a DOS driver
  // programs; here the port number alone chooses the device.
  virtual int ComOpen(int port, int receive_size, int transmit_size, int irq_line,
                      int base_address) = 0;
  virtual int ComSetLine(int port, int parameter, int value) = 0;
  virtual int ComFlushInput(int port) = 0;
  // Sends "AT", `command` and a carriage return.
  virtual int ComSendModemCommand(int port, std::string_view command) = 0;
  // Lets the transmitter finish, drops DTR and RTS and gives the device back.
  virtual int ComClose(int port) = 0;
};

// Where the posix ports find their devices and locks.
struct SerialSetup {
  std::array<std::string, 4> devices;  // a device path or "tel", for COM1 ... COM4
  std::vector<std::string> lock_dirs;  // the first one that exists holds the lock files
};

// The setup from PLANWICK_COM1 ... PLANWICK_COM4, with the lock directory Linux serial tools
// use (/run/lock, else /var/lock).
SerialSetup SerialSetupFor(const Configuration& config);

// Ports on termios devices: opened without waiting for carrier and never as the controlling
// terminal, exclusive (TIOCEXCL and flock) and locked with a UUCP lock file "LCK..NAME" that
// holds the owner's process id (a lock whose process is gone is taken over), raw at the line
// asked, DTR and RTS up while open.
std::unique_ptr<SerialPorts> MakePosixSerialPorts(SerialSetup setup);

// The ports the platform variables name.
std::unique_ptr<SerialPorts> CreateSerialPorts(const Configuration& config);

// The number a dial command stands for: the characters a telephone dials ("0"-"9", "+", "*",
// "#" and the pause ",") in their order, everything else dropped.
std::string DialableNumber(std::string_view command);

}  // namespace pw::platform
