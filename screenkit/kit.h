// The screen kit's state for one program: the platform it draws and reads through, the
// framebuffer and graphics state, the settings, the last input event and the kit's flags.
// Each program makes one Kit in main and hands it down by reference.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "platform/platform.h"
#include "platform/printer.h"
#include "platform/serial.h"
#include "screenkit/graph.h"
#include "screenkit/settings.h"

namespace pw::screenkit {

// The last input event.
struct InputState {
  uint8_t Key = 0;  // 255 = a click, 0 = an extended key whose scan code is in ExtKey
  uint8_t ExtKey = 0;
  uint16_t MouseButtons = 0;  // 1 left, 2 right, 3 both
  int16_t MouseX = 0;
  int16_t MouseY = 0;
};

inline constexpr uint8_t kKeyClick = 255;
inline constexpr uint8_t kKeyExtended = 0;
inline constexpr uint8_t kKeyBackspace = 8;
inline constexpr uint8_t kKeyTab = 9;
inline constexpr uint8_t kKeyEnter = 13;
inline constexpr uint8_t kKeyEsc = 27;
inline constexpr uint8_t kScanF1 = 59;

// Where one program's copy of the kit differs from the others.
struct KitVariant {
  std::string settings_name = "PWPLUS.cfg";  // the spelling this program opens the settings by
  int clock_x = 525;                         // where WaitEvent keeps the clock
  int clock_y = 3;
  bool show_clock = true;   // false: WaitEvent never draws the clock
  bool use_mouse = true;    // false: the program never polls the mouse
  int printer_box_x = 100;  // left edge of the printer error box (the labeler's is wider)
  // The copies of the kit in the year view and the alarm control draw a few things their own way.
  int panel_face_extra = 1;                      // DrawPanel's face ends at x + w + this
  int title_highlights[4] = {45, 46, 600, 601};  // DrawTitleBar's white strips, from x
  bool clock_hides_pointer = true;  // UpdateClock hides the pointer for the minutes, 10 ms
  int clock_box_left = -5;          // the clock box is cleared from x + this to x + 70
  bool clock_after_saver = true;    // WaitEvent redraws the clock when the saver ends
  // With no settings file LoadSettings leaves the settings the program set before it (the
  // labeler's own colours); otherwise it gives the defaults.
  bool presets_without_settings = false;
};

// Passes WaitEvent counts before the screen saver starts.
inline constexpr uint32_t kScreenSaverPasses = 2'000'000;
// Free memory the screen saver needs for its two saved strips, with the margin it keeps.
inline constexpr uint32_t kScreenSaverMinFree = 113'000;

// Today's date as DateHeader last read it; the calendar moves it while the user browses.
struct CurrentDate {
  uint16_t Year = 1980;
  uint16_t Month = 1;
  uint16_t Day = 1;
  uint16_t DayOfWeek = 2;  // 0 = Sunday
};

struct Kit {
  Kit(platform::Platform& p, KitVariant v = {});

  platform::Platform& platform;
  KitVariant variant;
  platform::Framebuffer frame;
  Graph graph;

  Settings settings;
  ColourScheme& colours = settings.Colours;
  uint8_t back_pattern = 0;  // current-background-pattern byte, taken after each load

  InputState input;
  bool MousePresent = false;
  bool ClockFrozen = false;
  // The mouse driver's pointer level: shown at 0, hidden below; reset leaves it hidden.
  int pointer_level = -1;
  // Free memory the screen saver may use; tests lower it to see the saver refuse.
  uint32_t free_memory = 512 * 1024;

  std::mt19937 random;

  // The start of HELP.DAT (at most 9001 bytes), loaded once by LoadHelp.
  std::string help_text;
  CurrentDate date;
  // The printer, made on first use; the status byte CheckPrinter read last, and its error flag.
  std::unique_ptr<platform::Printer> printer;
  uint8_t PrinterStatus = 0;
  bool PrinterError = false;
  // The serial ports, made when the dialer first needs them; ports still open are closed when
  // the kit goes, however the program ends.
  std::unique_ptr<platform::SerialPorts> serial;

  // Where the console routines write next (rows and columns from 1).
  int console_row = 1;
  int console_col = 1;
};

}  // namespace pw::screenkit
