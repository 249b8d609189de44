// The printers that are not CUPS, the choice among them, and the text conversion they share.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/printer.h"

namespace pw::platform {
namespace {

// How long a printer that takes no more text (a FIFO nobody reads) is waited for.
constexpr int kPrinterWaitMs = 10'000;

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd ready{fd, POLLOUT, 0};
      if (poll(&ready, 1, kPrinterWaitMs) <= 0) return false;
      continue;
    }
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}

  bool Ready() override {
    const int fd = Open();
    if (fd < 0) return false;
    close(fd);
    return true;
  }

  void Write(std::string_view text) override { pending_ += text; }

  void Flush() override {
    if (pending_.empty()) return;
    const std::string text = PrintableText(pending_);
    pending_.clear();
    const int fd = Open();
    if (fd < 0) throw RuntimeError{kDeviceFault};
    const bool written = WriteAll(fd, text);
    if (close(fd) != 0 || !written) throw RuntimeError{kDeviceFault};
  }

 private:
  // Never waiting: a FIFO that nobody reads is a printer that is switched off.
  int Open() const {
    return open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                0644);
  }

  std::string path_;
  std::string pending_;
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
  for (size_t i = 0; i < cp437.size(); ++i) {
    const auto c = static_cast<unsigned char>(cp437[i]);
    if (c == '\r' && i + 1 < cp437.size() && cp437[i + 1] == '\n') continue;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      AppendUtf8(out, kCp437ToUnicode[c]);
    }
  }
  return out;
}

std::unique_ptr<Printer> MakeFilePrinter(std::string path) {
  return std::make_unique<FilePrinter>(std::move(path));
}

std::unique_ptr<Printer> MakeOfflinePrinter() {
  return std::make_unique<OfflinePrinter>();
}

std::unique_ptr<Printer> CreatePrinter() {
  const char* value = std::getenv("PLANWICK_PRINTER");
  const std::string choice = value != nullptr ? value : "";
  if (choice.empty()) return MakeCupsPrinter();
  if (choice == "offline") return MakeOfflinePrinter();
  return MakeFilePrinter(choice);
}

}  // namespace pw::platform
