// The printer through CUPS: the default destination of the CUPS server the user's environment
// names (CUPS_SERVER, client.conf, or the local scheduler).
#include <cups/cups.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/dos_error.h"
#include "platform/printer.h"

namespace pw::platform {
namespace {

constexpr const char* kJobTitle = "planwick";
constexpr int kPrinterStopped = 5;  // IPP printer-state "stopped"

struct DestDeleter {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestDeleter>;

// The default destination as the server reports it now; null when there is none.
DestPtr DefaultDest() {
  return DestPtr(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
}

bool TakesJobs(const cups_dest_t& dest) {
  const char* accepting =
      cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
  const char* state = cupsGetOption("printer-state", dest.num_options, dest.options);
  if (accepting == nullptr || std::strcmp(accepting, "true") != 0) return false;
  return state == nullptr || std::atoi(state) != kPrinterStopped;
}

class CupsPrinter : public Printer {
 public:
  bool Ready() override {
    const DestPtr dest = DefaultDest();
    if (dest == nullptr || !TakesJobs(*dest)) return false;
    queue_ = dest->name;
    return true;
  }

  void Write(std::string_view text) override { pending_ += text; }

  void Flush() override {
    if (pending_.empty()) return;
    const std::string text = PrintableText(pending_);
    pending_.clear();
    if (queue_.empty()) {
      const DestPtr dest = DefaultDest();
      if (dest == nullptr) Fail("no default printer");
      queue_ = dest->name;
    }
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue_.c_str(), kJobTitle, 0, nullptr);
    if (job == 0) Fail(cupsLastErrorString());
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue_.c_str(), job, kJobTitle, CUPS_FORMAT_TEXT, 1) !=
        HTTP_STATUS_CONTINUE) {
      Fail(cupsLastErrorString());
    }
    const http_status_t wrote = cupsWriteRequestData(CUPS_HTTP_DEFAULT, text.data(), text.size());
    // The document is finished in any case, so that the connection is left in a sane state.
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue_.c_str());
    if (wrote != HTTP_STATUS_CONTINUE || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
      Fail(cupsLastErrorString());
    }
  }

 private:
  // The job could not be handed over: the printer device fault of a DOS printer write.
  [[noreturn]] void Fail(const char* why) {
    std::fprintf(stderr, "printing on %s failed: %s\n", queue_.empty() ? "CUPS" : queue_.c_str(),
                 why != nullptr ? why : "");
    throw RuntimeError{kDeviceFault};
  }

  std::string queue_;  // the destination the last check found ready
  std::string pending_;
};

}  // namespace

std::unique_ptr<Printer> MakeCupsPrinter() {
  return std::make_unique<CupsPrinter>();
}

}  // namespace pw::platform
