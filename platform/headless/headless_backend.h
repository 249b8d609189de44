// The headless machine: the screen lives in memory, input comes from a script, and time moves
// only with the script's idle and wait commands and the program's own delays.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/headless/script.h"
#include "platform/platform.h"

namespace pw::platform {

class HeadlessBackend : public Backend,
                        private Video,
                        private Input,
                        private Clock,
                        private Speaker {
 public:
  // `script` may be null: the program then ends at its first wait for input.
  HeadlessBackend(std::unique_ptr<Script> script, DateTime start, int64_t day_offset, TextLog& log,
                  Terminal& terminal);

  Platform& Get() override { return platform_; }

 private:
  // Video
  int Open(Framebuffer& fb) override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  void Present() override {}

  // Input
  bool KeyPressed() override;
  KeyStroke ReadKey() override;
  bool MouseReset() override { return true; }
  void MouseShow() override {}
  void MouseHide() override {}
  MouseState MouseRead() override;
  uint32_t IdleWait(uint32_t max_passes) override;

  // Clock
  DateTime Now() override;
  void Delay(int ms) override { Advance(int64_t{ms} * 1'000'000); }
  bool SetDate(int year, int month, int day) override;
  int64_t DayOffset() const override { return day_offset_; }

  // Speaker
  void Tone(int /*hz*/, int duration_ms) override { Delay(duration_ms); }

  // Plays script commands that need no input until input is pending or the script ends.
  void Fill();
  [[noreturn]] void OutOfInput();
  // Time stops at the end of the clock's range rather than running over.
  void Advance(int64_t ns);
  void Snap(const std::string& path);

  Platform platform_;
  TextLog& log_;
  std::unique_ptr<Script> script_;
  Framebuffer* fb_ = nullptr;
  bool open_ = false;

  std::deque<KeyStroke> keys_;
  std::optional<MouseState> click_;
  uint64_t idle_left_ = 0;
  bool ended_ = false;
  MouseState mouse_;

  int64_t now_ns_ = 0;  // nanoseconds since 1970-01-01 00:00 of the clock's own day count
  int64_t day_offset_ = 0;
};

}  // namespace pw::platform
