// The printer check every print command runs first, and the printer writes of the print
// commands. What one command writes goes out as one job when the program next waits for input
// (WaitEvent, WaitKey) or ends; a long one starts going out in pieces while it is written.
#pragma once

#include <cstdint>
#include <string_view>

#include "screenkit/kit.h"

namespace pw::screenkit {

// The status byte of a printer that is selected and not busy.
inline constexpr uint8_t kPrinterReady = 0x90;
// The status byte given for every printer that is not ready (off line, no paper, not there).
inline constexpr uint8_t kPrinterNotReady = 0x08;

// Reads the printer status into kit.PrinterStatus. When it is not ready, sets kit.PrinterError
// and reports it: mode 1 draws the framed message and waits for a key, mode 0 writes a
// one-line message at (225, 144) and waits for an event. A ready printer draws nothing and
// leaves kit.PrinterError as it was; callers clear it before the check.
void CheckPrinter(Kit& kit, int mode);
// The report CheckPrinter gives for a printer that is not ready, for a print command that finds
// the printer cannot take what it would send.
void ShowPrinterError(Kit& kit, int mode);

// Writes to the printer as to the DOS printer device: the text, and for PrinterWriteLn a CR LF.
void PrinterWrite(Kit& kit, std::string_view text);
void PrinterWriteLn(Kit& kit, std::string_view text = {});

// Sends what was written since the last flush as one job. Throws RuntimeError{160} when the job
// cannot be handed over, as a failing printer write would.
void FlushPrinter(Kit& kit);
// The same when the program is already ending with an exit code of its own: a failure to send
// is not reported, the end goes on.
void FlushPrinterAtHalt(Kit& kit);

// The kit's printer, made from the platform variables on first use.
platform::Printer& KitPrinter(Kit& kit);

}  // namespace pw::screenkit
