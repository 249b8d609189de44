// A modem port on a termios device (a serial port, a USB serial adapter, a pseudo-terminal).
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/posix/com_device.h"
#include "platform/posix/uucp_lock.h"

namespace pw::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long a port may keep the dialer: the pause between two tries of a command that the
// device took only in part, and the wait for the transmitter to finish before closing.
constexpr int kRetryPauseMs = 250;
constexpr auto kDrainLimit = std::chrono::milliseconds(1000);
constexpr int kSendTries = 3;

constexpr speed_t kSpeedCodes[] = {B110, B150, B300, B600, B1200, B2400, B4800, B9600, B19200};

class TtyDevice : public ComDevice {
 public:
  TtyDevice(int fd, std::unique_ptr<UucpLock> lock) : fd_(fd), lock_(std::move(lock)) {}
  ~TtyDevice() override { Close(); }

  int SetLine(int parameter, int value) override {
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return kComFailed;
    switch (parameter) {
      case kComSpeed:
        if (value < 0 || value > 8) return kComBadValue;
        cfsetispeed(&tio, kSpeedCodes[value]);
        cfsetospeed(&tio, kSpeedCodes[value]);
        break;
      case kComParity:
        if (value < 0 || value > 2) return kComBadValue;
        tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
        if (value == 1) tio.c_cflag |= PARENB | PARODD;
        if (value == 2) tio.c_cflag |= PARENB;
        break;
      case kComDataBits: {
        static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
        if (value < 0 || value > 3) return kComBadValue;
        tio.c_cflag = (tio.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | kSizes[value];
        break;
      }
      case kComStopBits:
        if (value < 0 || value > 1) return kComBadValue;
        tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
        if (value == 1) tio.c_cflag |= CSTOPB;
        break;
      default:
        return kComBadValue;
    }
    return tcsetattr(fd_, TCSANOW, &tio) == 0 ? kComDone : kComFailed;
  }

  int FlushInput() override { return tcflush(fd_, TCIFLUSH) == 0 ? kComDone : kComFailed; }

  int SendModemCommand(std::string_view command) override {
    const std::string bytes = "AT" + std::string(command) + "\r";
    size_t sent = 0;
    for (int attempt = 0; attempt < kSendTries && sent < bytes.size(); ++attempt) {
      if (attempt > 0) {
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, kRetryPauseMs);
      }
      const ssize_t n = write(fd_, bytes.data() + sent, bytes.size() - sent);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        return kComFailed;
      }
    }
    return sent == bytes.size() ? kComDone : kComTimeout;
  }

  int Close() override {
    if (fd_ < 0) return kComNotOpen;
    Drain();
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd_, TIOCMBIC, &lines);  // a device without modem lines (a pty) refuses; no matter
    const int closed = close(fd_);
    fd_ = -1;
    lock_->Release();
    return closed == 0 ? kComDone : kComFailed;
  }

 private:
  // Waits until the output queue and the transmitter are empty, at most kDrainLimit; what is
  // left then is thrown away, so that close() does not wait for it either.
  void Drain() {
    const auto deadline = Clock::now() + kDrainLimit;
    for (;;) {
      int queued = 0;
      if (ioctl(fd_, TIOCOUTQ, &queued) != 0) queued = 0;
      unsigned int lsr = TIOCSER_TEMT;
      if (ioctl(fd_, TIOCSERGETLSR, &lsr) != 0) lsr = TIOCSER_TEMT;
      if (queued == 0 && (lsr & TIOCSER_TEMT) != 0) return;
      if (Clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    tcflush(fd_, TCOFLUSH);
  }

  int fd_;
  std::unique_ptr<UucpLock> lock_;
};

}  // namespace

std::unique_ptr<ComDevice> OpenTtyDevice(const std::string& path,
                                         const std::vector<std::string>& lock_dirs, int& status) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {  // nothing there to lock or open
    status = kComNoDevice;
    return nullptr;
  }
  auto lock = std::make_unique<UucpLock>();
  if (!lock->Take(path, lock_dirs)) {
    status = kComInUse;
    return nullptr;
  }
  // No wait for carrier (O_NONBLOCK), and the port never becomes the controlling terminal.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    status = errno == EBUSY ? kComInUse : kComNoDevice;
    return nullptr;
  }
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) {
    close(fd);
    status = kComNoDevice;
    return nullptr;
  }
  // TIOCEXCL keeps other programs from opening the device after us; flock finds a program that
  // holds it without either (and holds for root too, whom TIOCEXCL lets through).
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    status = kComInUse;
    return nullptr;
  }
  ioctl(fd, TIOCEXCL);

  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD | HUPCL;
  tio.c_cflag &= ~CRTSCTS;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &tio);
  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd, TIOCMBIS, &lines);

  status = kComDone;
  return std::make_unique<TtyDevice>(fd, std::move(lock));
}

}  // namespace pw::platform
