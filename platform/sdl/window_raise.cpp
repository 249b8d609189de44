#include "platform/sdl/window_raise.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "platform/posix/instance_socket.h"
#include "platform/posix/shared_library.h"

namespace pw::platform::sdl {
namespace {

// After a call that could not be taken, the thread waits this long before it looks again, so
// that a listener that stays readable (no descriptor left to accept with) is no busy loop.
constexpr int kRetryPauseMs = 50;

// The window system's side of the window, asked of SDL only when a window is raised; it needs
// the X11 headers, which stay in this file.
// clang-format off
#define PW_SYSWM_FUNCTIONS(X) X(SDL_GetWindowWMInfo)
#define PW_XLIB_FUNCTIONS(X) X(XInternAtom) X(XDefaultRootWindow) X(XSendEvent) X(XFlush)
// clang-format on

struct SysWmApi {
  PW_SYSWM_FUNCTIONS(PW_LIBRARY_ENTRY)
};
struct XlibApi {
  PW_XLIB_FUNCTIONS(PW_LIBRARY_ENTRY)
};

}  // namespace

struct WindowCalls::X11Api {
  std::unique_ptr<SysWmApi> syswm;
  std::unique_ptr<XlibApi> xlib;  // null until the window is found to be an X11 one
};

WindowCalls::WindowCalls(SdlApi& sdl) : sdl_(sdl) {}

WindowCalls::~WindowCalls() {
  Stop();
}

void WindowCalls::Start(int listener, SDL_Window* window) {
  Stop();
  window_ = window;
  if (listener < 0) return;
  if (event_type_ == 0) {
    const Uint32 type = sdl_.SDL_RegisterEvents(1);
    if (type == static_cast<Uint32>(-1)) return;
    event_type_ = type;
  }
  stop_.Reset(eventfd(0, EFD_CLOEXEC));
  if (!stop_.IsOpen()) return;
  try {
    thread_ = std::thread([this, listener] { Watch(listener); });
  } catch (const std::system_error&) {
    // No thread to be had: the window goes on without taking calls.
  }
}

void WindowCalls::Stop() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    while (write(stop_.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  stop_.Reset();
  for (const int call : TakeCalls()) close(call);
  window_ = nullptr;
}

bool WindowCalls::Handle(const SDL_Event& event) {
  if (event_type_ == 0 || event.type != event_type_) return false;
  const std::vector<int> calls = TakeCalls();
  if (!calls.empty() && window_ != nullptr) Raise();
  for (const int call : calls) AnswerWindowCall(call);
  return true;
}

void WindowCalls::Watch(int listener) {
  for (;;) {
    pollfd fds[2] = {{listener, POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLNVAL)) != 0) return;
    const int call = AcceptWindowCall(listener, stop_.get());
    if (call < 0) {
      pollfd stop{stop_.get(), POLLIN, 0};
      if (poll(&stop, 1, kRetryPauseMs) > 0) return;
      continue;
    }
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      calls_.push_back(call);
    }
    // Wakes the event loop in whatever wait it is in.
    SDL_Event wake{};
    wake.type = event_type_;
    sdl_.SDL_PushEvent(&wake);
  }
}

std::vector<int> WindowCalls::TakeCalls() {
  const std::lock_guard<std::mutex> hold(mutex_);
  std::vector<int> calls;
  calls.swap(calls_);
  return calls;
}

void WindowCalls::Raise() {
  if ((sdl_.SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0)
    sdl_.SDL_RestoreWindow(window_);
  sdl_.SDL_RaiseWindow(window_);
  // SDL asks the window manager for the focus as an application does, which a window manager
  // that prevents focus stealing may refuse. The call comes from the user's own start of the
  // suite, so the window is also activated as a pager or task bar does it at the user's click.
  if (x11_failed_) return;
  if (x11_ == nullptr) {
    x11_ = std::make_unique<X11Api>();
    std::string why;
    x11_->syswm = LoadLibraryApi<SysWmApi>(
        "libSDL2-2.0.so.0", why,
        [](const SharedLibrary& library, SysWmApi& api, std::string& missing) {
          return PW_SYSWM_FUNCTIONS(PW_LIBRARY_FIND) true;
        });
    if (x11_->syswm == nullptr) {
      x11_failed_ = true;
      return;
    }
  }
  SDL_SysWMinfo info{};
  SDL_VERSION(&info.version);
  if (x11_->syswm->SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11)
    return;
  if (x11_->xlib == nullptr) {
    std::string why;
    x11_->xlib = LoadLibraryApi<XlibApi>(
        "libX11.so.6", why, [](const SharedLibrary& library, XlibApi& api, std::string& missing) {
          return PW_XLIB_FUNCTIONS(PW_LIBRARY_FIND) true;
        });
    if (x11_->xlib == nullptr) {
      x11_failed_ = true;
      return;
    }
  }
  const XlibApi& x = *x11_->xlib;
  Display* display = info.info.x11.display;
  XEvent activate{};
  activate.xclient.type = ClientMessage;
  activate.xclient.display = display;
  activate.xclient.window = info.info.x11.window;
  activate.xclient.message_type = x.XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  activate.xclient.format = 32;
  activate.xclient.data.l[0] = 2;  // the request comes from the user's direct action
  activate.xclient.data.l[1] = CurrentTime;
  x.XSendEvent(display, x.XDefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &activate);
  x.XFlush(display);
}

}  // namespace pw::platform::sdl
