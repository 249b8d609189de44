// The text of one print job on its way to a printer: gathered as the program writes it and
// handed on in pieces of bounded size, so that a job of any length takes bounded memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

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

// A printer that gathers each job in a PrinterStream and hands it on a piece at a time. A
// piece that cannot be sent drops the rest of the job; the end of the job reports it.
class StreamingPrinter : public Printer {
 public:
  void Write(std::string_view text) final {
    if (failed_) return;
    stream_.Add(text);
    if (stream_.PieceReady()) SendPiece(stream_.Take(false));
  }

  void Flush() final {
    if (!failed_ && !stream_.Empty()) SendPiece(stream_.Take(true));
    stream_.Clear();
    EndJob(std::exchange(failed_, false));
  }

 protected:
  // Hands one piece on; false when it could not be.
  virtual bool Send(const std::string& text) = 0;
  // Ends the job, whose pieces all went (or, `failed`, not); throws RuntimeError{kDeviceFault}
  // when the job was not handed over whole.
  virtual void EndJob(bool failed) = 0;

 private:
  void SendPiece(const std::string& text) {
    if (Send(text)) return;
    failed_ = true;
    stream_.Clear();
  }

  PrinterStream stream_;
  bool failed_ = false;  // a piece of this job could not be sent
};

}  // namespace pw::platform
