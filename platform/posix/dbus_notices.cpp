/*
 * Shows desktop notices through the notification service on the user's session bus. Show loads
 * libsystemd when first needed, opens a connection for the one notice, asks the service what it
 * can do, and then builds and sends the Notify call. The answer decides whether the body has to be
 * escaped as markup. Each step runs only if the ones before it succeeded, and a failure comes back
 * as text, while nullopt means the service accepted the notice.
 */
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/desktop_notice.h"
#include "platform/posix/shared_library.h"

namespace pw::platform {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// A notification service answers at once; a hung one must not hold the caller long.
constexpr uint64_t kCallTimeoutUs = 3'000'000;
constexpr uint8_t kUrgencyNormal = 1, kUrgencyCritical = 2;

// The bus functions of libsystemd, found when the first notice is shown, so that only a program
// that shows one maps the library.
// clang-format off
#define PW_SD_BUS_FUNCTIONS(X)                                                           \
  X(sd_bus_open_user)                                                                    \
  X(sd_bus_flush_close_unref) X(sd_bus_call) X(sd_bus_error_free)                        \
      X(sd_bus_message_new_method_call) X(sd_bus_message_unref) X(sd_bus_message_append) \
          X(sd_bus_message_open_container) X(sd_bus_message_close_container)             \
              X(sd_bus_message_read_strv)
// clang-format on

struct SdBusApi {
  PW_SD_BUS_FUNCTIONS(PW_LIBRARY_ENTRY)
};

// The deleters call through the loaded function table, so that table must outlive each bus and
// message.
struct BusDeleter {
  const SdBusApi* sd;
  void operator()(sd_bus* bus) const { sd->sd_bus_flush_close_unref(bus); }
};
struct MessageDeleter {
  const SdBusApi* sd;
  void operator()(sd_bus_message* m) const { sd->sd_bus_message_unref(m); }
};
using Bus = std::unique_ptr<sd_bus, BusDeleter>;
using Message = std::unique_ptr<sd_bus_message, MessageDeleter>;

// Owns the error that a bus call fills in and frees its strings at the end of the scope.
class BusError {
 public:
  explicit BusError(const SdBusApi& sd) : sd_(sd) {}
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
  ~BusError() { sd_.sd_bus_error_free(&error_); }
  sd_bus_error* get() { return &error_; }
  // Takes the service's own message first, then the error's name, and last the text of r, which is
  // a negative errno value such as -ETIMEDOUT.
  std::string Text(int r) const {
    if (error_.message != nullptr) return error_.message;
    if (error_.name != nullptr) return error_.name;
    return std::strerror(-r);
  }

 private:
  const SdBusApi& sd_;
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

// The service's capabilities, or nullopt (with the reason) when it cannot be asked.
std::optional<std::vector<std::string>> Capabilities(const SdBusApi& sd, sd_bus* bus,
                                                     std::string& why) {
  Message call(nullptr, {&sd}), reply(nullptr, {&sd});
  sd_bus_message* m = nullptr;
  int r =
      sd.sd_bus_message_new_method_call(bus, &m, kService, kPath, kInterface, "GetCapabilities");
  // Taken over before r is looked at; after a failure m is still null and there is nothing to
  // release.
  call.reset(m);
  BusError error(sd);
  if (r >= 0) {
    m = nullptr;
    r = sd.sd_bus_call(bus, call.get(), kCallTimeoutUs, error.get(), &m);
    reply.reset(m);
  }
  char** caps = nullptr;
  if (r >= 0) r = sd.sd_bus_message_read_strv(reply.get(), &caps);
  if (r < 0) {
    why = error.Text(r);
    return std::nullopt;
  }
  std::vector<std::string> result;
  for (char** c = caps; c != nullptr && *c != nullptr; ++c) {
    result.emplace_back(*c);
    // sd_bus_message_read_strv hands the array and its strings to the caller, so each string is
    // freed once copied and the array after the loop. With no entries caps may be null, which both
    // the loop and free accept.
    free(*c);
  }
  free(caps);
  return result;
}

class SessionNotices : public NoticeService {
 public:
  // Two calls go to the service, each with its own limit of 3 seconds, so a hung service can hold
  // the caller for about 6 seconds in all.
  std::optional<std::string> Show(const DesktopNotice& notice) override {
    if (sd_ == nullptr) {
      std::string why;
      sd_ = LoadLibraryApi<SdBusApi>(
          "libsystemd.so.0", why,
          [](const SharedLibrary& library, SdBusApi& api, std::string& missing) {
            return PW_SD_BUS_FUNCTIONS(PW_LIBRARY_FIND) true;
          });
      // sd_ stays null after a failed load, so the next notice tries again.
      if (sd_ == nullptr) return why;
    }
    const SdBusApi& sd = *sd_;
    sd_bus* raw = nullptr;
    int r = sd.sd_bus_open_user(&raw);
    // Declared ahead of the messages, so that it is destroyed after them.
    Bus bus(raw, {&sd});
    if (r < 0) return std::string("no session bus: ") + std::strerror(-r);
    std::string why;
    const auto caps = Capabilities(sd, bus.get(), why);
    if (!caps) return "no notification service: " + why;
    const bool markup = std::find(caps->begin(), caps->end(), "body-markup") != caps->end();
    // Only a service that reads markup gets the escaped body; another would show the entities as
    // they are written.
    const std::string body = markup ? EscapeMarkup(notice.body) : notice.body;

    sd_bus_message* m = nullptr;
    r = sd.sd_bus_message_new_method_call(bus.get(), &m, kService, kPath, kInterface, "Notify");
    Message call(m, {&sd});
    // The arguments must follow the order of Notify: application, id of a notice to replace (0 for
    // a new one), icon, summary, body, actions, hints, expiry. The last 0 here is the length of
    // the empty action list, and the types must match the signature because the call is variadic.
    if (r >= 0)
      r = sd.sd_bus_message_append(call.get(), "susssas", notice.app_name.c_str(), 0u,
                                   notice.icon.c_str(), notice.summary.c_str(), body.c_str(), 0);
    // The hints are a dictionary from string to variant; the container stays open while urgency
    // and the optional sound are added, and has to be closed before the expiry.
    if (r >= 0) r = sd.sd_bus_message_open_container(call.get(), 'a', "{sv}");
    if (r >= 0)
      r = sd.sd_bus_message_append(call.get(), "{sv}", "urgency", "y",
                                   notice.critical ? kUrgencyCritical : kUrgencyNormal);
    if (r >= 0 && !notice.sound_name.empty())
      r = sd.sd_bus_message_append(call.get(), "{sv}", "sound-name", "s",
                                   notice.sound_name.c_str());
    if (r >= 0) r = sd.sd_bus_message_close_container(call.get());
    // Expires never: the user dismisses it.
    if (r >= 0) r = sd.sd_bus_message_append(call.get(), "i", 0);
    if (r < 0) return std::string("cannot build the notification: ") + std::strerror(-r);
    BusError error(sd);
    m = nullptr;
    r = sd.sd_bus_call(bus.get(), call.get(), kCallTimeoutUs, error.get(), &m);
    Message reply(m, {&sd});
    if (r < 0) return "the notification service refused it: " + error.Text(r);
    return std::nullopt;
  }

 private:
  // Kept between notices, so the library is loaded successfully only once, while the connection is
  // made anew each time.
  std::unique_ptr<SdBusApi> sd_;
};

}  // namespace

// Each character is looked at once, so the ampersands it adds are not escaped again: a less-than
// sign followed by an ampersand becomes 4 + 5 = 9 characters.
std::string EscapeMarkup(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::unique_ptr<NoticeService> OpenSessionNotices() {
  return std::make_unique<SessionNotices>();
}

}  // namespace pw::platform
