// The machine a graphical program runs on: a screen, a keyboard and mouse, a clock, a speaker,
// a text log and the terminal, made once in main and handed down as one Platform. The other
// services (files, the folder lock, the launcher, the printer, the serial ports, the handler
// registry ...) have small headers of their own beside this one; outside platform/ the machine
// is reached only through these headers (docs/architecture.md).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/framebuffer.h"

namespace pw::platform {

// Thrown to end the program with an exit code from deep inside an event loop; the program's
// outer frame catches it, leaves graphics and returns the code.
struct Halt {
  int exit_code;
};

// A key as the PC BIOS reports it: the character (0 for an extended key) and the set-1 scan code.
struct KeyStroke {
  uint8_t ch = 0;
  uint8_t scan = 0;
};

// One poll of the mouse driver: button mask (1 left, 2 right, 3 both) and position in pixels.
struct MouseState {
  uint16_t buttons = 0;
  int16_t x = 0;
  int16_t y = 0;
};

struct DateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  int day_of_week = 2;  // 0 = Sunday
};

// How long one idle polling pass stands for: 2 000 000 passes come to about three minutes.
inline constexpr int64_t kIdlePassNs = 90'000;

class Video {
 public:
  virtual ~Video() = default;
  // Enters graphics on `fb`; returns a graphics result code (0 = success, negative = failure).
  virtual int Open(Framebuffer& fb) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Shows the framebuffer now if it changed since it was last shown.
  virtual void Present() = 0;
};

class Input {
 public:
  virtual ~Input() = default;
  virtual bool KeyPressed() = 0;
  virtual KeyStroke ReadKey() = 0;  // blocks until a key
  virtual bool MouseReset() = 0;    // true when a mouse is present
  virtual void MouseShow() = 0;
  virtual void MouseHide() = 0;
  virtual MouseState MouseRead() = 0;
  // Blocks for up to `max_passes` idle passes, or less when input arrives; returns how many
  // passes went by, at least 1 and at most `max_passes`.
  virtual uint32_t IdleWait(uint32_t max_passes) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;
  virtual void Delay(int ms) = 0;
  // Moves today's date (the clock keeps running); false for a date DOS refuses.
  virtual bool SetDate(int year, int month, int day) = 0;
  // Whole days between the program's date and the real one, handed to the programs it starts.
  virtual int64_t DayOffset() const = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Sounds a tone and returns when it has ended.
  virtual void Tone(int hz, int duration_ms) = 0;
};

// The text log of PLANWICK_TEXTLOG: one line a drawn text, beep, program start or snapshot.
class TextLog {
 public:
  virtual ~TextLog() = default;
  virtual bool Enabled() const = 0;
  virtual void Line(std::string_view line) = 0;
};

// The terminal the program was started from, used while graphics are closed.
class Terminal {
 public:
  virtual ~Terminal() = default;
  virtual void Write(std::string_view text) = 0;  // code-page-437 bytes
  virtual void GotoXY(int col, int row) = 0;      // from 1
  virtual std::string ReadLine() = 0;
  // Waits at most `timeout_ms` for a line to read; true when one is there or the input has
  // ended (ReadLine then gives an empty line at once), so that a program waiting in text mode
  // with nothing more to read goes on.
  virtual bool InputReady(int timeout_ms) {
    (void)timeout_ms;
    return false;
  }
  // Whether the input has ended with nothing left to read: no wait will bring anything more.
  virtual bool InputEnded() const { return false; }
};

struct Configuration;

// Everything one program reaches the machine through; made once in main.
struct Platform {
  Video& video;
  Input& input;
  Clock& clock;
  Speaker& speaker;
  TextLog& text_log;
  Terminal& terminal;
  // The configuration the program run read at its start (platform/configuration.h).
  const Configuration* configuration = nullptr;

  // The program run's configuration; a platform made outside one, as a test makes one, reads
  // the environment as it is when asked.
  const Configuration& Config() const;
};

// The backends behind a Platform, chosen by the configuration: PLANWICK_VIDEO=headless gives
// the in-memory screen driven by PLANWICK_SCRIPT, otherwise an SDL window.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual Platform& Get() = 0;
};

// The backend the configuration asks for, carrying a copy of it; a bad variable or script is
// reported on stderr and ends with Halt{2}.
std::unique_ptr<Backend> CreateBackend(const Configuration& config);

}  // namespace pw::platform
