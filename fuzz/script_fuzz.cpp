// The headless script: checked whole before anything runs, then played line by line. A script
// that passes the check plays without a fault.
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string_view>

#include "fuzz/fuzz_kit.h"
#include "fuzz/fuzz_target.h"
#include "platform/headless/script.h"

PW_FUZZ_TARGET(script) {
  pw::fuzz::EnterWorkFolder();
  pw::fuzz::PutFile("fuzz-script.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  const int fd = open("fuzz-script.txt", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  pw::platform::Script script(fd, "fuzz-script.txt");
  const bool good = script.Validate().empty();
  int commands = 0;
  while (const auto command = script.Next()) {
    // Snapshots would write files; the rest is taken as it comes.
    if (command->kind == pw::platform::ScriptCommand::Kind::kClick &&
        (command->click.x < 0 || command->click.x > 639 || command->click.y < 0 ||
         command->click.y > 349))
      __builtin_trap();
    ++commands;
  }
  (void)good;
  return 0;
}
