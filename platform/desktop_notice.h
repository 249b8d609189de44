// The desktop's notification service and the user's system log, as a background program such
// as the resident alarm reaches them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pw::platform {

struct Configuration;

// One notification; texts are UTF-8. The body is plain text: it is made safe for a service
// that reads markup in it.
struct DesktopNotice {
  std::string app_name;
  std::string icon;
  std::string summary;
  std::string body;
  bool critical = false;
  std::string sound_name;  // a sound of the freedesktop sound theme, or empty
};

class NoticeService {
 public:
  virtual ~NoticeService() = default;
  // Shows the notice; returns why it could not be shown, or nullopt when it was.
  virtual std::optional<std::string> Show(const DesktopNotice& notice) = 0;
};

// The freedesktop notification service on the user's session bus, reached anew for each
// notice, so that a desktop session started or restarted later is found.
std::unique_ptr<NoticeService> OpenSessionNotices();

// &, < and > written as the entities a markup-reading service expects.
std::string EscapeMarkup(std::string_view text);

class EventLog {
 public:
  virtual ~EventLog() = default;
  virtual void Line(std::string_view text, bool warning = false) = 0;
};

// syslog(3) under `ident` (the journal, where there is one), or, when the configuration's
// PLANWICK_SYSLOG names a file, lines appended to that file.
std::unique_ptr<EventLog> OpenEventLog(const char* ident, const Configuration& config);

}  // namespace pw::platform
