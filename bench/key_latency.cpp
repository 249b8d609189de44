// Key to screen: the time from a key sent through the X server (XTest) to the first picture of
// a window that differs from the one before the key, for a number of keys sent in turn; prints
// the median and the worst. The window's picture is read through shared memory about once a
// millisecond, so the figures are good to about that.
//
// usage: key_latency WINDOW-ID COUNT KEY...   (X key names, e.g. h space)
//
// With `start`, it times a program from its start to the first picture of its window instead:
// the program is started, its window (the first whose name holds NAME) looked for about once a
// millisecond, and its picture read until it shows more than one colour. It prints the time,
// the window and the program's process, and leaves the program running.
//
// usage: key_latency start NAME PROGRAM [ARGUMENT...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSettle = std::chrono::milliseconds(150);  // quiet time before each key
constexpr auto kGiveUp = std::chrono::seconds(2);

class WindowPicture {
 public:
  WindowPicture(Display* display, Window window) : display_(display), window_(window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    image_ = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr, &shm_,
                             attributes.width, attributes.height);
    shm_.shmid = shmget(IPC_PRIVATE, image_->bytes_per_line * image_->height, IPC_CREAT | 0600);
    shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shm_.readOnly = False;
    XShmAttach(display, &shm_);
    shmctl(shm_.shmid, IPC_RMID, nullptr);
    size_ = static_cast<size_t>(image_->bytes_per_line) * image_->height;
  }
  ~WindowPicture() {
    XShmDetach(display_, &shm_);
    shmdt(shm_.shmaddr);
    image_->data = nullptr;
    XDestroyImage(image_);
  }

  std::vector<char> Take() {
    XShmGetImage(display_, window_, image_, 0, 0, AllPlanes);
    return {image_->data, image_->data + size_};
  }
  bool Differs(const std::vector<char>& before) {
    XShmGetImage(display_, window_, image_, 0, 0, AllPlanes);
    return std::memcmp(image_->data, before.data(), size_) != 0;
  }

 private:
  Display* display_;
  Window window_;
  XShmSegmentInfo shm_{};
  XImage* image_ = nullptr;
  size_t size_ = 0;
};

// Waits until the picture has stayed the same for kSettle, and returns it.
std::vector<char> Settled(WindowPicture& picture) {
  std::vector<char> last = picture.Take();
  auto since = Clock::now();
  while (Clock::now() - since < kSettle) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (picture.Differs(last)) {
      last = picture.Take();
      since = Clock::now();
    }
  }
  return last;
}

// Sends `count` keys in turn and times each to the first changed picture.
void Measure(Display* display, Window window, const std::vector<KeyCode>& keys, int count,
             std::vector<double>& latencies_ms, int& unchanged) {
  WindowPicture picture(display, window);
  for (int i = 0; i < count; ++i) {
    const std::vector<char> before = Settled(picture);
    const auto sent = Clock::now();
    const KeyCode key = keys[static_cast<size_t>(i) % keys.size()];
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XSync(display, False);
    bool changed = false;
    while (Clock::now() - sent < kGiveUp) {
      if (picture.Differs(before)) {
        changed = true;
        break;
      }
    }
    if (!changed) {
      ++unchanged;
      continue;
    }
    latencies_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
  }
}

// The first window below `parent` whose name holds `name`, or 0.
Window FindWindow(Display* display, Window parent, const char* name, int depth) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* title = nullptr;
    if (XFetchName(display, children[i], &title) != 0 && title != nullptr) {
      if (std::strstr(title, name) != nullptr) found = children[i];
      XFree(title);
    }
    if (found == 0 && depth > 0) found = FindWindow(display, children[i], name, depth - 1);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Whether the window is mapped and shows more than one colour.
bool ShowsAPicture(Display* display, Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0 ||
      attributes.map_state != IsViewable) {
    return false;
  }
  XImage* image =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool varied = false;
  const unsigned long first = XGetPixel(image, 0, 0);
  for (int y = 0; y < image->height && !varied; y += 3) {
    for (int x = 0; x < image->width && !varied; x += 3) varied = XGetPixel(image, x, y) != first;
  }
  XDestroyImage(image);
  return varied;
}

int TimeStart(Display* display, const char* name, char** argv) {
  int (*ignore_errors)(Display*, XErrorEvent*) = [](Display*, XErrorEvent*) { return 0; };
  XSetErrorHandler(ignore_errors);
  const auto start = Clock::now();
  pid_t pid = 0;
  // What the program writes to its terminal (the files it makes at its first start) is kept out
  // of the figures this prints.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "key_latency: cannot start %s\n", argv[0]);
    return 2;
  }
  const auto give_up = start + std::chrono::seconds(30);
  Window window = 0;
  while (Clock::now() < give_up) {
    if (window == 0) window = FindWindow(display, DefaultRootWindow(display), name, 2);
    if (window != 0 && ShowsAPicture(display, window)) {
      std::printf("%.1f 0x%lx %d\n",
                  std::chrono::duration<double, std::milli>(Clock::now() - start).count(), window,
                  static_cast<int>(pid));
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::fprintf(stderr, "key_latency: no picture of %s within 30 s\n", name);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "start") == 0) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 2;
    return TimeStart(display, argv[2], argv + 3);
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: key_latency WINDOW-ID COUNT KEY...\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const int count = std::atoi(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || count <= 0) {
    std::fprintf(stderr, "key_latency: no display, or no keys to send\n");
    return 2;
  }
  std::vector<KeyCode> keys;
  for (int i = 3; i < argc; ++i) {
    const KeySym sym = XStringToKeysym(argv[i]);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) {
      std::fprintf(stderr, "key_latency: no key %s\n", argv[i]);
      return 2;
    }
    keys.push_back(code);
  }

  std::vector<double> latencies_ms;
  int unchanged = 0;
  Measure(display, window, keys, count, latencies_ms, unchanged);
  XCloseDisplay(display);
  if (latencies_ms.empty()) {
    std::fprintf(stderr, "key_latency: no key changed the picture\n");
    return 1;
  }
  std::sort(latencies_ms.begin(), latencies_ms.end());
  std::printf("key to screen over %zu keys: median %.1f ms, worst %.1f ms", latencies_ms.size(),
              latencies_ms[latencies_ms.size() / 2], latencies_ms.back());
  if (unchanged > 0) std::printf(" (%d keys changed nothing within 2 s)", unchanged);
  std::printf("\n");
  return 0;
}
