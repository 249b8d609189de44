// The idle wait of a program whose graphics are closed: the terminal's keyboard ends it early,
// and a terminal whose input has ended does not turn a waiting loop into a spin.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/sdl/presentation.h"
#include "platform/sdl/sdl_backend.h"

namespace pw::platform {
namespace {

class QuietLog : public TextLog {
 public:
  bool Enabled() const override { return false; }
  void Line(std::string_view) override {}
};

// A terminal with one line waiting, or none and its input at an end.
class ScriptedTerminal : public Terminal {
 public:
  explicit ScriptedTerminal(bool line_waiting) : line_waiting_(line_waiting) {}
  void Write(std::string_view) override {}
  void GotoXY(int, int) override {}
  std::string ReadLine() override {
    line_waiting_ = false;
    return "";
  }
  bool InputReady(int) override { return true; }  // a line, or the end of input
  bool InputEnded() const override { return !line_waiting_; }

 private:
  bool line_waiting_;
};

uint32_t PassesWaited(bool line_waiting) {
  QuietLog log;
  ScriptedTerminal terminal(line_waiting);
  const std::unique_ptr<Backend> backend = CreateSdlBackend(
      log, terminal, sdl::ScaleMode::kSharp, sdl::PresentMode::kFramebuffer, 0, false, {});
  return backend->Get().input.IdleWait(40);
}

TEST(TextModeWait, ALineTypedEndsTheWaitAtOnce) {
  EXPECT_EQ(PassesWaited(true), 1u);
}

TEST(TextModeWait, InputThatHasEndedIsSleptOutNotSpun) {
  EXPECT_EQ(PassesWaited(false), 40u);
}

}  // namespace
}  // namespace pw::platform
