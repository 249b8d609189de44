// The run-time I/O error: a failed file or device operation that the program does not test
// itself ends it with "Runtime error N" and exit code N, N being the DOS error number.
#pragma once

#include <string>

namespace pw::platform {

enum DosError : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kDiskReadError = 100,
  kDiskWriteError = 101,  // disk full
  kFileNotOpen = 103,
  kWriteProtected = 150,
  kDeviceFault = 160,
};

struct RuntimeError {
  int code;
};

// The DOS error number that stands for a failed Linux call's errno.
int DosErrorFromErrno(int err);

// Throws RuntimeError for the errno of a failed call.
[[noreturn]] void ThrowRuntimeError(int err);

}  // namespace pw::platform
