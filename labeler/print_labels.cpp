/*
 * Turns the design's typed texts into printer output. PrintLabels checks the printer, reads the
 * copies and blank lines with LabelNumber, and lets PrintBytes measure the whole job before the
 * first line goes out. PrintBytes and the print loop both choose lines by LineUsed, so a change to
 * what is printed must be made in both.
 */
#include "labeler/print_labels.h"

#include "screenkit/printer.h"

namespace pw::labeler {

namespace {

// The bytes the copies make on the printer, counted before anything is written.
uint64_t PrintBytes(const LabelDesign& design, uint16_t copies, uint16_t blanks) {
  uint64_t per_label = uint64_t{blanks} * 3;  // a blank and CR LF
  for (int k = 1; k <= kLabelLines; ++k) {
    if (LineUsed(design[kLinesOnLabel], k)) per_label += design[LabelLineText(k)].size() + 2;
  }
  // Used lines of 10 and 20 characters with one blank line make 12 + 22 + 3 = 37 bytes, so three
  // copies make 111.
  return per_label * copies;
}

}  // namespace

uint16_t LabelNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return 0;
  uint16_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    // The cast wraps at 65536: "70000" gives 4464, and "-1" ends as 65535.
    value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
  }
  return negative ? static_cast<uint16_t>(-value) : value;
}

bool LineUsed(std::string_view lines_on_label, int k) {
  const char digit = static_cast<char>('0' + k);
  // An empty text sorts before each digit and so uses no line.
  return lines_on_label >= std::string_view(&digit, 1);
}

void PrintLabels(Labeler& lb) {
  screenkit::Kit& kit = lb.kit;
  const LabelDesign& design = lb.design;
  kit.PrinterError = false;
  screenkit::CheckPrinter(kit, 1);
  if (kit.PrinterStatus != screenkit::kPrinterReady) return;
  const uint16_t copies = LabelNumber(design[kLabelsToPrint]);
  const uint16_t blanks = LabelNumber(design[kLinesBetween]);
  if (PrintBytes(design, copies, blanks) > kMaxPrintBytes) {
    screenkit::ShowPrinterError(kit, 1);
    return;
  }
  // The counter is wider than copies: a 16-bit one would wrap at 65535 copies and never end the
  // loop.
  for (uint32_t copy = 1; copy <= copies; ++copy) {
    for (int k = 1; k <= kLabelLines; ++k) {
      if (LineUsed(design[kLinesOnLabel], k))
        screenkit::PrinterWriteLn(kit, design[LabelLineText(k)]);
    }
    for (uint32_t b = 0; b < blanks; ++b) screenkit::PrinterWriteLn(kit, " ");
  }
}

}  // namespace pw::labeler
