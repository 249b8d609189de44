// The printers that are not CUPS, the choice among them, and the text conversion they share.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/dos_error.h"
#include "platform/printer.h"

namespace pw::platform {
namespace {

// Unicode of the code-page-437 bytes 128-255.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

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
      AppendUtf8(out, kCp437High[c - 0x80]);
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
