// What stands behind one open COM port: a termios device, or the desktop's tel: handler.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial.h"

namespace pw::platform {

class ComDevice {
 public:
  // Closes the device if Close has not.
  virtual ~ComDevice() = default;
  virtual int SetLine(int parameter, int value) = 0;
  virtual int FlushInput() = 0;
  // `command` is at most kMaxModemCommand characters; "AT" and the carriage return are added.
  virtual int SendModemCommand(std::string_view command) = 0;
  virtual int Close() = 0;
};

// Opens a termios device as a modem port; `status` tells why when it gives null.
std::unique_ptr<ComDevice> OpenTtyDevice(const std::string& path,
                                         const std::vector<std::string>& lock_dirs, int& status);

// The tel: handler; the processes it starts are added to `children` for the caller to reap.
std::unique_ptr<ComDevice> OpenTelDevice(std::vector<pid_t>& children);

}  // namespace pw::platform
