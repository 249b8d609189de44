// The lock file through which Linux serial programs (minicom, picocom, cu, ModemManager) agree
// who has a serial device: "LCK..NAME" in the lock directory, holding the owner's process id as
// ten characters and a newline. A lock whose process is gone is stale and may be taken over.
#pragma once

#include <string>
#include <vector>

namespace pw::platform {

class UucpLock {
 public:
  UucpLock() = default;
  UucpLock(const UucpLock&) = delete;
  UucpLock& operator=(const UucpLock&) = delete;
  ~UucpLock() { Release(); }

  // Takes the lock of `device` in the first of `dirs` that exists. False when a live process
  // holds it. Without a lock directory that this user may write in the device goes unlocked
  // (true), as other serial programs do, and the exclusive open must do.
  bool Take(const std::string& device, const std::vector<std::string>& dirs);
  // Removes the lock file if it is still this process's.
  void Release();

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The lock file name for a device path: "LCK.." and the path below /dev with "/" as "_"
// (LCK..ttyS0, LCK..ttyUSB0, LCK..pts_3), after symbolic links are followed.
std::string UucpLockName(const std::string& device);

}  // namespace pw::platform
