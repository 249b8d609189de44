// The text of one print job on its way to a printer: gathered as the program writes it and
// handed on in pieces of bounded size, so that a job of any length takes bounded memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/printer.h"

namespace pw::platform {

class PrinterStream {
 public:
  // A job longer than this goes out piece by piece while it is written.
  static constexpr size_t kPieceBytes = 64 * 1024;

  void Add(std::string_view cp437) { pending_ += cp437; }
  bool Empty() const { return pending_.empty(); }
  bool PieceReady() const { return pending_.size() >= kPieceBytes; }

  // What is pending, as the printer receives it (PrintableText). Unless `last`, a CR at the
  // end stays behind, since the LF that may follow turns the pair into one line end. The
  // text is valid until the next call.
  const std::string& Take(bool last) {
    size_t length = pending_.size();
    if (!last && length > 0 && pending_[length - 1] == '\r') --length;
    out_.clear();
    AppendPrintableText(out_, std::string_view(pending_).substr(0, length));
    pending_.erase(0, length);
    return out_;
  }

  void Clear() { pending_.clear(); }

 private:
  // Both keep their room from piece to piece.
  std::string pending_;
  std::string out_;
};

}  // namespace pw::platform
