#include "platform/posix/instance_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/configuration.h"
#include "platform/file_descriptor.h"
#include "platform/folder_lock.h"
#include "platform/folders.h"
#include "platform/handler_registry.h"
#include "platform/window_call.h"

namespace pw::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::string_view kRequest = "raise\n";
constexpr std::string_view kAnswer = "raised\n";
// How long a caller waits for the window's program, which answers from its event loop: long
// enough for a program just started to come to its first wait, short enough for a desktop start.
constexpr int kAnswerWaitMs = 2000;
// How long the window's program waits for a caller's request once it has connected.
constexpr int kRequestWaitMs = 1000;
constexpr int kBacklog = 8;

bool AddressOf(const std::string& path, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

// The socket's path for the folder `fd` is open on (or, with -1, the current folder); empty
// when the runtime folder cannot be trusted.
std::string SocketPathFor(const Configuration& config, int fd) {
  struct stat st {};
  if ((fd >= 0 ? fstat(fd, &st) : stat(".", &st)) != 0) return {};
  const std::string runtime = HandlerRegistryFolder(config);
  if (!IsPrivateFolder(runtime)) return {};
  return WindowSocketPath(runtime, st.st_dev, st.st_ino);
}

bool SameUser(int socket) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
         length == sizeof peer && peer.uid == geteuid();
}

int MillisecondsLeft(SteadyClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads exactly `want.size()` bytes from `fd` before `deadline` (or before `stop`, when given,
// becomes readable) and tells whether they are `want`.
bool ReadExactly(int fd, std::string_view want, SteadyClock::time_point deadline, int stop = -1) {
  std::string got;
  while (got.size() < want.size()) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    const int ready = poll(fds, stop >= 0 ? 2 : 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (stop >= 0 && fds[1].revents != 0)) return false;
    char buffer[16];
    const ssize_t n = recv(fd, buffer, std::min(sizeof buffer, want.size() - got.size()), 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got == want;
}

// The process's listening socket, like the folder's lock, for as long as it runs. The one who
// made it removes its name at the end, unless another has taken the name since.
struct Listener {
  bool looked = false;
  int fd = -1;
  std::string path;      // set when this process made it
  ino_t made_inode = 0;  // ... and the socket file it made there

  ~Listener() {
    struct stat st {};
    if (!path.empty() && lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
        st.st_ino == made_inode)
      unlink(path.c_str());
  }
};

Listener& TheListener() {
  static Listener listener;
  return listener;
}

// The descriptor the starter handed down, when it is a listening Unix socket bound to this
// folder's name; anything else is left as it is.
int InheritedListener(const Configuration& config) {
  if (!config.window_socket) return -1;
  const std::string& value = *config.window_socket;
  int fd = -1;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), fd);
  if (ec != std::errc{} || end != value.data() + value.size() || fd < 0) return -1;
  struct stat st {};
  int listening = 0;
  socklen_t length = sizeof listening;
  if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode) ||
      getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || listening == 0)
    return -1;
  sockaddr_un bound{};
  socklen_t bound_length = sizeof bound;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &bound_length) != 0 ||
      bound.sun_family != AF_UNIX)
    return -1;
  const size_t name_length =
      strnlen(bound.sun_path, bound_length - offsetof(sockaddr_un, sun_path));
  const std::string path = SocketPathFor(config, -1);
  if (path.empty() || std::string_view(bound.sun_path, name_length) != path) return -1;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

// A new listening socket for the folder this process holds. Holding the folder, it may take the
// name from whatever socket a holder before it left there.
void MakeListener(const Configuration& config, Listener& listener) {
  const int folder = HeldFolderDescriptor();
  if (folder < 0 || !HoldsDataFolderAsOwner()) return;
  MakeFolder(HandlerRegistryFolder(config), 0700);
  const std::string path = SocketPathFor(config, folder);
  sockaddr_un address{};
  if (!AddressOf(path, address)) return;
  FileDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.IsOpen()) return;
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path.c_str());
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
  // The folder is closed to others already; the socket is the user's alone as well.
  chmod(path.c_str(), 0600);
  if (lstat(path.c_str(), &st) != 0 || listen(fd.get(), kBacklog) != 0) {
    unlink(path.c_str());
    return;
  }
  listener.path = path;
  listener.made_inode = st.st_ino;
  listener.fd = fd.Release();
}

}  // namespace

std::string WindowSocketPath(const std::string& runtime, unsigned long long device,
                             unsigned long long inode) {
  char name[64];
  std::snprintf(name, sizeof name, "/window-%llx-%llx", device, inode);
  return runtime + name;
}

int WindowCallListener(const Configuration& config) {
  Listener& listener = TheListener();
  if (!listener.looked) {
    listener.looked = true;
    listener.fd = InheritedListener(config);
    if (listener.fd < 0) MakeListener(config, listener);
  }
  return listener.fd;
}

int HeldWindowCallListener() {
  return TheListener().fd;
}

int AcceptWindowCall(int listener, int stop) {
  FileDescriptor call(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  if (!call.IsOpen() || !SameUser(call.get())) return -1;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(kRequestWaitMs);
  if (!ReadExactly(call.get(), kRequest, deadline, stop)) return -1;
  // A caller that gave up before its call was taken gets no window brought up late, unasked.
  pollfd hangup{call.get(), POLLRDHUP, 0};
  if (poll(&hangup, 1, 0) > 0 && (hangup.revents & (POLLRDHUP | POLLHUP)) != 0) return -1;
  return call.Release();
}

void AnswerWindowCall(int call) {
  send(call, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
  close(call);
}

bool CallOpenWindow(const Configuration& config) {
  sockaddr_un address{};
  if (!AddressOf(SocketPathFor(config, -1), address)) return false;
  FileDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  // No socket there, one whose program is gone, or one too busy to take more calls.
  if (!fd.IsOpen() ||
      connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      !SameUser(fd.get()))
    return false;
  if (send(fd.get(), kRequest.data(), kRequest.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(kRequest.size()))
    return false;
  return ReadExactly(fd.get(), kAnswer,
                     SteadyClock::now() + std::chrono::milliseconds(kAnswerWaitMs));
}

}  // namespace pw::platform
