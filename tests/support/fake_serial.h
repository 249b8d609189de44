// Serial ports that only note the calls made to them, with the clock time of each call, for
// the screens' tests; the real ports are tested on a pseudo-terminal.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/serial.h"

namespace pw::testing {

class FakeSerialPorts : public platform::SerialPorts {
 public:
  // `calls` outlives the ports, which the kit owns.
  FakeSerialPorts(std::vector<std::string>& calls, platform::Clock& clock)
      : calls_(calls), clock_(clock) {}

  int ComOpen(int port, int receive_size, int transmit_size, int irq_line,
              int base_address) override {
    return Note("ComOpen " + std::to_string(port) + " " + std::to_string(receive_size) + " " +
                std::to_string(transmit_size) + " " + std::to_string(irq_line) + " " +
                std::to_string(base_address));
  }
  int ComSetLine(int port, int parameter, int value) override {
    return Note("ComSetLine " + std::to_string(port) + " " + std::to_string(parameter) + " " +
                std::to_string(value));
  }
  int ComFlushInput(int port) override { return Note("ComFlushInput " + std::to_string(port)); }
  int ComSendModemCommand(int port, std::string_view command) override {
    return Note("ComSendModemCommand " + std::to_string(port) + " " + std::string(command));
  }
  int ComClose(int port) override { return Note("ComClose " + std::to_string(port)); }

 private:
  int Note(const std::string& call) {
    const platform::DateTime now = clock_.Now();
    char at[16];
    std::snprintf(at, sizeof at, " @%02d:%02d:%02d", now.hour, now.minute, now.second);
    calls_.push_back(call + at);
    return platform::kComDone;
  }

  std::vector<std::string>& calls_;
  platform::Clock& clock_;
};

}  // namespace pw::testing
