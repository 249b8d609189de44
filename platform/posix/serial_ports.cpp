/*
 * Keeps up to four modem ports, numbered from 1, and passes each call to the device open in that
 * port's slot. The configured path picks the device on opening: "tel" gives the tel: link handler,
 * while other paths are opened as terminal devices. The tel device records the processes it starts
 * in a list kept here, which is cleared of ended ones whenever a port is opened or closed.
 */
#include <sys/wait.h>

#include <algorithm>

#include "platform/configuration.h"
#include "platform/posix/com_device.h"
#include "platform/serial.h"

namespace pw::platform {
namespace {

class PosixSerialPorts : public SerialPorts {
 public:
  explicit PosixSerialPorts(SerialSetup setup) : setup_(std::move(setup)) {}
  ~PosixSerialPorts() override {
    // The devices go first, while `children_` still exists: a tel device holds a reference to it,
    // and members are destroyed in reverse order, `children_` before `open_`.
    for (auto& device : open_) device.reset();
    ReapChildren();
  }

  int ComOpen(int port, int /*receive_size*/, int /*transmit_size*/, int /*irq_line*/,
              int /*base_address*/) override {
    ReapChildren();
    if (!Valid(port)) return kComBadPort;
    auto& device = open_[port - 1];
    if (device != nullptr) return kComAlreadyOpen;
    const std::string& path = setup_.devices[static_cast<size_t>(port - 1)];
    if (path == "tel") {
      device = OpenTelDevice(children_);
      return kComDone;
    }
    int status = kComDone;
    // A failed open stores null, so the slot stays free for another try and `status` tells why.
    device = OpenTtyDevice(path, setup_.lock_dirs, status);
    return status;
  }

  int ComSetLine(int port, int parameter, int value) override {
    ComDevice* device = Open(port);
    return device != nullptr ? device->SetLine(parameter, value) : Status(port);
  }

  int ComFlushInput(int port) override {
    ComDevice* device = Open(port);
    return device != nullptr ? device->FlushInput() : Status(port);
  }

  int ComSendModemCommand(int port, std::string_view command) override {
    ComDevice* device = Open(port);
    if (device == nullptr) return Status(port);
    if (command.size() > kMaxModemCommand) return kComTooLong;
    return device->SendModemCommand(command);
  }

  int ComClose(int port) override {
    ComDevice* device = Open(port);
    if (device == nullptr) return Status(port);
    const int status = device->Close();
    open_[port - 1].reset();
    ReapChildren();
    return status;
  }

 private:
  static bool Valid(int port) { return port >= 1 && port <= 4; }
  ComDevice* Open(int port) { return Valid(port) ? open_[port - 1].get() : nullptr; }
  // Tells why Open() gave null: port 5 is kComBadPort, port 2 without a device is kComNotOpen.
  static int Status(int port) { return Valid(port) ? kComNotOpen : kComBadPort; }

  // The tel: handlers that have ended; the others are looked at again later, and those still
  // running when the program ends are left to the system.
  void ReapChildren() {
    // waitpid gives 0 only for a child still running; an ended child, or one that cannot be waited
    // for, leaves the list.
    std::erase_if(children_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
  }

  SerialSetup setup_;
  std::unique_ptr<ComDevice> open_[4];
  std::vector<pid_t> children_;
};

}  // namespace

std::string DialableNumber(std::string_view command) {
  std::string number;
  for (const char c : command) {
    // Letters, spaces and punctuation drop out: "DT 01-23,4" becomes "0123,4", and "H0" becomes
    // "0".
    if ((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || c == ',') number += c;
  }
  return number;
}

SerialSetup SerialSetupFor(const Configuration& config) {
  SerialSetup setup;
  setup.devices = config.com;
  setup.lock_dirs = {"/run/lock", "/var/lock"};
  return setup;
}

std::unique_ptr<SerialPorts> MakePosixSerialPorts(SerialSetup setup) {
  return std::make_unique<PosixSerialPorts>(std::move(setup));
}

std::unique_ptr<SerialPorts> CreateSerialPorts(const Configuration& config) {
  return MakePosixSerialPorts(SerialSetupFor(config));
}

}  // namespace pw::platform
