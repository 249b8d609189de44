// The printer through CUPS: the default destination of the CUPS server the user's environment
// names (CUPS_SERVER, client.conf, or the local scheduler).
#include <cups/cups.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/dos_error.h"
#include "platform/posix/printer_stream.h"
#include "platform/posix/shared_library.h"
#include "platform/printer.h"

namespace pw::platform {
namespace {

constexpr const char* kJobTitle = "planwick";
constexpr int kPrinterStopped = 5;  // IPP printer-state "stopped"

// The functions of libcups, found when the printer is first asked for, so that only a program
// that prints maps the library (and the network and crypto libraries it brings).
// clang-format off
#define PW_CUPS_FUNCTIONS(X)                                                                      \
  X(cupsGetNamedDest)                                                                             \
  X(cupsFreeDests) X(cupsGetOption) X(cupsCreateJob) X(cupsStartDocument) X(cupsWriteRequestData) \
      X(cupsFinishDocument) X(cupsLastErrorString)
// clang-format on

struct CupsApi {
  PW_CUPS_FUNCTIONS(PW_LIBRARY_ENTRY)
};

struct DestDeleter {
  const CupsApi* cups;
  void operator()(cups_dest_t* dest) const { cups->cupsFreeDests(1, dest); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestDeleter>;

// The default destination as the server reports it now; null when there is none.
DestPtr DefaultDest(const CupsApi& cups) {
  return DestPtr(cups.cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr), {&cups});
}

bool TakesJobs(const CupsApi& cups, const cups_dest_t& dest) {
  const char* accepting =
      cups.cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
  const char* state = cups.cupsGetOption("printer-state", dest.num_options, dest.options);
  if (accepting == nullptr || std::strcmp(accepting, "true") != 0) return false;
  return state == nullptr || std::atoi(state) != kPrinterStopped;
}

class CupsPrinter : public StreamingPrinter {
 public:
  bool Ready() override {
    // While a job is being sent its connection is busy, and the printer has taken the job.
    if (job_ != 0) return true;
    if (!LoadCups()) return false;
    const DestPtr dest = DefaultDest(*cups_);
    if (dest == nullptr || !TakesJobs(*cups_, *dest)) return false;
    queue_ = dest->name;
    return true;
  }

 private:
  // The job is made with its first piece, and each piece goes to it as one part of the one
  // document. Why a piece failed is reported when the job ends.
  bool Send(const std::string& text) override {
    if (job_ == 0 && !StartJob()) return false;
    if (cups_->cupsWriteRequestData(CUPS_HTTP_DEFAULT, text.data(), text.size()) !=
        HTTP_STATUS_CONTINUE) {
      why_ = Reason();
      return false;
    }
    return true;
  }

  void EndJob(bool /*failed: why_ says why*/) override {
    std::string why = std::move(why_);
    why_.clear();
    if (job_ != 0) {
      // The document is finished in any case, so that the connection is left in a sane state.
      const ipp_status_t finished = cups_->cupsFinishDocument(CUPS_HTTP_DEFAULT, queue_.c_str());
      job_ = 0;
      if (why.empty() && finished > IPP_STATUS_OK_EVENTS_COMPLETE) why = Reason();
    }
    if (!why.empty()) Fail(why);
  }

  // Finds libcups the first time the printer is needed; without it the printer is never
  // ready, and the first attempt says why on stderr as a program linked with it would.
  bool LoadCups() {
    if (cups_ != nullptr) return true;
    if (!load_failure_.empty()) return false;
    cups_ = LoadLibraryApi<CupsApi>(
        "libcups.so.2", load_failure_,
        [](const SharedLibrary& library, CupsApi& api, std::string& missing) {
          return PW_CUPS_FUNCTIONS(PW_LIBRARY_FIND) true;
        });
    if (cups_ == nullptr) std::fprintf(stderr, "%s\n", load_failure_.c_str());
    return cups_ != nullptr;
  }

  std::string Reason() const {
    const char* why = cups_->cupsLastErrorString();
    return why != nullptr && *why != '\0' ? why : "the job was not taken";
  }

  bool StartJob() {
    if (!LoadCups()) {
      why_ = load_failure_;
      return false;
    }
    if (queue_.empty()) {
      const DestPtr dest = DefaultDest(*cups_);
      if (dest == nullptr) {
        why_ = "no default printer";
        return false;
      }
      queue_ = dest->name;
    }
    const int job = cups_->cupsCreateJob(CUPS_HTTP_DEFAULT, queue_.c_str(), kJobTitle, 0, nullptr);
    if (job == 0) {
      why_ = Reason();
      return false;
    }
    if (cups_->cupsStartDocument(CUPS_HTTP_DEFAULT, queue_.c_str(), job, kJobTitle,
                                 CUPS_FORMAT_TEXT, 1) != HTTP_STATUS_CONTINUE) {
      why_ = Reason();
      return false;
    }
    job_ = job;
    return true;
  }

  // The job could not be handed over: the printer device fault of a DOS printer write.
  [[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "printing on %s failed: %s\n", queue_.empty() ? "CUPS" : queue_.c_str(),
                 why.c_str());
    throw RuntimeError{kDeviceFault};
  }

  std::unique_ptr<CupsApi> cups_;  // null until the printer is first needed
  std::string load_failure_;       // why libcups could not be had
  std::string queue_;              // the destination the last check found ready
  int job_ = 0;                    // the job being sent, 0 when none
  std::string why_;                // why the job being written failed, empty while it goes well
};

}  // namespace

std::unique_ptr<Printer> MakeCupsPrinter() {
  return std::make_unique<CupsPrinter>();
}

}  // namespace pw::platform
