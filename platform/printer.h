// The first parallel printer. A program asks whether it is ready (the BIOS status 90h) and writes
// text to it as it would to the DOS printer device; what one print command writes is gathered and
// sent as one plain-text job when the program next waits for input or ends (Flush). A job that
// grows beyond a piece of 64 KiB starts going out while it is written, a piece at a time, and
// the rest follows at Flush: the printer receives the same bytes, in bounded memory.
//
// PLANWICK_PRINTER chooses the printer: unset or empty, the default CUPS destination; "offline",
// a printer that is never ready; anything else, a file that the lines are appended to.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pw::platform {

struct Configuration;

class Printer {
 public:
  virtual ~Printer() = default;
  // True when a job would be taken now.
  virtual bool Ready() = 0;
  // Code-page-437 bytes as the printer device would receive them, lines ending in CR LF. Never
  // throws: a piece that cannot be sent drops the rest of the job, and Flush reports it.
  virtual void Write(std::string_view text) = 0;
  // Sends what was written since the last flush, ending the job; nothing when nothing was
  // written. Throws RuntimeError{kDeviceFault} when the job could not be handed over whole;
  // the text not sent is dropped.
  virtual void Flush() = 0;
};

// The printer the configuration's PLANWICK_PRINTER names (see above).
std::unique_ptr<Printer> CreatePrinter(const Configuration& config);

// The default CUPS destination: ready when one exists, accepts jobs and is not stopped.
std::unique_ptr<Printer> MakeCupsPrinter();
// A file the printed lines are appended to; ready when the file can be opened for appending.
std::unique_ptr<Printer> MakeFilePrinter(std::string path);
// A printer that is switched off: never ready, and it keeps nothing.
std::unique_ptr<Printer> MakeOfflinePrinter();

// Printer text as a Linux text file holds it: code page 437 turned into UTF-8 and CR LF into LF.
// Other control characters (a form feed, a lone CR) pass unchanged.
std::string PrintableText(std::string_view cp437);
// The same, appended to `out`.
void AppendPrintableText(std::string& out, std::string_view cp437);

}  // namespace pw::platform
