// What the fuzz targets share: a work folder the process runs in with every device pointed into
// it, the suite's data files as Pwfile makes them, input bytes turned into keys and clicks, and
// a screen kit on the headless platform that plays them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/headless/headless_backend.h"
#include "platform/posix/text_log.h"
#include "screenkit/kit.h"

namespace pw::fuzz {

// Makes the work folder the current one (once, removed at exit) and points the printer, drive
// A:, the serial ports and the shell into it, with nothing on the PATH.
void EnterWorkFolder();

// Writes `bytes` as the file `name` of the work folder.
void PutFile(const std::string& name, std::string_view bytes);

// The data files of a fresh folder (Pwfile's, with our HELP.DAT) written again, and anything
// else a run left removed.
void ResetDataFiles();

// Turns input bytes into script lines: each byte a key (every printable character, the named
// keys, F1-F10, Ctrl-A to Ctrl-Z, the keypad digits) or a click whose place the next two bytes
// give, or a minute going by. At most `max_events` events.
std::string KeyScript(const uint8_t* data, size_t size, size_t max_events = 400);

class NullTerminal : public platform::Terminal {
 public:
  void Write(std::string_view) override {}
  void GotoXY(int, int) override {}
  std::string ReadLine() override { return {}; }
};

// A kit on the headless platform, its screen open, playing `script`; the clock starts at
// 16 December 2026, 09:41:30. When the script runs out the kit throws platform::Halt.
// One at a time: the kit is made in place in storage kept for the process, so that its large
// screen is not mapped and unmapped by the allocator on every run.
class FuzzKit {
 public:
  explicit FuzzKit(const std::string& script, screenkit::KitVariant variant = {});
  ~FuzzKit();
  FuzzKit(const FuzzKit&) = delete;
  FuzzKit& operator=(const FuzzKit&) = delete;
  screenkit::Kit& kit() { return *kit_; }

 private:
  NullTerminal terminal_;
  platform::FileTextLog log_{""};
  std::unique_ptr<platform::HeadlessBackend> backend_;
  screenkit::Kit* kit_ = nullptr;
};

}  // namespace pw::fuzz
