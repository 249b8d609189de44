// The window's side of a second start in its folder (platform/posix/instance_socket.h): while
// the window is open a thread waits on the listening socket, takes a call and wakes the event
// loop with an event of its own, and the event loop raises the window, gives it the focus and
// answers. The thread sleeps in the kernel until a call comes, so an idle window stays idle,
// and the event reaches the loop in whatever wait it is in.
#pragma once

#include <SDL.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/file_descriptor.h"
#include "platform/sdl/sdl_library.h"

namespace pw::platform::sdl {

class WindowCalls {
 public:
  explicit WindowCalls(SdlApi& sdl);
  ~WindowCalls();
  WindowCalls(const WindowCalls&) = delete;
  WindowCalls& operator=(const WindowCalls&) = delete;

  // Takes calls from `listener` (-1: none) for `window` until Stop.
  void Start(int listener, SDL_Window* window);
  // Before the window goes: calls taken but not yet answered are hung up on.
  void Stop();
  // True when `event` is the thread's; then the window is brought to the front and the callers
  // answered.
  bool Handle(const SDL_Event& event);

 private:
  struct X11Api;

  void Watch(int listener);
  void Raise();
  std::vector<int> TakeCalls();

  SdlApi& sdl_;
  SDL_Window* window_ = nullptr;
  Uint32 event_type_ = 0;  // 0 until registered
  FileDescriptor stop_;    // readable: the thread is to end
  std::thread thread_;
  std::mutex mutex_;
  std::vector<int> calls_;       // taken by the thread, to be answered by the event loop
  std::unique_ptr<X11Api> x11_;  // loaded at the first raise on X11
  bool x11_failed_ = false;
};

}  // namespace pw::platform::sdl
