/*
 * Routes the kit's printing through one printer object made on demand: the check asks whether it
 * is ready and reports trouble on screen, while writes collect until a flush sends them.
 */
#include "screenkit/printer.h"

#include "platform/dos_error.h"
#include "screenkit/events.h"
#include "screenkit/primitives.h"

namespace pw::screenkit {

platform::Printer& KitPrinter(Kit& kit) {
  if (kit.printer == nullptr) kit.printer = platform::CreatePrinter(kit.platform.Config());
  return *kit.printer;
}

void CheckPrinter(Kit& kit, int mode) {
  kit.PrinterStatus = KitPrinter(kit).Ready() ? kPrinterReady : kPrinterNotReady;
  if (kit.PrinterStatus == kPrinterReady) return;
  ShowPrinterError(kit, mode);
}

void ShowPrinterError(Kit& kit, int mode) {
  if (mode == 0) {
    kit.graph.OutTextXY(225, 144, " PRINTER ERROR - CHECK PRINTER. ");
    kit.PrinterError = true;
    WaitEvent(kit);
    return;
  }
  const int left = kit.variant.printer_box_x;
  // This box shows as a three-pixel border round the next one, whose draw colour 4 then applies to
  // the message text.
  FillBox(kit, left - 3, 97, 553, 153, 0, 0, 1);
  FillBox(kit, left, 100, 550, 150, 4, 7, 1);
  kit.graph.OutTextXY(200, 110, " PRINTER ERROR - CHECK PRINTER. ");
  kit.graph.OutTextXY(200, 120, "   PRESS ANY KEY TO CONTINUE. ");
  kit.PrinterError = true;
  WaitKey(kit);
}

void PrinterWrite(Kit& kit, std::string_view text) {
  KitPrinter(kit).Write(text);
}

void PrinterWriteLn(Kit& kit, std::string_view text) {
  platform::Printer& printer = KitPrinter(kit);
  printer.Write(text);
  printer.Write("\r\n");
}

void FlushPrinter(Kit& kit) {
  // No printer object means nothing was written, so none is made just to flush.
  if (kit.printer != nullptr) kit.printer->Flush();
}

void FlushPrinterAtHalt(Kit& kit) {
  // Only RuntimeError is swallowed; any other exception still reaches the caller.
  try {
    FlushPrinter(kit);
  } catch (const platform::RuntimeError&) {
  }
}

}  // namespace pw::screenkit
