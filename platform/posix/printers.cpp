// The printers that are not CUPS, the choice among them, and the text conversion they share.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/configuration.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/file_io.h"
#include "platform/posix/printer_stream.h"
#include "platform/posix/write_all.h"
#include "platform/printer.h"

namespace pw::platform {
namespace {

// How long a printer that takes no more text (a FIFO nobody reads) is waited for.
constexpr int kPrinterWaitMs = 10'000;

bool WriteText(int fd, const std::string& text) {
  return WriteAll(
      fd, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), -1,
      kPrinterWaitMs);
}

class FilePrinter : public StreamingPrinter {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  ~FilePrinter() override {
    if (fd_ >= 0) close(fd_);
  }

  bool Ready() override {
    if (fd_ >= 0) return true;  // a job is being written to it
    const int fd = Open();
    if (fd < 0) return false;
    close(fd);
    return true;
  }

 private:
  // The file is opened for the job's first piece and stays open until the job ends.
  bool Send(const std::string& text) override {
    if (fd_ < 0) fd_ = Open();
    return fd_ >= 0 && WriteText(fd_, text);
  }

  void EndJob(bool failed) override {
    if (fd_ >= 0) {
      failed |= close(fd_) != 0;
      fd_ = -1;
    }
    if (failed) throw RuntimeError{kDeviceFault};
  }

  // Never waiting: a FIFO that nobody reads is a printer that is switched off. A file made
  // for the printout is the user's alone, as the data printed on it.
  int Open() const {
    return OpenMakingFile(path_, O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  }

  std::string path_;
  int fd_ = -1;
};

class OfflinePrinter : public Printer {
 public:
  bool Ready() override { return false; }
  void Write(std::string_view) override {}
  void Flush() override {}
};

}  // namespace

std::string PrintableText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  AppendPrintableText(out, cp437);
  return out;
}

void AppendPrintableText(std::string& out, std::string_view cp437) {
  for (size_t i = 0; i < cp437.size(); ++i) {
    const auto c = static_cast<unsigned char>(cp437[i]);
    if (c == '\r' && i + 1 < cp437.size() && cp437[i + 1] == '\n') continue;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      AppendUtf8(out, kCp437ToUnicode[c]);
    }
  }
}

std::unique_ptr<Printer> MakeFilePrinter(std::string path) {
  return std::make_unique<FilePrinter>(std::move(path));
}

std::unique_ptr<Printer> MakeOfflinePrinter() {
  return std::make_unique<OfflinePrinter>();
}

std::unique_ptr<Printer> CreatePrinter(const Configuration& config) {
  const std::string& choice = config.printer;
  if (choice.empty()) return MakeCupsPrinter();
  if (choice == "offline") return MakeOfflinePrinter();
  return MakeFilePrinter(choice);
}

}  // namespace pw::platform
