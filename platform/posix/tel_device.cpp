// The desktop's handler of tel: links as a modem for users without one: the number of a dial
// command goes to `xdg-open tel:NUMBER`, which opens a softphone or a paired mobile phone.
#include <fcntl.h>
#include <spawn.h>

#include "platform/posix/com_device.h"

extern char** environ;

namespace pw::platform {
namespace {

class TelDevice : public ComDevice {
 public:
  explicit TelDevice(std::vector<pid_t>& children) : children_(children) {}

  int SetLine(int parameter, int value) override {
    const bool known = parameter >= kComSpeed && parameter <= kComStopBits && value >= 0;
    return known ? kComDone : kComBadValue;
  }
  int FlushInput() override { return kComDone; }
  int Close() override { return kComDone; }

  // Started without a shell and not waited for: the handler may stay open for the whole call.
  int SendModemCommand(std::string_view command) override {
    const std::string number = DialableNumber(command);
    if (number.empty()) return kComFailed;
    std::string program = "xdg-open";
    std::string link = "tel:" + number;
    char* argv[] = {program.data(), link.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return kComFailed;
    children_.push_back(pid);
    return kComDone;
  }

 private:
  std::vector<pid_t>& children_;
};

}  // namespace

std::unique_ptr<ComDevice> OpenTelDevice(std::vector<pid_t>& children) {
  return std::make_unique<TelDevice>(children);
}

}  // namespace pw::platform
